#!/usr/bin/env bash
# Starts the Standalone and checks that it stays up with a usable window, then ends it.
# Usage: standalone_window.sh <Standalone binary> <none|null>
#   none: no audio device at all; null: ALSA's null device as the default output.
set -euo pipefail
app="$1"
device="${2:-none}"

if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run"; exit 77; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

home="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT

# A private home: the Standalone keeps its settings there, and ALSA reads .asoundrc from it.
if [ "$device" = null ]; then
  printf 'pcm.!default {\n  type null\n}\n' > "$home/.asoundrc"
fi

HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >"$home/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/"Tessock"/ { print $1; exit }')"
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the Standalone exited early"; cat "$home/out.log"; exit 1; }
  sleep 0.2
done
[ -n "$window" ] || { echo "no Tessock window appeared"; exit 1; }

sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the Standalone did not stay up"; cat "$home/out.log"; exit 1; }

# JUCE may recreate the window once it becomes resizable: look it up again by name.
info=""
for _ in $(seq 1 25); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/"Tessock"/ { print $1; exit }')"
  [ -n "$window" ] && info="$(xwininfo -id "$window" 2>/dev/null)" && break
  info=""
  sleep 0.2
done
[ -n "$info" ] || { echo "the Tessock window went away"; exit 1; }
grep -q "Map State: IsViewable" <<<"$info" || { echo "the window is not shown"; echo "$info"; exit 1; }
width="$(echo "$info" | awk '/Width:/ { print $2 }')"
height="$(echo "$info" | awk '/Height:/ { print $2 }')"
if [ "$width" -lt 560 ] || [ "$height" -lt 420 ]; then
  echo "window too small: ${width}x${height}"
  exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the Standalone ignored SIGTERM"; exit 1; fi
pid=""
echo "Standalone ($device): window ${width}x${height}, stayed up, ended"
