#!/usr/bin/env bash
# Prints the folder of third-party source releases the build takes the CLAP from:
# TESSOCK_THIRD_PARTY_DIR when set, else ../shared/third_party beside the project when it is
# there; nothing when there is neither (the build then leaves the CLAP out).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
dir="${TESSOCK_THIRD_PARTY_DIR:-}"
if [ -z "$dir" ] && [ -d ../shared/third_party ]; then
  dir=../shared/third_party
fi
if [ -n "$dir" ]; then
  (cd "$dir" && pwd)
fi
