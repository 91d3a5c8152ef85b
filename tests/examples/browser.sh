#!/usr/bin/env bash
# The report in a real browser (headless Chromium, no network).
#
#   browser.sh check REPORT.html TRACE.csv WORKDIR
#     Opens the report inside a small test page and checks, from the page as
#     laid out, that the timeline is drawn: the SVG exists and has a size, the
#     speed row holds one series, the brake and power rows two each (output
#     and driver), and there is one row, holding one drawn series, for every
#     lamp and sound whose column in the run's trace changes, and no other
#     (the raindrops, and the raindrop sounds, one row each); every row's name
#     is shown whole; and every beacon of the event log has a label of its
#     own above the timeline, inside it, overlapping no other.
#   browser.sh screenshot REPORT.html IMAGE.png
#     Writes a screenshot of the report's first screen.
set -euo pipefail

chromium_flags() { # user-data directory
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
               --disable-component-update --disable-sync --user-data-dir="$1")
  [ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
  printf '%s\n' "${flags[@]}"
}

url() { echo "file://$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

case $1 in
check)
  report=$2 trace=$3 work=$4
  rm -rf "$work" && mkdir -p "$work/profile"
  cp "$report" "$work/report.html"
  # The test page reads the report's laid-out SVG through the iframe and
  # writes what it measured into the page, which --dump-dom then prints.
  cat >"$work/check.html" <<'HTML'
