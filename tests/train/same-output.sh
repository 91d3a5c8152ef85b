#!/usr/bin/env bash
# footplate.exe under Wine prints the same bytes, and ends with the same exit
# status, as the native footplate, for footplate check on every fixture train
# folder and on each example train, in the text and the JSON form. Run from
# the top of the source tree:
#   same-output.sh NATIVE-FOOTPLATE WINDOWS-FOOTPLATE.EXE
# The folders are assembled as the tests assemble them (the base train, the
# fixture's files over it, the files its REMOVE lists taken away) in one
# folder, from which both programs are run with the same relative names. All
# the Windows runs go through one batch file, so Wine starts only once.
set -euo pipefail
native=$(realpath "$1") windows=$2
fixtures=$PWD/tests/train/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

mkdir -p "$work/trains" "$work/native" "$work/windows"
for f in "$fixtures"/*/; do
  name=$(basename "$f")
  cp -r "$fixtures/base" "$work/trains/$name"
  cp -r "$f." "$work/trains/$name/"
  if [ -f "$work/trains/$name/REMOVE" ]; then
    (cd "$work/trains/$name" && xargs rm -f < REMOVE && rm REMOVE)
  fi
done
for train in emu dmu steam; do
  cp -r "examples/$train" "$work/trains/example-$train"
  cp "$fixtures/base/plugin/ATS.dll" "$work/trains/example-$train/ATS.dll"
done

runs=()
for d in "$work"/trains/*/; do
  name=$(basename "$d")
  runs+=("check $name" "check --json $name")
done

for i in "${!runs[@]}"; do
  set +e
  (cd "$work/trains" && $native ${runs[$i]} > "$work/native/$i.out" 2>/dev/null)
  echo $? > "$work/native/$i.status"
  set -e
done

windows_runs() { # the indices of the runs to make under Wine, in one batch
  local batch="$work/runs.bat" i
  printf 'cd /d "%s"\r\n' "$(winpath "$work/trains")" > "$batch"
  for i in "$@"; do
    printf '"%s" %s > "%s" 2>NUL\r\necho %%ERRORLEVEL%% > "%s"\r\n' \
      "$(winpath "$windows")" "${runs[$i]}" "$(winpath "$work/windows/$i.out")" \
      "$(winpath "$work/windows/$i.status")" >> "$batch"
  done
  wine cmd /c "$(winpath "$batch")" > /dev/null 2>&1 || true
}
same() { # index: the same bytes and exit status both ways
  cmp -s "$work/native/$1.out" "$work/windows/$1.out" &&
    [ "$(cat "$work/native/$1.status")" = "$(tr -d '\r ' < "$work/windows/$1.status" 2>/dev/null || echo none)" ]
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
  if ! same "$i"; then
    echo "footplate ${runs[$i]}: the output or the exit status differs under Wine"
    diff "$work/native/$i.out" "$work/windows/$i.out" | head -5 || true
    failed=1
  fi
done
[ $failed = 0 ] && echo "${#runs[@]} runs: the same bytes and exit status natively and under Wine"
exit $failed
