#!/usr/bin/python3
"""Blowfish CFB-8 throughput on a 100 MB file: bench_cipher natively (a release build) and under Wine (the
Windows build), beside OpenSSL's Blowfish CFB-8 (`openssl enc -bf-cfb8`, legacy provider) on
the same file in the same run. Prints figures only; it never fails on a time.

    VANTREL_DISPLAY=:N /usr/bin/python3 bench/bench_cipher.py [MEGABYTES] [RUNS]

Ours: best of RUNS, timed inside the process on bytes already in memory, and the wall-clock
time of the whole process (reading the file, three passes of every kind). OpenSSL: best of RUNS
wall-clock runs of encryption and of decryption, reading and writing files."""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
WINDOWS = Path(os.environ.get("VANTREL_BIN", REPO / "build" / "win64" / "bin"))
KEY = "00112233445566778899aabbccddeeff"
IV = "0011223344556677"


def release_bench() -> Path:
    build = REPO / "build" / "bench-release"
    if not (build / "build.ninja").exists():
        subprocess.run(["cmake", "-S", str(REPO), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_COMPILER=clang++",
                        "-DCMAKE_C_COMPILER=clang"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j2", "--target", "bench_cipher"], check=True,
                   stdout=subprocess.DEVNULL)
    return build / "bench" / "bench_cipher"


def timed(args: list[str], **kwargs) -> tuple[float, str]:
    start = time.perf_counter()
    done = subprocess.run(args, check=True, timeout=900, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, **kwargs)
    return time.perf_counter() - start, done.stdout


def openssl_best(runs: int, source: Path, target: Path, decrypt: bool) -> float:
    args = ["openssl", "enc", "-provider", "legacy", "-provider", "default", "-bf-cfb8",
            "-K", KEY, "-iv", IV, "-in", str(source), "-out", str(target)]
    if decrypt:
        args.append("-d")
    return min(timed(args)[0] for _ in range(runs))


def report(title: str, seconds: float, output: str) -> None:
    print(f"{title} (whole process {seconds:.2f} s):")
    print("  " + output.strip().replace("\n", "\n  "))


def main() -> None:
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory(prefix="bench-cipher-") as work:
        plain = Path(work) / "plain.bin"
        plain.write_bytes(os.urandom(megabytes * 1000 * 1000))
        size = plain.stat().st_size
        print(f"{megabytes} MB of random bytes, best of {runs} runs\n")

        report("Vantrel core, native release build (bench_cipher)",
               *timed([str(release_bench()), str(plain), str(runs)]))
        script = ('source scripts/wine-env && vantrel_wine_ready >/dev/null 2>&1 && '
                  '"$WINELOADER" "$1" "$2" "$3" >"$4" 2>&1')
        out = Path(work) / "wine.txt"
        env = {**os.environ, "VANTREL_WINE_BITS": "64"}
        seconds, _ = timed(["bash", "-c", script, "_", str(WINDOWS / "bench_cipher.exe"),
                            "Z:" + str(plain).replace("/", "\\"), str(runs), str(out)],
                           cwd=REPO, env=env)
        report("Vantrel core, Windows build under Wine (bench_cipher.exe)", seconds,
               out.read_text())

        encrypted = Path(work) / "openssl.enc"
        enc = openssl_best(runs, plain, encrypted, decrypt=False)
        dec = openssl_best(runs, encrypted, Path(work) / "openssl.dec", decrypt=True)
        print("OpenSSL enc -bf-cfb8 (wall clock, file to file):")
        print(f"  {'CFB-8 encrypt':<34} {enc:8.3f} s  {size / 1e6 / enc:8.2f} MB/s")
        print(f"  {'CFB-8 decrypt':<34} {dec:8.3f} s  {size / 1e6 / dec:8.2f} MB/s")


if __name__ == "__main__":
    main()
