#!/usr/bin/env bash
# footplate.exe under Wine prints the same bytes, and ends with the same exit
# status, as the native footplate for footplate route on the example routes
# and every route fixture (the listing and the JSON; Shift-JIS and the other
# encodings among them), on a route with errors and on a missing file.
# Run from the top of the source tree:
#   same-output.sh NATIVE-FOOTPLATE WINDOWS-FOOTPLATE.EXE
# All the Windows runs go through one batch file, so Wine starts only once.
set -euo pipefail
native=$1 windows=$2
out=$(mktemp -d)
# Wine's drive Z: is the root of the file system.
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
trap 'rm -rf "$out"' EXIT

runs=()
for f in examples/routes/ashby-brockwell.csv examples/routes/ashby-brockwell.rw examples/routes/ashby-brockwell.map.txt \
         tests/route/fixtures/*.csv tests/route/fixtures/*.rw tests/route/fixtures/*.map.txt \
         tests/route/fixtures/includes/main.csv; do
  runs+=("route $f" "route --json $f")
done
runs+=("route --encoding windows-1252 tests/route/fixtures/shift-jis.csv" "route --strict tests/route/fixtures/beacons.csv"
       "route --json tests/route/no-such-route.csv")

batch="$out/runs.bat"
: > "$batch"
mkdir -p "$out/native" "$out/windows"
for i in "${!runs[@]}"; do
  set +e
  $native ${runs[$i]} > "$out/native/$i.out" 2> "$out/native/$i.err"
  echo $? > "$out/native/$i.status"
  set -e
  printf '"%s" %s > "%s" 2> "%s"\r\necho %%ERRORLEVEL%% > "%s"\r\n' \
    "$(winpath "$windows")" "${runs[$i]}" "$(winpath "$out/windows/$i.out")" "$(winpath "$out/windows/$i.err")" \
    "$(winpath "$out/windows/$i.status")" >> "$batch"
done
wine cmd /c "$(winpath "$batch")" > /dev/null 2>&1 || true

failed=0
for i in "${!runs[@]}"; do
  for stream in out err; do
    if ! cmp -s "$out/native/$i.$stream" "$out/windows/$i.$stream"; then
      echo "footplate ${runs[$i]}: the std$stream differs"
      diff "$out/native/$i.$stream" "$out/windows/$i.$stream" | head -5
      failed=1
    fi
  done
  native_status=$(cat "$out/native/$i.status")
  windows_status=$(tr -d '\r ' < "$out/windows/$i.status" 2>/dev/null || echo none)
  if [ "$native_status" != "$windows_status" ]; then
    echo "footplate ${runs[$i]}: exit status $native_status natively, $windows_status under Wine"
    failed=1
  fi
done
[ -s "$out/native/1.out" ] || { echo "the native footplate printed no JSON for the CSV example"; failed=1; }
[ $failed = 0 ] && echo "${#runs[@]} runs: the same bytes and exit status natively and under Wine"
exit $failed
