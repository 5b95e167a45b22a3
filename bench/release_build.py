"""The optimised native build the benchmarks time (build/bench-release, clang, Release)."""

import subprocess
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]


def release_bench(target: str) -> Path:
    """Configures build/bench-release once, builds one benchmark target and returns its path."""
    build = REPO / "build" / "bench-release"
    if not (build / "build.ninja").exists():
        subprocess.run(["cmake", "-S", str(REPO), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_COMPILER=clang++",
                        "-DCMAKE_C_COMPILER=clang"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j2", "--target", target], check=True,
                   stdout=subprocess.DEVNULL)
    return build / "bench" / target
