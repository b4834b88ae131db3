#!/usr/bin/env bash
# Builds the Debian package from this build into a scratch folder and checks that it installs
# the bundles, the Standalone and the renderer where the system looks for them.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/tessock_*_amd64.deb 2>/dev/null || ls "$work"/tessock_*.deb)"
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"
dpkg-deb -f "$deb" Package Version Section >"$work/fields"

status=0
for path in ./usr/bin/tessock ./usr/bin/tessock-render \
            ./usr/lib/vst3/Tessock.vst3/Contents/x86_64-linux/Tessock.so \
            ./usr/lib/lv2/Tessock.lv2/manifest.ttl ./usr/lib/lv2/Tessock.lv2/dsp.ttl \
            ./usr/lib/lv2/Tessock.lv2/libTessock.so; do
  grep -qxF "$path" "$work/contents" || { echo "missing from the package: $path"; status=1; }
done
grep -qx "Package: tessock" "$work/fields" || { echo "wrong package name"; status=1; }
grep -qx "Version: 0.1.2" "$work/fields" || { echo "wrong version"; status=1; }
# Nothing outside /usr.
if grep -v '^\./usr/\|^\./$' "$work/contents"; then echo "files outside /usr"; status=1; fi
[ $status -eq 0 ] && echo "package $(basename "$deb") holds $(grep -vc '/$' "$work/contents") files"
exit $status
