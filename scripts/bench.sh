#!/usr/bin/env bash
# The benchmark command: builds the native plug-in and the benchmarks, runs
# every benchmark, and prints one table of the figures with the machine they
# ran on. The runs themselves go to build/native/bench-runs.txt. Each benchmark
# runs five times, the five interleaved with the others at random, and the
# table shows the least of each: the run that other work on the machine
# disturbed least. Arguments go to the benchmark program (for example
# --baseline=OTHER/ATS.dll to measure an older build in the same run, or
# --benchmark_filter=initialize) and override these settings.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
[ -f build/native/build.ninja ] || cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native --target footplate_bench >/dev/null
build/native/footplate_bench --runs=build/native/bench-runs.txt --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 "$@"
