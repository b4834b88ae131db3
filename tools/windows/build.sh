#!/usr/bin/env bash
# Cross-builds Tessock for 64-bit Windows with mingw-w64: the codecs, the stripped VST3 bundle,
# Tessock.clap, Tessock.exe, tessock-render.exe, and the zip and the installer in <build>/packages.
# Quick when all is built.
#   tools/windows/build.sh --deps DIR [--build-dir DIR] [--tests] [--jobs N]
# --deps: the folder with the source releases of libpng, libjpeg-turbo and the CLAP wrapper
# (e.g. ../shared/third_party).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$windows_root"

deps="" build="" tests=OFF jobs="${TESSOCK_JOBS:-6}"
while [ $# -gt 0 ]; do
  case "$1" in
    --deps) deps="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --tests) tests=ON; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,7p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "build.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$deps" ] || { echo "build.sh: --deps DIR is needed (the codec source releases)" >&2; exit 2; }
deps="$(cd "$deps" && pwd)"
[ -n "$build" ] || { [ "$tests" = ON ] && build=build/windows/test || build=build/windows/release; }

windows_install_packages
[ -n "$windows_juce_dir" ] || windows_juce_dir="$(dirname "$(ls -d /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake | head -n1)")"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

bash tools/windows/deps.sh "$deps" "$build/deps" "$jobs"
# With tests, their discovery runs the programs under Wine while building.
[ "$tests" = OFF ] || windows_wine_prefix "$build"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DJUCE_DIR="$windows_juce_dir" \
  -DCMAKE_PREFIX_PATH="$build/deps" -DTESSOCK_TESTS="$tests" -DTESSOCK_BENCHMARKS=OFF \
  -DTESSOCK_THIRD_PARTY_DIR="$deps" >/dev/null
cmake --build "$build" -j "$jobs"

echo "windows: packages in $build/packages:"
ls -1 "$build/packages"
