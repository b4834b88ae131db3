#!/usr/bin/env bash
# Renders the maker's badge at 1x, 2x and 3x from its vector source (rsvg-convert from librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for scale in 1 2 3; do
  size=$((44 * scale))
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$here/../logo@${scale}x.png" "$here/logo.svg"
done
echo "logo: wrote logo@1x.png, logo@2x.png, logo@3x.png"
