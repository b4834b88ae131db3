#!/usr/bin/env bash
# Sets up the machine, builds everything with tests and runs them.
# TESSOCK_BUILD_DIR picks the build folder (default build/test); TESSOCK_JOBS the parallelism.
# The CLAP is built when the third-party source releases are there (tools/third-party-dir.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
build="${TESSOCK_BUILD_DIR:-build/test}"
jobs="${TESSOCK_JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSOCK_TESTS=ON -DTESSOCK_BENCHMARKS=ON \
  -DTESSOCK_THIRD_PARTY_DIR="$(bash tools/third-party-dir.sh)"
cmake --build "$build" -j "$jobs"
# Some suites open real windows (the Standalone, the editor); give them a virtual display.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" ${TESSOCK_CTEST_ARGS:-}
