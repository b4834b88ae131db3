#!/usr/bin/env bash
# Checks the Windows CLAP module: a 64-bit PE module whose only export is clap_entry, carrying
# the product's identity, and needing only DLLs every Windows has.
# Usage: clap_module.sh <Tessock.clap> <objdump>
set -euo pipefail
module="$1"
objdump="$2"

for text in "com.wendlecraft.tessock" "Tessock" "Wendlecraft" "0.1.2"; do
  grep -aqF "$text" "$module" || { echo "the module lacks \"$text\""; exit 1; }
done
info="$("$objdump" -p "$module")"
grep -q 'PE32+' <<<"$info" || { echo "not a 64-bit PE module"; exit 1; }
# The export table's name list: "[ordinal] name" lines after "[Ordinal/Name Pointer] Table".
exports="$(awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^[ \t]*\[/ { print $NF } on && /^$/ { on = 0 }' <<<"$info")"
[ "$exports" = clap_entry ] || { echo "the module exports: ${exports:-nothing}; only clap_entry was expected"; exit 1; }

system='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32|d2d1|dwrite|opengl32|setupapi|crypt32|uuid|rpcrt4|usp10|dwmapi|comctl32|uxtheme)\.dll$'
while read -r dll; do
  grep -qiE "$system" <<<"$dll" || { echo "the module needs $dll, which is not a Windows system DLL"; exit 1; }
done < <(awk '/DLL Name:/ { print $3 }' <<<"$info")
echo "CLAP module: clap_entry its only export, identity, system DLLs only"
