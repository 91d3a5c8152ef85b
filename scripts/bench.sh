#!/usr/bin/env bash
# The benchmark command: builds the native plug-in and the benchmarks, runs
# every benchmark, and prints one table of the figures with the machine they
# ran on. The runs themselves go to build/native/bench-runs.txt. Arguments go
# to the benchmark program (for example --baseline=OTHER/ATS.dll to measure an
# older build in the same run, or --benchmark_filter=initialize).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
[ -f build/native/build.ninja ] || cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native --target footplate_bench >/dev/null
build/native/footplate_bench --runs=build/native/bench-runs.txt "$@"
