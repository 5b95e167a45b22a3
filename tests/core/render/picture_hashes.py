#!/usr/bin/env python3
"""Hashes of the pictures vantrel-render draws: every movie of the render corpus at its own size,
at an odd size stretched to fit and at low quality, and the busy movie of the render benchmark
after several frame counts at several sizes. A change to the renderer that must not change a
pixel (a faster path) keeps every hash; compare the lists written before and after it.

    picture_hashes.py --render BUILD/vantrel-render --out HASHES.txt [--corpus DIR]
    picture_hashes.py --render BUILD/vantrel-render --compare HASHES.txt [--corpus DIR]

Prints the pictures whose hash differs (or that were not drawn) and exits 1 when there are any."""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(REPO / 'bench'))

import busy_movie  # noqa: E402

CORPUS_VARIANTS = {
    'own': ['--frames', '11'],
    'stretched': ['--frames', '11', '--size', '731x523', '--scale', 'exact-fit'],
    'low': ['--frames', '11', '--quality', 'low'],
}
BUSY_VARIANTS = {
    f'{frames}f-{size}-{quality}': ['--frames', str(frames), '--size', size, '--quality', quality]
    for frames in (1, 2, 17, 61)
    for size in ('550x400', '1920x1080', '1013x677')
    for quality in ('high', 'low')
    if quality == 'high' or size == '1920x1080'
}


def picture_hash(render, movie, args, folder, picture):
    if os.path.exists(picture):
        os.remove(picture)
    subprocess.run([render, movie, '--out', picture, *args], cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    if not os.path.exists(picture):
        return 'none'
    return hashlib.sha256(Path(picture).read_bytes()).hexdigest()


def all_hashes(render, corpus, work):
    hashes = {}
    picture = os.path.join(work, 'picture.png')
    busy = os.path.join(work, 'busy.swf')
    Path(busy).write_bytes(busy_movie.build())
    for variant, args in BUSY_VARIANTS.items():
        hashes[f'busy {variant}'] = picture_hash(render, busy, args, work, picture)
    manifest = Path(corpus) / 'manifest.tsv'
    if not manifest.exists():
        print(f'no render corpus at {corpus}: only the busy movie hashed')
        return hashes
    names = [line.split('\t')[0] for line in manifest.read_text().splitlines()[1:] if line]
    for name in names:
        for variant, args in CORPUS_VARIANTS.items():
            hashes[f'{name} {variant}'] = picture_hash(render, name, args, corpus, picture)
    return hashes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--render', required=True)
    parser.add_argument('--corpus', default=str(REPO.parent / 'shared' / 'render-corpus'))
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument('--out')
    action.add_argument('--compare')
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix='picture-hashes-') as work:
        hashes = all_hashes(os.path.abspath(args.render), args.corpus, work)
    if args.out:
        Path(args.out).write_text(''.join(f'{key} {value}\n' for key, value in hashes.items()))
        print(f'{len(hashes)} pictures hashed into {args.out}')
        return 0
    before = dict(line.rsplit(' ', 1) for line in Path(args.compare).read_text().splitlines())
    differing = [key for key in sorted(set(before) | set(hashes)) if before.get(key) != hashes.get(key)]
    for key in differing:
        print(f'DIFFERS: {key}')
    print(f'{len(hashes) - len(differing)} pictures the same, {len(differing)} differ')
    return 1 if differing else 0


if __name__ == '__main__':
    sys.exit(main())
