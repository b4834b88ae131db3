#!/usr/bin/env bash
# Builds Tessock for Windows with its tests and runs them under Wine, in a Wine prefix of the
# build's own (made quietly, with no display), on an Xvfb display for the suites that open windows.
#   tools/windows/test.sh --deps DIR [--build-dir DIR] [--jobs N] [--linux-build DIR]
# When the Linux test build is there (--linux-build, default build/test), the two builds' VST3
# outputs are compared too: they must be bit-identical. TESSOCK_CTEST_ARGS passes more
# arguments to CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$windows_root"

build=build/windows/test args=() linux_build=build/test
jobs="${TESSOCK_JOBS:-6}"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; args+=("$1" "$2"); shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --linux-build) linux_build="$2"; shift 2 ;;
    -h|--help) sed -n '2,8p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done

# Test discovery runs the test programs while building, so the prefix comes first.
windows_wine_prefix "$build"
bash tools/windows/build.sh --tests --build-dir "$build" --jobs "$jobs" "${args[@]}"
# Some suites open real windows (the Standalone, the hosted editor); Wine draws them on Xvfb,
# under a window manager.
# Under load, Wine now and then fails to start a test program at all (it ends at once, printing
# nothing): a test that fails is run once more, and one that fails twice fails the suite.
status=0
bash tools/windows/desktop.sh ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2 \
  ${TESSOCK_CTEST_ARGS:-} || status=$?
if [ -x "$linux_build/tests/host/tessock_juce_host_tests" ]; then
  echo "windows: comparing the VST3's output with the Linux build's ($linux_build)"
  bash tools/windows/compare-linux.sh "$linux_build" "$build" || status=1
fi
wineserver -k 2>/dev/null || true
exit $status
