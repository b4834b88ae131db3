#!/usr/bin/env bash
# Builds the processor suites with ThreadSanitizer and with Address+UndefinedBehaviour
# sanitizers (clang, each in its own build folder) and runs them.
# Usage: bash tools/sanitize.sh [tsan|asan ...]   (default: both)
# The realtime suite replaces malloc and pthread locking itself, so it is left out here.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(tsan asan)
jobs="${TESSOCK_JOBS:-8}"
failed=0

for kind in "${kinds[@]}"; do
  case "$kind" in
    tsan) flags="-fsanitize=thread -fno-omit-frame-pointer -g"
          export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ;;
    asan) flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
          export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
          export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" ;;
    *) echo "sanitize: unknown kind $kind (tsan or asan)"; exit 2 ;;
  esac

  build="build/$kind"
  echo "sanitize: $kind in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="${flags%% -fno*}" -DCMAKE_SHARED_LINKER_FLAGS="${flags%% -fno*}" \
    -DTESSOCK_TESTS=ON -DTESSOCK_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" --target tessock_processor_tests -j "$jobs"

  # The concurrency suite a few times over; the rest once.
  if ! "$build/tests/plugin/tessock_processor_tests" --gtest_brief=1; then failed=1; fi
  if ! "$build/tests/plugin/tessock_processor_tests" --gtest_brief=1 \
         --gtest_filter='TessockThreads.*' --gtest_repeat=3; then failed=1; fi
done

if [ $failed -ne 0 ]; then
  echo "sanitize: FAILED"
  exit 1
fi
echo "sanitize: clean"
