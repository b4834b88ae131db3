#!/usr/bin/env bash
# Checks the LV2 bundle with lilv: it loads cleanly and declares what the plug-in is.
# Usage: lv2_bundle.sh <folder holding Tessock.lv2> <plug-in URI>
set -euo pipefail
folder="$1"
uri="$2"
case "$uri" in
  https://wendlecraft.com/*) ;;
  *) echo "URI $uri is not on the maker's domain"; exit 1 ;;
esac

# The bundle, plus the LV2 specifications so lilv knows the plug-in classes.
export LV2_PATH="$folder:/usr/lib/lv2"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
info="$(lv2info "$uri" 2>"$errors")"
if [ -s "$errors" ]; then
  echo "lilv complained:"; cat "$errors"; exit 1
fi

expect() {
  echo "$info" | grep -Eq "$1" || { echo "missing: $1"; echo "$info"; exit 1; }
}
expect '^\s+Name:\s+Tessock$'
expect '^\s+Class:\s+Compressor Plugin$'
expect '^\s+Author:\s+Wendlecraft$'
expect '^\s+Author Homepage:\s+https://wendlecraft.com$'
if grep -q "Author Email" <<<"$info"; then echo "empty maintainer mailbox declared"; exit 1; fi
[ "$(echo "$info" | grep -c 'lv2core#AudioPort')" -eq 4 ] || { echo "expected four audio ports"; exit 1; }

grep -q 'doap:description "A cheap drum-bus squeeze that pumps, and hisses in the gaps."' "$folder/Tessock.lv2/dsp.ttl"
# The version as LV2 hosts read it: minor and micro version (0.1.2 has major 0), and the release.
grep -q 'lv2:minorVersion 1 ;' "$folder/Tessock.lv2/dsp.ttl"
grep -q 'lv2:microVersion 2 ;' "$folder/Tessock.lv2/dsp.ttl"
grep -Pzq 'doap:release \[\s*a doap:Version ;\s*doap:revision "0\.1\.2" ;' "$folder/Tessock.lv2/dsp.ttl"
echo "LV2 bundle: clean, Compressor Plugin"
