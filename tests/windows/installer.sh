#!/usr/bin/env bash
# The Windows packages: the zip holds what it should, and the installer, run silently in a Wine
# prefix of its own, puts every file in place, registers its uninstaller, and the installed
# renderer runs; the silent uninstall then leaves nothing behind. With "clap", the CLAP and its
# licences are among the files.
# Usage: installer.sh <setup.exe> <package.zip> <work folder> [clap]
set -euo pipefail
setup="$1"
zip="$2"
work="$3"
with_clap="${4:-}"
fail() { echo "FAIL: $*"; exit 1; }

name="$(basename "$zip" .zip)"
listing="$(unzip -Z1 "$zip")"
for f in Tessock.vst3/Contents/x86_64-win/Tessock.vst3 Tessock.exe tessock-render.exe README.txt \
         licences/Tessock-LICENSE.txt licences/Tessock-copyright.txt \
         licences/libpng-LICENSE.txt licences/libjpeg-turbo-LICENSE.md; do
  grep -qxF "$name/$f" <<<"$listing" || fail "the zip lacks $name/$f"
done
clap_licences=(clap-juce-extensions-LICENSE.md clap-LICENSE.txt clap-helpers-LICENSE.txt)
if [ -n "$with_clap" ]; then
  for f in Tessock.clap "${clap_licences[@]/#/licences/}"; do
    grep -qxF "$name/$f" <<<"$listing" || fail "the zip lacks $name/$f"
  done
fi

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
DISPLAY= wineboot --init >/dev/null 2>&1 || true
wineserver -w

c="$WINEPREFIX/drive_c"
program="$c/Program Files/Wendlecraft/Tessock"
bundle="$c/Program Files/Common Files/VST3/Tessock.vst3"
clap_folder="$c/Program Files/Common Files/CLAP"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessock.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wendlecraft Tessock'

DISPLAY= wine "$setup" /S >"$work/install.log" 2>&1 || fail "the installer failed: $(cat "$work/install.log")"
wineserver -w
for f in "$program/Tessock.exe" "$program/tessock-render.exe" "$program/README.txt" "$program/Uninstall.exe" \
         "$program/licences/Tessock-LICENSE.txt" "$program/licences/Tessock-copyright.txt" \
         "$program/licences/libpng-LICENSE.txt" "$program/licences/libjpeg-turbo-LICENSE.md" \
         "$bundle/Contents/x86_64-win/Tessock.vst3" "$menu"; do
  [ -f "$f" ] || fail "not installed: ${f#$c/}"
done
if [ -n "$with_clap" ]; then
  for f in "$clap_folder/Tessock.clap" "${clap_licences[@]/#/$program/licences/}"; do
    [ -f "$f" ] || fail "not installed: ${f#$c/}"
  done
  cmp -s "$clap_folder/Tessock.clap" <(unzip -p "$zip" "$name/Tessock.clap") || fail "the installed CLAP differs from the zip's"
fi
cmp -s "$bundle/Contents/x86_64-win/Tessock.vst3" <(unzip -p "$zip" "$name/Tessock.vst3/Contents/x86_64-win/Tessock.vst3") \
  || fail "the installed module differs from the zip's"
registry="$(wine reg query "$key" 2>/dev/null | tr -d '\r')"
grep -q 'DisplayName.*Tessock' <<<"$registry" || fail "no uninstall entry: $registry"
grep -q 'UninstallString.*Uninstall.exe' <<<"$registry" || fail "no uninstall command: $registry"

# The installed renderer, as a user would start it, on a short stereo tone.
python3 - "$work/in.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    frames = b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05)), int(-8000 * math.sin(i * 0.05))) for i in range(48000))
    w.writeframes(frames)
PY
DISPLAY= wine "C:\\Program Files\\Wendlecraft\\Tessock\\tessock-render.exe" --quiet --squeeze 70 \
  "Z:$(sed 's|/|\\|g' <<<"$work/in.wav")" "Z:$(sed 's|/|\\|g' <<<"$work/out.wav")" >"$work/render.log" 2>&1 \
  || fail "the installed renderer failed: $(cat "$work/render.log")"
[ -s "$work/out.wav" ] || fail "the installed renderer wrote nothing"
grep -q 'LUFS' "$work/render.log" || fail "the renderer printed no loudness: $(cat "$work/render.log")"

DISPLAY= wine "C:\\Program Files\\Wendlecraft\\Tessock\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
wineserver -w   # the uninstaller runs from a copy in the temp folder; wait for it
for f in "$program" "$c/Program Files/Wendlecraft" "$bundle" "$clap_folder" "$menu"; do
  [ ! -e "$f" ] || fail "left after uninstalling: ${f#$c/}"
done
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
wineserver -k || true
rm -rf "$work"
echo "installer: installed, renderer ran, uninstalled cleanly"
