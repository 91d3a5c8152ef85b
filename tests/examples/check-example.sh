#!/usr/bin/env bash
# Runs one example scenario with one build's footplate and checks that it ends
# as the scenario says: its comment line "# footplate run ends with: SUMMARY"
# gives the last line the run must print, and the exit status follows from it
# (0 when nothing failed, 1 otherwise). With a native footplate and plug-in
# given as well, the trace must also equal the native run's, byte for byte.
#
#   check-example.sh FOOTPLATE PLUGIN SCENARIO OUTDIR [NATIVE_FOOTPLATE NATIVE_PLUGIN]
#
# A FOOTPLATE ending in .exe runs under Wine.
set -uo pipefail

tool=$1 plugin=$2 scenario=$3 out=$4
native_tool=${5:-} native_plugin=${6:-}
name=$(basename "$(dirname "$scenario")")-$(basename "$scenario" .toml)
mkdir -p "$out"

run() { # tool plugin trace report -> prints the run's output, returns its status
  local t=$1; shift
  case $t in
    *.exe) wine "$t" run "$scenario" --quiet --plugin "$1" --trace "$2" ${3:+--report "$3"} ;;
    *) "$t" run "$scenario" --quiet --plugin "$1" --trace "$2" ${3:+--report "$3"} ;;
  esac
}

expected=$(sed -n 's/^# footplate run ends with: //p' "$scenario")
if [ -z "$expected" ]; then
  echo "$scenario: error: no \"# footplate run ends with:\" line" >&2
  exit 1
fi
case $expected in
  *" 0 failed"*) want_status=0 ;;
  *) want_status=1 ;;
esac

run "$tool" "$plugin" "$out/$name.csv" "$out/$name.html" >"$out/$name.out" 2>&1
status=$?
output=$(tr -d '\r' <"$out/$name.out")
last=$(printf '%s\n' "$output" | tail -n 1)
failed=0
if [ "$status" != "$want_status" ]; then
  echo "$scenario: exit status $status, expected $want_status" >&2
  failed=1
fi
if [ "$last" != "$expected" ]; then
  echo "$scenario: ended with \"$last\", expected \"$expected\"" >&2
  failed=1
fi
if [ $failed != 0 ]; then
  printf '%s\n' "$output" >&2
  exit 1
fi

if [ -n "$native_tool" ]; then
  run "$native_tool" "$native_plugin" "$out/$name.native.csv" "" >/dev/null 2>&1
  if ! cmp "$out/$name.native.csv" "$out/$name.csv"; then
    echo "$scenario: the trace of $tool differs from the native run's" >&2
    diff "$out/$name.native.csv" "$out/$name.csv" | head -n 20 >&2
    exit 1
  fi
fi
echo "$scenario: $last"
