#!/usr/bin/env bash
# Starts the Standalone and checks that it stays up with a usable window, then ends it.
# Usage: standalone_window.sh <Standalone binary> <none|null>
#   none: no audio device at all; null: ALSA's null device as the default output.
# Each run has an X server of its own (Xvfb picks a free display and says which), so runs side by
# side never see each other's windows; every lookup reads a whole listing, and each failure says
# what went wrong.
set -uo pipefail
app="$1"
device="${2:-none}"

command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
command -v xwininfo >/dev/null || { echo "no xwininfo"; exit 77; }

home="$(mktemp -d)"
pid=""
xpid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  if [ -n "$xpid" ] && kill -0 "$xpid" 2>/dev/null; then kill -TERM "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; fi
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "$1"; [ -f "$home/out.log" ] && cat "$home/out.log"; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
xpid=$!
for _ in $(seq 1 100); do
  [ -s "$home/display" ] && break
  kill -0 "$xpid" 2>/dev/null || { cat "$home/xvfb.log"; fail "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$home/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(head -n 1 "$home/display")"

# A private home: the Standalone keeps its settings there, and ALSA reads .asoundrc from it.
if [ "$device" = null ]; then
  printf 'pcm.!default {\n  type null\n}\n' > "$home/.asoundrc"
fi

HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >"$home/out.log" 2>&1 &
pid=$!

# The id of the window named "Tessock", or nothing.
find_window() {
  xwininfo -root -tree >"$home/tree" 2>/dev/null || return 0
  awk '/"Tessock"/ { print $1 }' "$home/tree" | head -n 1
}

# Waits until the window is there and shown; its xwininfo listing goes to $home/info.
wait_for_shown_window() {
  local tries="$1" window
  for _ in $(seq 1 "$tries"); do
    kill -0 "$pid" 2>/dev/null || fail "the Standalone exited"
    window="$(find_window)"
    if [ -n "$window" ] && xwininfo -id "$window" >"$home/info" 2>/dev/null && grep -q "Map State: IsViewable" "$home/info"; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

wait_for_shown_window 150 || fail "no shown Tessock window appeared"
sleep 2
# JUCE may recreate the window once it becomes resizable: look it up again by name.
wait_for_shown_window 50 || fail "the Tessock window went away"

width="$(awk '/Width:/ { print $2 }' "$home/info")"
height="$(awk '/Height:/ { print $2 }' "$home/info")"
if [ -z "$width" ] || [ -z "$height" ] || [ "$width" -lt 560 ] || [ "$height" -lt 420 ]; then
  cat "$home/info"
  fail "window too small: ${width}x${height}"
fi

kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the Standalone ignored SIGTERM"
wait "$pid" 2>/dev/null
pid=""
echo "Standalone ($device): window ${width}x${height}, stayed up, ended"
