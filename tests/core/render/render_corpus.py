#!/usr/bin/env python3
"""Renders every movie of the render corpus with vantrel-render by its manifest rule (frame 1,
then 10 frames, at the stage size) and compares each picture with the reference by the suite's
own rule (compare.py beside the corpus). Prints exact and near (at most 1% of the pixels off)
passes per group. A test passes when its picture is near the reference; where the reference is
the other player's output and the Flash Player's own picture is kept beside it (.org.png), a
picture near that one passes too and is counted apart. Movies on the known-failures list (one
cause each) may fail; any other failure fails the run. Listed movies that pass are named so the
list can shrink."""
import argparse
import os
import subprocess
import sys
import tempfile
from collections import defaultdict

NEAR_PERCENT = 1.0


def read_known(path):
    known = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            name, _, cause = line.partition('#')
            known[name.strip()] = cause.strip()
    return known


def differing(compare, reference, candidate):
    """(pixels beyond the threshold, pixels in all) by the suite's rule; None when the pictures
    cannot be compared."""
    try:
        result = compare.compare_images(compare.load(reference), compare.load(candidate))
    except Exception:
        return None, 1
    if result is None:
        return None, 1
    return result[0], result[1]


def verdict(compare, corpus, name, picture):
    """'exact', 'near', 'flash-near' (near the Flash Player's own picture) or 'fail'."""
    count, total = differing(compare, os.path.join(corpus, name + '.png'), picture)
    if count == 0:
        return 'exact'
    if count is not None and count * 100 <= total * NEAR_PERCENT:
        return 'near'
    original = os.path.join(corpus, name + '.org.png')
    if os.path.exists(original):
        count, total = differing(compare, original, picture)
        if count is not None and count * 100 <= total * NEAR_PERCENT:
            return 'flash-near'
    return 'fail'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--render', required=True)
    parser.add_argument('--corpus', required=True)
    parser.add_argument('--known', required=True)
    parser.add_argument('--out')
    args = parser.parse_args()
    args.render = os.path.abspath(args.render)
    if not os.path.exists(os.path.join(args.corpus, 'manifest.tsv')):
        print('no render corpus at %s: skipped' % args.corpus)
        return 0
    sys.path.insert(0, args.corpus)
    import compare  # the suite's own reader and rule

    known = read_known(args.known)
    out = args.out or tempfile.mkdtemp(prefix='render-corpus-')
    os.makedirs(out, exist_ok=True)
    groups = defaultdict(lambda: defaultdict(int))
    unexpected, now_pass = [], []
    for row in compare.read_manifest(os.path.join(args.corpus, 'manifest.tsv')):
        name = row['file']
        picture = os.path.join(out, name + '.png')
        if os.path.exists(picture):
            os.remove(picture)
        subprocess.run([args.render, name, '--out', picture, '--frames', '11'], cwd=args.corpus,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        result = verdict(compare, args.corpus, name, picture)
        group = groups[row['group']]
        group['total'] += 1
        group[result] += 1
        if result == 'fail' and name not in known:
            unexpected.append(name)
        if result != 'fail' and name in known:
            now_pass.append(name)
    print('%-16s %6s %6s %11s %6s' % ('group', 'exact', 'near', 'flash-near', 'total'))
    totals = defaultdict(int)
    for name in sorted(groups):
        g = groups[name]
        print('%-16s %6d %6d %11d %6d' % (name, g['exact'], g['exact'] + g['near'],
                                          g['flash-near'], g['total']))
        for key in ('exact', 'near', 'flash-near', 'total'):
            totals[key] += g[key]
    print('%-16s %6d %6d %11d %6d' % ('all', totals['exact'], totals['exact'] + totals['near'],
                                      totals['flash-near'], totals['total']))
    for name in now_pass:
        print('NOW PASSES (remove from the known failures): %s' % name)
    for name in unexpected:
        print('FAILED: %s' % name)
    return 1 if unexpected else 0


if __name__ == '__main__':
    sys.exit(main())
