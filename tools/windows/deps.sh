#!/usr/bin/env bash
# Builds the Windows build's third-party libraries into PREFIX: libpng and libjpeg-turbo from
# their source releases in DIR (sha256 checked, never downloaded), and GoogleTest from Debian's
# googletest sources. Quick when PREFIX is complete.
#   deps.sh DIR PREFIX [JOBS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
src_dir="$(cd "$1" && pwd)"
prefix="$(mkdir -p "$2" && cd "$2" && pwd)"
jobs="${3:-6}"
work="$prefix/.work"

declare -A sha256=(
  [libpng-1.6.58.tar.xz]=cf76e2c4750469118b972599161f579ec9eee28cc8fc89f34d211d3be32e9d45
  [libjpeg-turbo-3.1.4.tar.xz]=0532b775a02578fad8b07eae1e65051b430c17464e83ec40d09a38e26d82a62e
)

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

unpack() {  # unpack ARCHIVE -> prints the source folder
  local archive="$src_dir/$1"
  [ -f "$archive" ] || { echo "deps: $archive is missing" >&2; exit 1; }
  echo "${sha256[$1]}  $archive" | sha256sum -c --quiet - >&2 || { echo "deps: $1 has the wrong sha256" >&2; exit 1; }
  rm -rf "$work/${1%.tar.xz}"
  mkdir -p "$work"
  tar -xf "$archive" -C "$work"
  echo "$work/${1%.tar.xz}"
}

build_jpeg() {
  local src; src="$(unpack libjpeg-turbo-3.1.4.tar.xz)"
  cmake -S "$src" -B "$src/build" "${cross[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_TOOLS=OFF -DWITH_TESTS=OFF >/dev/null
  cmake --build "$src/build" -j "$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
  mkdir -p "$prefix/share/licenses"
  cp "$src/LICENSE.md" "$prefix/share/licenses/libjpeg-turbo-LICENSE.md"
  # JUCE reads the library's internals (it defines JPEG_INTERNALS), which install leaves out.
  cp "$src/src/jpegint.h" "$prefix/include/"
  # JUCE includes jpeglib.h inside a namespace after windows.h; the boolean typedef must exist
  # in that namespace too, so it may not be skipped when rpcndr.h has already declared one.
  sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always: JUCE wraps this header in a namespace */|' "$prefix/include/jconfig.h"
}

build_png() {
  local src; src="$(unpack libpng-1.6.58.tar.xz)"
  cmake -S "$src" -B "$src/build" "${cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_TOOLS=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
  cmake --build "$src/build" -j "$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
  mkdir -p "$prefix/share/licenses"
  cp "$src/LICENSE" "$prefix/share/licenses/libpng-LICENSE.txt"
}

build_gtest() {
  rm -rf "$work/googletest"
  cmake -S /usr/src/googletest -B "$work/googletest" "${cross[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$work/googletest" -j "$jobs" >/dev/null
  cmake --install "$work/googletest" >/dev/null
}

step() {  # step NAME STAMP-FILE FUNCTION
  if [ -f "$prefix/$2" ]; then return 0; fi
  echo "deps: building $1"
  "$3"
  touch "$prefix/$2"
}
step libjpeg-turbo .jpeg-done build_jpeg
step libpng .png-done build_png
step GoogleTest .gtest-done build_gtest
rm -rf "$work"
