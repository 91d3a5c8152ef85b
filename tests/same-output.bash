# The runs of the same-output tests: footplate.exe under Wine prints the same
# bytes, and ends with the same exit status, as the native footplate. Sourced
# by a test, which sets
#   runs         the footplate command lines, one an item
#   native       the native footplate; windows, footplate.exe
#   out          an empty folder for the outputs
#   run_in       (optional) the folder both run in, else the current one
#   with_stderr  (optional) 1: the messages on the error stream must be the same too
# and then calls same_output, which exits 0 when every run agrees.
# All the Windows runs go through one batch file, so Wine starts only once.

# Wine's drive Z: is the root of the file system.
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

native_runs() {
  local i
  mkdir -p "$out/native" "$out/windows"
  for i in "${!runs[@]}"; do
    set +e
    (cd "${run_in:-.}" && $native ${runs[$i]} > "$out/native/$i.out" 2> "$out/native/$i.err")
    echo $? > "$out/native/$i.status"
    set -e
  done
}

windows_runs() { # the indices of the runs to make under Wine, in one batch
  local batch="$out/runs.bat" i
  : > "$batch"
  [ -z "${run_in:-}" ] || printf 'cd /d "%s"\r\n' "$(winpath "$run_in")" >> "$batch"
  for i in "$@"; do
    printf '"%s" %s > "%s" 2> "%s"\r\necho %%ERRORLEVEL%% > "%s"\r\n' \
      "$(winpath "$windows")" "${runs[$i]}" "$(winpath "$out/windows/$i.out")" "$(winpath "$out/windows/$i.err")" \
      "$(winpath "$out/windows/$i.status")" >> "$batch"
  done
  wine cmd /c "$(winpath "$batch")" > /dev/null 2>&1 || true
}

windows_status() { tr -d '\r ' < "$out/windows/$1.status" 2>/dev/null || echo none; }

same() { # index: the same bytes and exit status both ways
  cmp -s "$out/native/$1.out" "$out/windows/$1.out" &&
    { [ "${with_stderr:-0}" != 1 ] || cmp -s "$out/native/$1.err" "$out/windows/$1.err"; } &&
    [ "$(cat "$out/native/$1.status")" = "$(windows_status "$1")" ]
}

same_output() {
  local i again=() failed=0 stream
  native_runs
  windows_runs "${!runs[@]}"
  # Wine now and then loses a run's output on a loaded machine: a run that
  # differs is made once more, alone, and only a difference that stays counts.
  for i in "${!runs[@]}"; do same "$i" || again+=("$i"); done
  if [ ${#again[@]} -gt 0 ]; then
    echo "${#again[@]} runs differ under Wine: made again"
    windows_runs "${again[@]}"
  fi
  for i in "${!runs[@]}"; do
    for stream in out err; do
      [ "$stream" = out ] || [ "${with_stderr:-0}" = 1 ] || continue
      if ! cmp -s "$out/native/$i.$stream" "$out/windows/$i.$stream"; then
        echo "footplate ${runs[$i]}: the std$stream differs"
        diff "$out/native/$i.$stream" "$out/windows/$i.$stream" | head -5 || true
        failed=1
      fi
    done
    if [ "$(cat "$out/native/$i.status")" != "$(windows_status "$i")" ]; then
      echo "footplate ${runs[$i]}: exit status $(cat "$out/native/$i.status") natively, $(windows_status "$i") under Wine"
      failed=1
    fi
  done
  [ $failed = 0 ] && echo "${#runs[@]} runs: the same bytes and exit status natively and under Wine"
  return $failed
}
