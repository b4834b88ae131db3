#!/usr/bin/env bash
# The project on a second processor: cross-builds everything with its tests for 64-bit ARM Linux
# (Debian's aarch64 cross compiler and multiarch :arm64 libraries) and runs the suites under
# qemu-user, the Debian package's check included. The plain code paths, which an x86-64 build
# never runs, are the ones that run here.
#
#   bash tools/cross/test-arm64.sh
# TESSOCK_ARM64_BUILD_DIR picks the build folder (default build/arm64); TESSOCK_JOBS the
# parallelism; TESSOCK_CTEST_ARGS is passed on to ctest (e.g. "-R LoudnessMatch"). The CLAP is built
# when the third-party source releases are there (tools/third-party-dir.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

bash tools/setup.sh   # the build machine's own tools: CMake, Ninja, JUCE's helpers, Xvfb

# The target's packages beside the build machine's. Multiarch -dev packages must have the same
# version as their amd64 twins, so apt may upgrade those in step; it must never remove any.
apt_get=(apt-get -o DPkg::Lock::Timeout=900 -y -qq --no-install-recommends)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
mapfile -t wanted < <(grep -v '^\s*#' tools/cross/packages-arm64.txt | sed 's/\s*$//' | grep -v '^$')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-arm64: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  plan="$(apt-get -o DPkg::Lock::Timeout=900 -s install --no-install-recommends "${missing[@]}")"
  if grep -q '^Remv' <<<"$plan"; then
    echo "test-arm64: installing the arm64 packages would remove these; stopping:" >&2
    grep '^Remv' <<<"$plan" >&2
    exit 1
  fi
  $sudo "${apt_get[@]}" install "${missing[@]}" >/dev/null
fi

build="${TESSOCK_ARM64_BUILD_DIR:-build/arm64}"
jobs="${TESSOCK_JOBS:-$(nproc)}"
# No benchmarks: timing under an emulator tells nothing.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DTESSOCK_TESTS=ON -DTESSOCK_BENCHMARKS=OFF -DTESSOCK_THIRD_PARTY_DIR="$(bash tools/third-party-dir.sh)" >/dev/null
cmake --build "$build" -j "$jobs"

run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
status=0
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" ${TESSOCK_CTEST_ARGS:-} || status=$?

# Say why each skipped test could not run here.
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q 'cannot run here:' "$log"; then
  echo "test-arm64: skipped on this processor:"
  grep '^cannot run here: ' "$log" | sort -u | sed 's/^/  /'
fi
exit $status
