#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the project's own C++ files of a build's compile database
# (its headers too, by .clang-tidy's header filter), lists each finding once, and fails if there is one.
# Usage: tidy-check.sh [build folder]   (default build/test; any Linux build made with CMake)
# TESSOCK_JOBS sets the parallelism (default: the processor count). It takes minutes: not part of
# CTest or CI.
# Exit status: 0 clean; 1 findings; 2 no compile database; 77 no clang-tidy 14 here (Debian 12's
# clang-tidy package; another version has other checks).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/test}" 2>/dev/null && pwd || true)"
jobs="${TESSOCK_JOBS:-$(nproc)}"

tidy=""
runner=""
for version in -14 ""; do
  if command -v "clang-tidy$version" >/dev/null && command -v "run-clang-tidy$version" >/dev/null \
     && "clang-tidy$version" --version | grep -q 'version 14\.'; then
    tidy="clang-tidy$version"
    runner="run-clang-tidy$version"
    break
  fi
done
if [ -z "$tidy" ]; then
  echo "cannot run the checks here: no clang-tidy 14 (Debian 12's clang-tidy package)"
  exit 77
fi
if [ -z "$build" ] || [ ! -f "$build/compile_commands.json" ]; then
  echo "no compile_commands.json in ${1:-build/test}: configure a Linux build there first (tools/test.sh)"
  exit 2
fi

# Our folders only: JUCE's, the third-party sources and the build's generated files stay out.
# The compile flags are GCC's; clang does not know some of its warning options.
# The runner colours clang-tidy's output whatever it writes to: the colours are taken off.
status=0
output="$(cd "$root" && "$runner" -clang-tidy-binary "$(command -v "$tidy")" -p "$build" -j "$jobs" -quiet \
            -extra-arg=-Wno-unknown-warning-option \
            "^$root/(audio|bench|common|editor|kit|plugin|tests|tools)/" 2>&1)" || status=$?
output="$(sed 's/\x1b\[[0-9;]*m//g' <<<"$output")"
units="$(grep -cE "^[^ ]*clang-tidy[^ ]* .* $root/" <<<"$output" || true)"

# A header's finding comes once per unit that includes it: list it once.
findings="$(grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error):' <<<"$output" | sort -u || true)"
if [ -n "$findings" ]; then
  echo "$findings"
  echo "$(wc -l <<<"$findings") findings in $units units; see .clang-tidy"
  exit 1
fi
if [ "$status" -ne 0 ] || [ "$units" -eq 0 ]; then
  # clang-tidy failed without a finding of ours (or found nothing to check): show its output.
  echo "$output" | tail -n 40
  echo "clang-tidy failed (status $status, $units units)"
  exit 1
fi
echo "clean: $units units of ours ($tidy)"
