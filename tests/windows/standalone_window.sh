#!/usr/bin/env bash
# Starts the Windows Standalone under Wine and checks that it stays up with a window of at least
# the design size, then ends it. Needs the display the whole Wine session uses (tools/windows/test.sh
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

find_window() { xwininfo -root -tree 2>/dev/null | awk '/"Tessock"/ && / [0-9]+x[0-9]+\+/ { print $1; exit }'; }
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

kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
pid=""
echo "Standalone under Wine: window ${width}x${height}, stayed up, ended"
