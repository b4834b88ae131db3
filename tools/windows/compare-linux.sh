#!/usr/bin/env bash
# Compares the Windows VST3's output with the Linux VST3's, both hosted by JUCE's VST3 host (the
# host test programs of each build), on the demo drums at squeeze 70 with one saved state (so one
# noise seed). Prints how many samples differ and by how much; fails unless none does.
#   tools/windows/compare-linux.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
linux="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
out="$windows/compare-linux"
rm -rf "$out"
mkdir -p "$out"
filter='Formats/JuceHost.WritesItsOutputForAnotherBuildToCompare/VST3'

TESSOCK_HOST_OUTPUT="$out" "$linux/tests/host/tessock_juce_host_tests" --gtest_filter="$filter" >"$out/linux.log" 2>&1 \
  || { cat "$out/linux.log"; exit 1; }
windows_wine_prefix "$windows"
TESSOCK_HOST_OUTPUT="Z:$out" wine "$windows/tests/host/tessock_juce_host_tests.exe" --gtest_filter="$filter" >"$out/windows.log" 2>&1 \
  || { cat "$out/windows.log"; exit 1; }

python3 - "$out" <<'PY'
import array, math, sys
d = sys.argv[1]
def load(name):
    a = array.array("f"); a.frombytes(open(f"{d}/{name}", "rb").read()); return a
inputs = load("input-linux.f32"), load("input-windows.f32")
outputs = load("output-linux.f32"), load("output-windows.f32")
same_input = inputs[0].tobytes() == inputs[1].tobytes()
a, b = outputs
differ = sum(1 for x, y in zip(a, b) if x != y)
worst = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
peak = max(abs(x) for x in a)
print(f"input identical: {same_input}; samples: {len(a)}; output samples that differ: {differ}")
if differ:
    print(f"largest difference: {worst:.3g} ({20 * math.log10(worst / peak):.1f} dB below the output peak)")
    first = next(i for i, (x, y) in enumerate(zip(a, b)) if x != y)
    print(f"first difference at sample {first % (len(a) // 2)} of channel {first // (len(a) // 2)}")
sys.exit(0 if same_input and not differ else 1)
PY
