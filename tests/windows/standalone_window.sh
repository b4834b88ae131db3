#!/usr/bin/env bash
# Starts the Windows Standalone under Wine and checks that it stays up with a window of at least
# the design size and repaints what its editor asks (the value tag on hover, the about panel on a
# click), then ends it. Needs the display the whole Wine session uses (tools/windows/test.sh
# runs the suites under Xvfb): a Wine session started without one cannot open windows later.
# Usage: standalone_window.sh <Tessock.exe>
set -euo pipefail
app="$1"

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run the suites under Xvfb (tools/windows/test.sh does)"
  exit 77
fi
command -v xwininfo >/dev/null || { echo "no xwininfo"; exit 77; }

log="$(mktemp)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -f "$log"
}
trap cleanup EXIT

wine "$app" >"$log" 2>&1 &
pid=$!

# (awk reads the whole list: leaving early would end xwininfo with SIGPIPE, a failure under pipefail.)
# xwininfo fails with BadWindow when a window goes while it walks the tree: that is no failure here.
find_window() { { xwininfo -root -tree 2>/dev/null || true; } | awk '/"Tessock"/ && / [0-9]+x[0-9]+\+/ && w == "" { w = $1 } END { print w }'; }
window=""
for _ in $(seq 1 300); do
  window="$(find_window)"
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the Standalone exited early"; cat "$log"; exit 1; }
  sleep 0.2
done
[ -n "$window" ] || { echo "no Tessock window appeared"; cat "$log"; exit 1; }

sleep 3
kill -0 "$pid" 2>/dev/null || { echo "the Standalone did not stay up"; cat "$log"; exit 1; }
info=""
for _ in $(seq 1 25); do
  window="$(find_window)"
  [ -n "$window" ] && info="$(xwininfo -id "$window" 2>/dev/null)" && break
  sleep 0.2
done
[ -n "$info" ] || { echo "the Tessock window went away"; exit 1; }
grep -q "Map State: IsViewable" <<<"$info" || { echo "the window is not shown"; echo "$info"; exit 1; }
width="$(awk '/Width:/ { print $2 }' <<<"$info")"
height="$(awk '/Height:/ { print $2 }' <<<"$info")"
if [ "$width" -lt 560 ] || [ "$height" -lt 420 ]; then
  echo "window too small: ${width}x${height}"
  exit 1
fi
if [ -n "${TESSOCK_SCREENSHOT:-}" ] && command -v import >/dev/null; then
  import -window root "$TESSOCK_SCREENSHOT" 2>/dev/null || true
fi

# The window shows what the editor asks to repaint: the pointer on the knob hangs the value tag
# beside it, and a click on the logo opens the about panel. The editor fills the window's width
# at its bottom (inside a 4-pixel border) in the design's proportions.
repainted=""
if command -v xdotool >/dev/null && command -v import >/dev/null && command -v compare >/dev/null; then
  x0="$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")"
  y0="$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
  read -r ex ey scale < <(awk -v x="$x0" -v y="$y0" -v w="$width" -v h="$height" 'BEGIN {
    ew = w - 8; eh = ew * 420 / 560; printf "%d %d %f\n", x + 4, y + h - 4 - eh, ew / 560 }')
  at() { awk -v ex="$ex" -v ey="$ey" -v s="$scale" -v dx="$1" -v dy="$2" 'BEGIN { printf "%d %d\n", ex + dx * s, ey + dy * s }'; }
  region() { awk -v ex="$ex" -v ey="$ey" -v s="$scale" -v dx="$1" -v dy="$2" -v dw="$3" -v dh="$4" \
               'BEGIN { printf "%dx%d+%d+%d\n", dw * s, dh * s, ex + dx * s, ey + dy * s }'; }
  shots="$(mktemp -d)"
  # compare exits with 1 when the pictures differ; the count is what matters.
  changed() { { compare -metric AE -fuzz 15% "$1" "$2" null: 2>&1 || true; } | awk '{ print int($1) }'; }
  tag="$(region 34 222 62 36)" all="$(region 0 0 560 420)"
  xdotool mousemove $(at 200 60); sleep 1
  import -window root -crop "$tag" +repage "$shots/tag0.png"
  xdotool mousemove $(at 108 201); sleep 0.6
  import -window root -crop "$tag" +repage "$shots/tag1.png"
  import -window root -crop "$all" +repage "$shots/all0.png"
  xdotool mousemove $(at 532 392) click 1; sleep 0.6
  import -window root -crop "$all" +repage "$shots/all1.png"
  hover="$(changed "$shots/tag0.png" "$shots/tag1.png")" about="$(changed "$shots/all0.png" "$shots/all1.png")"
  rm -rf "$shots"
  area="$(awk -v s="$scale" 'BEGIN { printf "%d\n", 62 * 36 * s * s }')"
  if [ "$hover" -lt $((area / 4)) ]; then echo "hovering the knob changed $hover pixels where the tag hangs"; exit 1; fi
  if [ "$about" -lt $((area * 20)) ]; then echo "a click on the logo changed $about pixels of the editor"; exit 1; fi
  repainted=", the tag showed on hover ($hover pixels) and the about panel on a click ($about pixels)"
fi

kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
pid=""
echo "Standalone under Wine: window ${width}x${height}, stayed up${repainted}, ended"
