#!/usr/bin/env bash
# Checks the VST3 module carries the product's identity and category.
# Usage: vst3_bundle.sh <Tessock.vst3 module file> [nm for the module's processor]
set -euo pipefail
module="$1"
nm="${2:-nm}"
for text in "Fx|Dynamics" "Tessock" "Wendlecraft" "0.1.2"; do
  grep -aqF "$text" "$module" || { echo "the module lacks \"$text\""; exit 1; }
done
exports="$("$nm" -D --defined-only "$module")"
grep -q ' GetPluginFactory$' <<<"$exports" || { echo "no GetPluginFactory export"; exit 1; }
echo "VST3 module: identity and category present"
