#!/usr/bin/env bash
# The example trains' performance, as footplate run measures it: for each, the
# time and distance from a standstill at full power to 60 km/h, and from
# 100 km/h under the full service brake to a stand, once under the rates the
# example scenarios gave before the trains moved by their train.dat, and once
# by train.dat. Prints the Markdown table docs/scenario.md holds; with --check
# DOC, fails unless DOC holds exactly that table.
#   performance-table.sh FOOTPLATE PLUGIN [--check DOC]
set -euo pipefail
tool=$1 plugin=$2
here=$(cd "$(dirname "$0")" && pwd)/fixtures/performance
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The old rates, km/h per s: acceleration, deceleration, emergency deceleration, resistance.
declare -A rates=([emu]="3.0 3.5 5.0 0.1" [dmu]="2.0 3.0 4.5 0.1" [steam]="1.0 2.5 4.0 0.1")
declare -A names=([emu]="electric unit" [dmu]="diesel unit" [steam]="steam train")

# measure TRAIN start|stop rates|dat: prints "T s, D m", where the run first reaches 60 km/h or stands.
measure() {
  local scenario=$here/$1-$2.toml
  if [ "$3" = rates ]; then
    read -r a d e r <<<"${rates[$1]}"
    # The same scenario with the rates added, written beside the trace: its folder and configuration made absolute.
    sed -e "s/^start = \"released\"$/&\nacceleration = $a\ndeceleration = $d\nemergency_deceleration = $e\nresistance = $r/" \
        -e "s|^folder = \"|folder = \"$here/|" -e "s|^config = \"|config = \"$here/|" "$scenario" >"$out/rates.toml"
    scenario=$out/rates.toml
  fi
  "$tool" run "$scenario" --quiet --plugin "$plugin" --trace "$out/t.csv" >/dev/null
  awk -F, -v mode="$2" '
    NR > 2 && ((mode == "start" && $3 >= 60) || (mode == "stop" && $3 == 0)) {
      printf "%.1f s, %.0f m\n", $1, $2 - start; found = 1; exit
    }
    NR == 2 { start = $2 }
    END { if (!found) { print "not reached"; exit 1 } }' "$out/t.csv"
}

table() {
  echo "| Train | 0 to 60 km/h, old rates | 0 to 60 km/h, train.dat | 100 km/h to a stand, old rates | 100 km/h to a stand, train.dat |"
  echo "|---|---|---|---|---|"
  for train in emu dmu steam; do
    echo "| ${names[$train]} (examples/$train) | $(measure $train start rates) | $(measure $train start dat) |" \
         "$(measure $train stop rates) | $(measure $train stop dat) |"
  done
}

if [ "${3:-}" = --check ]; then
  doc=$4
  table >"$out/table.md"
  grep -Fxf "$out/table.md" "$doc" | diff "$out/table.md" - >/dev/null ||
    { echo "$doc: the performance table is not the one footplate run measures now:"; cat "$out/table.md"; exit 1; }
  echo "$doc: the performance table holds"
else
  table
fi
