#!/usr/bin/env bash
# footplate.exe under Wine prints the same bytes, and ends with the same exit
# status, as the native footplate, for every fixture in every output form and
# for the key reference. Run from the top of the source tree:
#   same-output.sh NATIVE-FOOTPLATE WINDOWS-FOOTPLATE.EXE
# All the Windows runs go through one batch file, so Wine starts only once.
set -euo pipefail
native=$1 windows=$2
out=$(mktemp -d)
# Wine's drive Z: is the root of the file system.
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
trap 'rm -rf "$out"' EXIT

runs=()
for f in tests/check/fixtures/*.cfg; do
  runs+=("check $f" "check --json $f" "check --values $f")
done
runs+=("check --strict tests/check/fixtures/duplicate.cfg" "check tests/check/fixtures/no-such-file.cfg"
       "keys" "keys wiper" "keys no-such-word" "keys --markdown")

mkdir -p "$out/native" "$out/windows"
for i in "${!runs[@]}"; do
  set +e
  $native ${runs[$i]} > "$out/native/$i.out" 2>/dev/null
  echo $? > "$out/native/$i.status"
  set -e
done

windows_runs() { # the indices of the runs to make under Wine, in one batch
  local batch="$out/runs.bat" i
  : > "$batch"
  for i in "$@"; do
    printf '"%s" %s > "%s" 2>NUL\r\necho %%ERRORLEVEL%% > "%s"\r\n' \
      "$(winpath "$windows")" "${runs[$i]}" "$(winpath "$out/windows/$i.out")" \
      "$(winpath "$out/windows/$i.status")" >> "$batch"
  done
  wine cmd /c "$(winpath "$batch")" > /dev/null 2>&1 || true
}
same() { # index: the same bytes and exit status both ways
  cmp -s "$out/native/$1.out" "$out/windows/$1.out" &&
    [ "$(cat "$out/native/$1.status")" = "$(tr -d '\r ' < "$out/windows/$1.status" 2>/dev/null || echo none)" ]
}
windows_runs "${!runs[@]}"
# Wine now and then loses a run's output on a loaded machine: a run that
# differs is made once more, alone, and only a difference that stays counts.
again=()
for i in "${!runs[@]}"; do same "$i" || again+=("$i"); done
if [ ${#again[@]} -gt 0 ]; then
  echo "${#again[@]} runs differ under Wine: made again"
  windows_runs "${again[@]}"
fi

failed=0
for i in "${!runs[@]}"; do
  if ! cmp -s "$out/native/$i.out" "$out/windows/$i.out"; then
    echo "footplate ${runs[$i]}: the output differs"; diff "$out/native/$i.out" "$out/windows/$i.out" | head -5
    failed=1
  fi
  native_status=$(cat "$out/native/$i.status")
  windows_status=$(tr -d '\r ' < "$out/windows/$i.status" 2>/dev/null || echo none)
  if [ "$native_status" != "$windows_status" ]; then
    echo "footplate ${runs[$i]}: exit status $native_status natively, $windows_status under Wine"
    failed=1
  fi
done
[ $failed = 0 ] && echo "${#runs[@]} runs: the same bytes and exit status natively and under Wine"
exit $failed
