#!/usr/bin/env bash
# footplate.exe under Wine prints the same bytes, and ends with the same exit
# status, as the native footplate for footplate route on the example routes
# and every route fixture (the listing and the JSON; Shift-JIS and the other
# encodings among them), on a route with errors and on a missing file.
# Run from the top of the source tree:
#   same-output.sh NATIVE-FOOTPLATE WINDOWS-FOOTPLATE.EXE
set -euo pipefail
native=$1 windows=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
source "$(dirname "$0")/../same-output.bash"
with_stderr=1

runs=()
for f in examples/routes/ashby-brockwell.csv examples/routes/ashby-brockwell.rw examples/routes/ashby-brockwell.map.txt \
         tests/route/fixtures/*.csv tests/route/fixtures/*.rw tests/route/fixtures/*.map.txt \
         tests/route/fixtures/includes/main.csv; do
  runs+=("route $f" "route --json $f")
done
runs+=("route --encoding windows-1252 tests/route/fixtures/shift-jis.csv" "route --strict tests/route/fixtures/beacons.csv"
       "route --json tests/route/no-such-route.csv")

failed=0
same_output || failed=1
[ -s "$out/native/1.out" ] || { echo "the native footplate printed no JSON for the CSV example"; failed=1; }
exit $failed
