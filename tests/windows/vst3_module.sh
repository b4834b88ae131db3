#!/usr/bin/env bash
# Checks the Windows VST3 module: the bundle layout hosts expect, the VST3 entry points, the
# product's identity, and that it needs only DLLs every Windows has.
# Usage: vst3_module.sh <Tessock.vst3 module file> <objdump>
set -euo pipefail
module="$1"
objdump="$2"

case "$module" in
  */Tessock.vst3/Contents/x86_64-win/Tessock.vst3) ;;
  *) echo "the module is not at Tessock.vst3/Contents/x86_64-win/Tessock.vst3: $module"; exit 1 ;;
esac
for text in "Fx|Dynamics" "Tessock" "Wendlecraft" "0.1.2"; do
  grep -aqF "$text" "$module" || { echo "the module lacks \"$text\""; exit 1; }
done

info="$("$objdump" -p "$module")"
grep -q 'PE32+' <<<"$info" || { echo "not a 64-bit PE module"; exit 1; }
for entry in GetPluginFactory InitDll ExitDll; do
  grep -qE "\] $entry$" <<<"$info" || { echo "no $entry export"; exit 1; }
done

# Windows' own DLLs only: the C++ runtime, libgcc, winpthread and the codecs are linked in.
system='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32|d2d1|dwrite|opengl32|setupapi|crypt32|uuid|rpcrt4|usp10|dwmapi|comctl32|uxtheme)\.dll$'
while read -r dll; do
  grep -qiE "$system" <<<"$dll" || { echo "the module needs $dll, which is not a Windows system DLL"; exit 1; }
done < <(awk '/DLL Name:/ { print $3 }' <<<"$info")
echo "VST3 module: bundle layout, entry points, identity, system DLLs only"
