#!/usr/bin/env bash
# Smoke test: a JACK server on its dummy driver, jalv hosting the built LV2 bundle, and a client
# that sends drums through it. Skips (77) when jackd or jalv is missing.
set -euo pipefail
bundle_parent="$(cd "$1" && pwd)"; uri="$2"; client="$3"   # lilv needs an absolute path
command -v jackd >/dev/null && command -v jalv >/dev/null || { echo "jackd or jalv missing"; exit 77; }

export JACK_DEFAULT_SERVER="tessock-smoke-$$"
work="$(mktemp -d)"
pids=()
# jalv goes first (closing its input ends it), then the server.
cleanup() {
  { exec 3>&-; } 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done

# jalv quits at the end of its standard input; a pipe that stays open keeps it running.
mkfifo "$work/stdin"
LV2_PATH="$bundle_parent" jalv -n tessock-jalv "$uri" <"$work/stdin" >"$work/jalv.log" 2>&1 &
pids+=($!)
exec 3>"$work/stdin"
for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q "tessock-jalv:audio_out_2" && break; sleep 0.1; done

if ! "$client" tessock-jalv 1; then
  echo "--- jalv"; cat "$work/jalv.log"; echo "--- jackd"; cat "$work/jackd.log"
  exit 1
fi
