#!/usr/bin/env bash
# Exports every picture of art/ at @1x, @2x and @3x (needs rsvg-convert, python3-pil, python3-numpy, optipng).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
exec /usr/bin/python3 tools/art/export.py "$@"
