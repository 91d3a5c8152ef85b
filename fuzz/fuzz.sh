#!/usr/bin/env bash
# The fuzz targets, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz/fuzz_<name>:
#   fuzz/fuzz.sh build              configure and build every target
#   fuzz/fuzz.sh regress            run every target once over its corpus
#   fuzz/fuzz.sh run NAME SECONDS   fuzz one target for that long; new inputs
#                                   go to build/fuzz/new-NAME, findings to
#                                   build/fuzz/found-NAME
#   fuzz/fuzz.sh merge NAME         add the new inputs that reach new code to
#                                   fuzz/corpus/NAME
# FUZZ_FLAGS adds libFuzzer options to a run: "-fork=1 -ignore_crashes=1" goes
# on past a known finding.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(config entry scenario check)

# The corpus of a target: its own directory, then the seeds it shares.
corpus() {
  case $1 in
    config|check) echo "fuzz/corpus/$1" fuzz/configs ;;
    *) echo "fuzz/corpus/$1" ;;
  esac
}

case "${1:-}" in
  build)
    [ -f build/fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOTPLATE_FUZZ=ON -DFOOTPLATE_TESTS=OFF >/dev/null
    cmake --build build/fuzz --target fuzz_targets
    ;;
  regress)
    status=0
    for t in "${targets[@]}"; do
      # shellcheck disable=SC2046
      if build/fuzz/fuzz_$t -runs=0 $(corpus "$t") >build/fuzz/regress-$t.log 2>&1; then
        echo "fuzz_$t: $(grep -c . <(find $(corpus "$t") -type f)) inputs, $(grep -o 'cov: [0-9]* ft: [0-9]*' build/fuzz/regress-$t.log | tail -n 1)"
      else
        echo "fuzz_$t: FAILED, see build/fuzz/regress-$t.log"; tail -n 30 build/fuzz/regress-$t.log; status=1
      fi
    done
    exit $status
    ;;
  run)
    name=$2 seconds=$3
    mkdir -p "build/fuzz/new-$name" "build/fuzz/found-$name"
    # shellcheck disable=SC2046
    dict=()
    [ -f "build/fuzz/fuzz_$name.dict" ] && dict=(-dict="build/fuzz/fuzz_$name.dict")
    # shellcheck disable=SC2086
    exec build/fuzz/fuzz_$name "${dict[@]}" ${FUZZ_FLAGS:-} -max_total_time="$seconds" -max_len=4096 -len_control=0 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/found-$name/" "build/fuzz/new-$name" $(corpus "$name")
    ;;
  merge)
    name=$2
    build/fuzz/fuzz_$name -merge=1 "fuzz/corpus/$name" "build/fuzz/new-$name"
    ;;
  *)
 sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
