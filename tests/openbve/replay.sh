#!/usr/bin/env bash
# Runs one example scenario through both paths and compares their traces byte
# for byte: footplate run with the native plug-in, writing its calls and its
# trace, then the openBVE test host replaying those calls through the adapter
# under Mono, writing its own trace.
#   replay.sh FOOTPLATE PLUGIN SCENARIO OUTDIR HOST_EXE ADAPTER_FOLDER
set -uo pipefail
tool=$1 plugin=$2 scenario=$3 out=$4 host=$5 adapter=$6
name=$(basename "$(dirname "$scenario")")-$(basename "$scenario" .toml)
mkdir -p "$out"

"$tool" run "$scenario" --quiet --plugin "$plugin" --calls "$out/$name.calls" --trace "$out/$name.footplate.csv" >/dev/null
status=$?
if [ $status -gt 1 ]; then
  echo "$scenario: footplate run could not run it (exit status $status)" >&2
  exit 1
fi
# The adapter's host knows nothing of who holds a handle, nor of the route:
# footplate's trace without its three cause columns (10 to 12, before any
# quoted name) and, on a route, without its last two (the line speed and what
# the train met of the route, which may be quoted).
cut -d, -f1-9,13- "$out/$name.footplate.csv" >"$out/$name.native.csv"
if head -n 1 "$out/$name.native.csv" | grep -q ',line_speed_kmh,route$'; then
  sed -i -E 's/,[^,]*,("([^"]|"")*"|[^,"]*)$//' "$out/$name.native.csv"
fi
mono "$host" replay "$adapter" "$out/$name.calls" "$out/$name.openbve.csv" || exit 1
if ! cmp "$out/$name.native.csv" "$out/$name.openbve.csv"; then
  echo "$scenario: the trace through the adapter differs from footplate run's" >&2
  diff "$out/$name.native.csv" "$out/$name.openbve.csv" | head -n 20 >&2
  exit 1
fi
echo "$scenario: $(($(wc -l <"$out/$name.native.csv") - 1)) frames, the same trace through the adapter"
