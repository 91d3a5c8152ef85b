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
mono "$host" replay "$adapter" "$out/$name.calls" "$out/$name.openbve.csv" || exit 1
# The adapter's host knows nothing of who holds a handle, nor of the route:
# footplate's trace is compared in the columns the replay writes, picked by
# their names in the header (a field may be quoted, holding commas).
awk -v names="$(head -n 1 "$out/$name.openbve.csv")" '
  function fields(line, out,    n, i, c, f, quoted) {
    if (index(line, "\"") == 0)
      return split(line, out, ",")
    n = 0; f = ""; quoted = 0
    for (i = 1; i <= length(line); i++) {
      c = substr(line, i, 1)
      if (quoted && c == "\"" && substr(line, i + 1, 1) == "\"") { f = f c c; i++; continue }
      if (c == "\"") quoted = !quoted
      if (c == "," && !quoted) { out[++n] = f; f = "" } else f = f c
    }
    out[++n] = f
    return n
  }
  BEGIN { wanted = fields(names, want) }
  NR == 1 {
    n = fields($0, have)
    for (i = 1; i <= n; i++) at[have[i]] = i
    for (k = 1; k <= wanted; k++)
      if (!(want[k] in at)) { print "footplate'"'"'s trace has no column " want[k] > "/dev/stderr"; exit 1 }
  }
  {
    fields($0, cell)
    row = cell[at[want[1]]]
    for (k = 2; k <= wanted; k++) row = row "," cell[at[want[k]]]
    print row
  }' "$out/$name.footplate.csv" >"$out/$name.native.csv" || exit 1
if ! cmp "$out/$name.native.csv" "$out/$name.openbve.csv"; then
  echo "$scenario: the trace through the adapter differs from footplate run's" >&2
  diff "$out/$name.native.csv" "$out/$name.openbve.csv" | head -n 20 >&2
  exit 1
fi
echo "$scenario: $(($(wc -l <"$out/$name.native.csv") - 1)) frames, the same trace through the adapter"
