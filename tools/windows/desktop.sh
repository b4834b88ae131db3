#!/usr/bin/env bash
# Runs a command on a desktop as users have one: the current display as it is, or else an Xvfb
# display of its own with openbox managing the windows (the editor tests drive them with the X
# server's own pointer and keys; a window manager places, focuses and raises them as on a desktop).
#   tools/windows/desktop.sh COMMAND [ARGS...]
set -euo pipefail
if [ "${1:-}" = --inside-xvfb ]; then
  shift
  openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager is there once it has taken the root window's redirection.
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  exit $status
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "${BASH_SOURCE[0]}" --inside-xvfb "$@"
