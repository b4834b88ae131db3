#!/usr/bin/env bash
# Tessock in Debian's Ardour, run headless (ardour7-lua, the "None (Dummy)" backend): the built LV2
# and VST3 on a stereo track of drums, squeeze set and automated, bounced, saved, reopened in a
# fresh process and bounced again, at each sample rate; check.py judges the bounces.
#   tools/ardour/test.sh [--build-dir DIR] [--rates "48000 44100 96000"] [--keep DIR]
# DIR defaults to build/test (TESSOCK_BUILD_DIR); --keep leaves the sessions and bounces there.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
here=tools/ardour
build="${TESSOCK_BUILD_DIR:-build/test}"
rates="48000 44100 96000"
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --rates) rates="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--rates \"R ...\"] [--keep DIR]" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh tools/packages.txt "$here/packages.txt"

artefacts="$build/Tessock_artefacts/Release"
lv2="$artefacts/LV2/Tessock.lv2"
vst3="$artefacts/VST3/Tessock.vst3"
loop="$build/tools/demo/tessock-demo-loop"
for need in "$lv2" "$vst3" "$loop"; do
  [ -e "$need" ] || { echo "ardour test: $need is missing (build $build first)" >&2; exit 1; }
done

if [ -n "$keep" ]; then
  rm -rf "$keep"; mkdir -p "$keep"; scratch="$(cd "$keep" && pwd)"
else
  scratch="$(mktemp -d)"
fi
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$keep" ] || rm -rf "$scratch"
}
trap cleanup EXIT

# An X server of our own: both formats open a display when they are loaded.
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "ardour test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"

# A scratch HOME: Ardour's configuration and plug-in caches, and the VST3 where Ardour looks.
export HOME="$scratch/home"
mkdir -p "$HOME/.vst3" "$scratch/lv2"
cp -r "$vst3" "$HOME/.vst3/"
# Ardour leaves a bundle out of its cache when it was changed within the second it was scanned.
find "$HOME/.vst3/Tessock.vst3" -exec touch -h -d '-5 seconds' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/Tessock.vst3"
# The LV2 by itself and the core specification (which names its class) on the LV2 path.
ln -s "$(cd "$lv2" && pwd)" "$scratch/lv2/Tessock.lv2"
ln -s /usr/lib/lv2/core.lv2 "$scratch/lv2/core.lv2"
export LV2_PATH="$scratch/lv2"

lua() { timeout 300 ardour7-lua "$here/session.lua" "$@" >>"$scratch/ardour.log" 2>&1; }

# The groove twice: the bounces after reopening must run long enough for the loudness analysis
# (not part of the saved state) to learn again.
"$loop" "$scratch/groove.wav"
sox "$scratch/groove.wav" "$scratch/drums.wav" repeat 1
status=0
for rate in $rates; do
  dir="$scratch/s$rate"
  results="$scratch/results-$rate.txt"
  : >"$results"
  sox "$scratch/drums.wav" -e floating-point -b 32 -r "$rate" "$scratch/drums-$rate.wav"
  samples="$(soxi -s "$scratch/drums-$rate.wav")"
  lua make "$dir" tessock "$rate" "$samples" "$results" || true
  read -r _ left right < <(grep '^source' "$results") || { echo "ardour test: no session at $rate Hz (see $scratch/ardour.log)" >&2; status=1; continue; }
  read -r _ mono < <(grep '^monosource' "$results") || { echo "ardour test: no mono track at $rate Hz (see $scratch/ardour.log)" >&2; status=1; continue; }
  sox "$scratch/drums-$rate.wav" "$left" remix 1
  sox "$scratch/drums-$rate.wav" "$right" remix 2
  sox "$scratch/drums-$rate.wav" "$mono" remix 1
  rm -f "$dir"/peaks/*
  # The automation step falls on the third bar (4.8 s at 100 bpm).
  lua bounce "$dir" tessock "$(( rate * 48 / 10 ))" "$results" || true
  lua reopen "$dir" tessock "$results" || true
  /usr/bin/python3 "$here/check.py" --rate "$rate" --step-seconds 4.8 "$results" | tee "$scratch/checks-$rate.txt" || status=1
done
if [ "$status" -ne 0 ]; then
  echo "ardour test: the end of Ardour's output:" >&2
  tail -n 30 "$scratch/ardour.log" >&2
fi
passed=$(cat "$scratch"/checks-*.txt 2>/dev/null | grep -c '^ok:' || true)
failed=$(cat "$scratch"/checks-*.txt 2>/dev/null | grep -c '^FAIL:' || true)
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1   # a rate that made no session at all
echo "ardour: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ]
