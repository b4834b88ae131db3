#!/usr/bin/env bash
# Builds the Debian package from this build into a scratch folder and checks that it installs
# the bundles, the CLAP (stripped, with its licences), the Standalone and the renderer where the
# system looks for them, for the processor it was built for and no other.
# Usage: package_contents.sh <build folder> <VST3 architecture folder, e.g. x86_64-linux> [clap]
set -euo pipefail
build="$1"
vst3_arch="${2:-x86_64-linux}"
with_clap="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/tessock_*.deb)"
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"
dpkg-deb -f "$deb" Package Version Section Architecture >"$work/fields"

# The Debian architecture that goes with the VST3 folder's processor name.
case "$vst3_arch" in
  x86_64-linux) deb_arch=amd64 ;;
  aarch64-linux) deb_arch=arm64 ;;
  *) echo "no Debian architecture known for $vst3_arch"; exit 1 ;;
esac

status=0
for path in ./usr/bin/tessock ./usr/bin/tessock-render \
            "./usr/lib/vst3/Tessock.vst3/Contents/$vst3_arch/Tessock.so" \
            ./usr/lib/lv2/Tessock.lv2/manifest.ttl ./usr/lib/lv2/Tessock.lv2/dsp.ttl \
            ./usr/lib/lv2/Tessock.lv2/libTessock.so ./usr/share/doc/tessock/copyright; do
  grep -qxF "$path" "$work/contents" || { echo "missing from the package: $path"; status=1; }
done
clap_files=(./usr/lib/clap/Tessock.clap ./usr/share/doc/tessock/licences/clap-juce-extensions-LICENSE.md
            ./usr/share/doc/tessock/licences/clap-LICENSE.txt ./usr/share/doc/tessock/licences/clap-helpers-LICENSE.txt)
if [ -n "$with_clap" ]; then
  for path in "${clap_files[@]}"; do
    grep -qxF "$path" "$work/contents" || { echo "missing from the package: $path"; status=1; }
  done
fi
grep -qx "Package: tessock" "$work/fields" || { echo "wrong package name"; status=1; }
grep -qx "Version: 0.1.2" "$work/fields" || { echo "wrong version"; status=1; }
grep -qx "Architecture: $deb_arch" "$work/fields" || { echo "wrong architecture: $(grep Architecture "$work/fields")"; status=1; }
[[ "$(basename "$deb")" == *"_$deb_arch.deb" ]] || { echo "wrong file name $(basename "$deb")"; status=1; }
# Nothing outside /usr.
if grep -v '^\./usr/\|^\./$' "$work/contents"; then echo "files outside /usr"; status=1; fi

# No other processor's folder, neither in a path nor inside a file (a bundle's turtle, a binary's
# strings): a name copied from the build machine would point hosts at files that are not there.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
grep -qs 'GPL-3.0-or-later' "$work/root/usr/share/doc/tessock/copyright" \
  || { echo "the copyright file does not name GPL-3.0-or-later"; status=1; }
if [ -n "$with_clap" ] && readelf -S "$work/root/usr/lib/clap/Tessock.clap" | grep -q '\.symtab'; then
  echo "the CLAP is not stripped"; status=1
fi
for other in x86_64-linux aarch64-linux i386-linux armv7l-linux; do
  [ "$other" = "$vst3_arch" ] && continue
  if grep -F -- "$other" "$work/contents"; then echo "a path names $other"; status=1; fi
  if found="$(grep -rlaF -- "$other" "$work/root")"; then echo "files name $other:"; echo "$found"; status=1; fi
done
[ $status -eq 0 ] && echo "package $(basename "$deb") holds $(grep -vc '/$' "$work/contents") files, all for $vst3_arch"
exit $status
