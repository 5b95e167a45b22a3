#!/usr/bin/python3
"""Blowfish CFB-8 throughput on a 100 MB file: bench_cipher natively (a release build) and under
Wine (the Windows build), beside PyCryptodome's Blowfish CFB-8 (Debian's python3-pycryptodome,
C code under Python) on the same bytes in the same run (OpenSSL's `enc` has no 8-bit CFB for
Blowfish). Prints figures only; it never fails on a time.

    VANTREL_DISPLAY=:N /usr/bin/python3 bench/bench_cipher.py [MEGABYTES] [RUNS]

Ours: best of RUNS, timed inside the process on bytes already in memory, and the wall-clock
time of the whole process (reading the file, every pass). PyCryptodome: best of RUNS, timed
the same way on the same bytes, with the same key and initial vector."""

import base64
import hashlib
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from release_build import release_bench  # noqa: E402

REPO = Path(__file__).resolve().parents[1]
WINDOWS = Path(os.environ.get("VANTREL_BIN", REPO / "build" / "win64" / "bin"))
PASSPHRASE = b"benchmark passphrase"  # as in bench_cipher.cpp


def timed(args: list[str], **kwargs) -> tuple[float, str]:
    start = time.perf_counter()
    done = subprocess.run(args, check=True, timeout=900, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, **kwargs)
    return time.perf_counter() - start, done.stdout


def pycryptodome(runs: int, plain: bytes) -> None:
    from Cryptodome.Cipher import Blowfish

    key = hashlib.sha1(PASSPHRASE).digest()
    iv = Blowfish.new(key, Blowfish.MODE_ECB).encrypt(bytes(8))

    def best(work) -> tuple[float, bytes]:
        results = []
        for _ in range(runs):
            start = time.perf_counter()
            result = work()
            results.append((time.perf_counter() - start, result))
        return min(results, key=lambda r: r[0])

    def cipher():
        return Blowfish.new(key, Blowfish.MODE_CFB, iv=iv, segment_size=8)

    enc, encrypted = best(lambda: cipher().encrypt(plain))
    dec, decrypted = best(lambda: cipher().decrypt(encrypted))
    b64, _ = best(lambda: base64.b64encode(cipher().encrypt(plain)))
    assert decrypted == plain
    print("PyCryptodome Blowfish MODE_CFB, segment_size=8 (in memory):")
    for what, seconds in (("CFB-8 encrypt", enc), ("CFB-8 decrypt", dec),
                          ("encrypt + Base64", b64)):
        print(f"  {what:<34} {seconds:8.3f} s  {len(plain) / 1e6 / seconds:8.2f} MB/s")


def report(title: str, seconds: float, output: str) -> None:
    print(f"{title} (whole process {seconds:.2f} s):")
    print("  " + output.strip().replace("\n", "\n  "))


def main() -> None:
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory(prefix="bench-cipher-") as work:
        plain = Path(work) / "plain.bin"
        plain.write_bytes(os.urandom(megabytes * 1000 * 1000))
        print(f"{megabytes} MB of random bytes, best of {runs} runs\n")

        report("Vantrel core, native release build (bench_cipher)",
               *timed([str(release_bench("bench_cipher")), str(plain), str(runs)]))
        script = ('source scripts/wine-env && vantrel_wine_ready >/dev/null 2>&1 && '
                  '"$WINELOADER" "$1" "$2" "$3" >"$4" 2>&1')
        out = Path(work) / "wine.txt"
        env = {**os.environ, "VANTREL_WINE_BITS": "64"}
        seconds, _ = timed(["bash", "-c", script, "_", str(WINDOWS / "bench_cipher.exe"),
                            "Z:" + str(plain).replace("/", "\\"), str(runs), str(out)],
                           cwd=REPO, env=env)
        report("Vantrel core, Windows build under Wine (bench_cipher.exe)", seconds,
               out.read_text())

        pycryptodome(runs, plain.read_bytes())

if __name__ == "__main__":
    main()
