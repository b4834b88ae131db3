#!/usr/bin/env bash
# Loading, processing, and saving and restoring state need no X server: both formats in JUCE's
# hosting classes and the LV2 in our lilv host, with DISPLAY pointing at a display number where
# no server answers. (With DISPLAY unset JUCE's wrappers would try :0, which may be there.)
# The lilv host's output without a server must equal its output with the test's own display.
# Usage: without_x_server.sh <tessock_juce_host_tests> <tessock-lv2host> <LV2 bundle>
set -euo pipefail
juce_host="$1" lv2host="$2" bundle="$3"

no_server=""
for n in $(seq 170 260); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  xdpyinfo -display ":$n" >/dev/null 2>&1 && continue
  no_server=":$n"
  break
done
[ -n "$no_server" ] || { echo "found no display number without a server"; exit 1; }
echo "DISPLAY=$no_server (no server there)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# JUCE's hosting: load, process at several block sizes and rates, save and restore.
DISPLAY="$no_server" "$juce_host" \
  --gtest_filter='Formats/JuceHost.StateRestoresInAnotherInstanceWithTheSameSeed/*:Formats/JuceHost.BlockSizesDoNotChangeTheOutput/*:Formats/JuceHost.SilenceGivesCleanHiss/*' \
  >"$work/juce.log" 2>&1 || { cat "$work/juce.log"; exit 1; }
grep -q '^\[  PASSED  \] 6 tests\.$' "$work/juce.log" || { echo "expected 6 tests to pass:"; cat "$work/juce.log"; exit 1; }

# The lilv host: process and save, then restore and process with and without the server.
sox -n -r 48000 -c 2 -b 24 "$work/in.wav" synth 2 pinknoise vol 0.3 tremolo 4 90
DISPLAY="$no_server" "$lv2host" --bundle "$bundle" --save-state "$work/state" "$work/in.wav" "$work/first.wav"
DISPLAY="$no_server" "$lv2host" --bundle "$bundle" --load-state "$work/state" "$work/in.wav" "$work/no-server.wav"
"$lv2host" --bundle "$bundle" --load-state "$work/state" "$work/in.wav" "$work/with-display.wav"
# The samples, not the files: the WAV's peak chunk holds the time it was written.
samples() { sox "$1" -t f32 -; }
[ "$(samples "$work/no-server.wav" | wc -c)" -gt 0 ]
cmp <(samples "$work/no-server.wav") <(samples "$work/with-display.wav")
echo "loaded, processed, saved and restored with no X server"