<!DOCTYPE html>
<html><body>
<iframe id="report" src="report.html" width="1400" height="4000"></iframe>
<pre id="measured">not loaded</pre>
<script>
document.getElementById('report').addEventListener('load', () => {
  const out = [];
  const doc = document.getElementById('report').contentDocument;
  const svg = doc && doc.querySelector('svg#timeline');
  if (!svg) {
    out.push('no-svg');
  } else {
    const box = svg.getBoundingClientRect();
    out.push(['svg', Math.round(box.width), Math.round(box.height)].join('\t'));
    for (const row of svg.querySelectorAll('g.row')) {
      const drawn = [...row.querySelectorAll('.series')].map(s => {
        const b = s.getBBox();
        return b.width > 0 && s.getAttribute('points').trim().split(/\s+/).length >= 2 ? 'drawn' : 'empty';
      });
      out.push(['row', row.dataset.row, drawn.length, ...drawn].join('\t'));
      const name = row.querySelector('text.name');
      if (name && name.getBBox().x < 0) out.push(['clipped', row.dataset.row].join('\t'));
    }
    const labels = [...svg.querySelectorAll('g.beacon g.label text')].map(t => t.getBBox());
    out.push(['beacons', doc.querySelectorAll('pre.log span.beacon').length, labels.length].join('\t'));
    const width = svg.viewBox.baseVal.width;
    labels.forEach((a, i) => {
      if (a.width <= 0 || a.x < 0 || a.x + a.width > width) out.push(['outside', i].join('\t'));
      labels.slice(i + 1).forEach((b, k) => {
        if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
          out.push(['overlap', i, i + 1 + k].join('\t'));
      });
    });
  }
  document.getElementById('measured').textContent = '\n' + out.join('\n') + '\nend\n';
});
</script>
</body></html>
HTML
  mapfile -t flags < <(chromium_flags "$work/profile")
  timeout 120 chromium "${flags[@]}" --allow-file-access-from-files --virtual-time-budget=10000 --dump-dom \
    "$(url "$work/check.html")" 2>"$work/chromium.log" | sed 's/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' >"$work/dom.txt" ||
    true # a browser that failed leaves no measurements, which the first check below reports

  # What the page should show: every trace column after the nine fixed ones whose value changes,
  # the drops ("RainDrop1.bmp#2" ...) and the raindrop sounds ("RainDrop.wav#2" ...) each as their first.
  # The header names a key with a comma in quotes ("CarDrsOpenLeft,Rght.bmp"); the values are plain numbers.
  awk -F, 'NR == 1 { n = 0; field = ""; quoted = 0
                     for (i = 1; i <= length($0); i++) {
                       c = substr($0, i, 1)
                       if (c == "\"") quoted = !quoted
                       else if (c == "," && !quoted) { name[++n] = field; field = "" }
                       else field = field c
                     }
                     name[++n] = field; next }
           NR == 2 { for (i = 10; i <= n; i++) first[i] = $i; next }
           { for (i = 10; i <= n; i++) if ($i != first[i]) changed[i] = 1 }
           END { for (i = 10; i <= n; i++) if (changed[i]) print name[i] }' "$trace" |
    sed -E 's/^(RainDrop1\.bmp|RainDrop\.wav)#[0-9]+$/\1/' | sort -u >"$work/expected-rows"
  awk -F'\t' '$1 == "row" && $2 != "speed" && $2 != "brake" && $2 != "power" { print $2 }' "$work/dom.txt" |
    sort >"$work/shown-rows"

  failed=0
  fail() { echo "$report: $*" >&2; failed=1; }
  grep -q '^end$' "$work/dom.txt" || fail "the test page did not measure the report (see $work/chromium.log)"
  read -r _ width height < <(grep '^svg' "$work/dom.txt" || echo "svg 0 0")
  [ "${width:-0}" -gt 0 ] && [ "${height:-0}" -gt 0 ] || fail "the timeline SVG is missing or has no size"
  for want in "speed 1" "brake 2" "power 2"; do
    set -- $want
    grep -q "^row	$1	$2	" "$work/dom.txt" || fail "no $1 row with $2 series"
  done
  if grep '^row' "$work/dom.txt" | grep -q 'empty'; then
    fail "rows with a series that is not drawn: $(grep '^row' "$work/dom.txt" | grep empty | cut -f2 | tr '\n' ' ')"
  fi
  awk -F'\t' '$1 == "row" && $2 != "speed" && $2 != "brake" && $2 != "power" && $3 != 1 { exit 1 }' \
    "$work/dom.txt" || fail "a lamp or sound row does not hold exactly one series"
  [ -s "$work/expected-rows" ] || fail "the trace shows no lamp or sound changing: choose a livelier example"
  if grep -q '^clipped' "$work/dom.txt"; then
    fail "row names cut off at the page's edge: $(grep '^clipped' "$work/dom.txt" | cut -f2 | tr '\n' ' ')"
  fi
  read -r _ logged labelled < <(grep '^beacons' "$work/dom.txt" || echo "beacons 0 0")
  [ "${logged:-0}" -gt 0 ] || fail "the event log shows no beacon: choose a livelier example"
  [ "${labelled:-0}" = "${logged:-0}" ] || fail "$labelled beacon labels for the $logged beacons of the event log"
  grep -q '^outside' "$work/dom.txt" && fail "beacon labels outside the timeline: $(grep -c '^outside' "$work/dom.txt")"
  grep -q '^overlap' "$work/dom.txt" && fail "beacon labels overlapping: $(grep '^overlap' "$work/dom.txt" | cut -f2,3 | tr '\t\n' '& ')"
  if ! diff "$work/expected-rows" "$work/shown-rows" >"$work/rows.diff"; then
    fail "the rows differ from the channels that changed in the trace (< trace only, > page only):"
    cat "$work/rows.diff" >&2
  fi
  [ $failed = 0 ] && echo "$report: timeline drawn, $(wc -l <"$work/shown-rows") lamp and sound rows, $labelled beacons labelled"
  exit $failed
  ;;
screenshot)
  report=$2 image=$3
  profile=$(mktemp -d)
  trap 'rm -rf "$profile"' EXIT
  mapfile -t flags < <(chromium_flags "$profile")
  timeout 120 chromium "${flags[@]}" --hide-scrollbars --window-size=1340,1000 --screenshot="$image" "$(url "$report")" 2>/dev/null
  ;;
*)
  echo "usage: browser.sh check REPORT TRACE WORKDIR | screenshot REPORT IMAGE" >&2
  exit 2
  ;;
esac
