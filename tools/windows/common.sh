# Shared by the Windows scripts: the packages they need, where things are, how to call Wine.
# Sourced, not run.
windows_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
windows_toolchain="$windows_root/cmake/toolchains/mingw-w64-x86_64.cmake"
windows_juce_dir="$(dirname "$(ls -d /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake 2>/dev/null | head -n1)" 2>/dev/null || true)"
windows_version="$(sed -n 's/^project(Tessock VERSION \([0-9.]*\).*/\1/p' "$windows_root/CMakeLists.txt")"
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 nsis zip unzip xvfb xauth x11-utils openbox xdotool imagemagick
                  cmake ninja-build pkg-config juce-modules-source googletest python3 fonts-dejavu-core
                  sox hydrogen-drumkits patch)

# Installs whatever of windows_packages is missing; never lets apt remove anything.
windows_install_packages() {
  local missing=() p sudo=""
  for p in "${windows_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "windows: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  if $sudo apt-get -o DPkg::Lock::Timeout=900 -s install --no-install-recommends "${missing[@]}" | grep -q '^Remv '; then
    echo "windows: installing ${missing[*]} would remove packages; refusing" >&2
    return 1
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# A Wine prefix of the build's own, made once, quietly, without a display.
windows_wine_prefix() {
  export WINEPREFIX="$(mkdir -p "$1" && cd "$1" && pwd)/wine"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    DISPLAY= wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
  fi
}
