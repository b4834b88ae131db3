#!/usr/bin/env bash
# CPU cost of Tessock beside Debian's peer compressors: each plug-in set to compress a drum bus,
# run through our lilv host on the same drum loop in one session, timed inside the plug-in's
# run() calls. Installs the peers itself; writes out/peers/peers.md.
#
#   bash tools/compare-peers.sh [--repeat N] [--rounds N]
#     --repeat N   passes over the 10.6 s loop per measurement (default 20)
#     --rounds N   measurements per plug-in, interleaved; the fastest counts (default 3)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

repeat=20
rounds=3
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "compare-peers: unknown option '$1'" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh
peers=(x42-plugins lsp-plugins-lv2 calf-plugins ardour-lv2-plugins)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSOCK_TESTS=OFF -DTESSOCK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${TESSOCK_JOBS:-$(nproc)}" --target Tessock_LV2 tessock-lv2host tessock-demo-loop >/dev/null

out=out/peers
mkdir -p "$out"
"$build/tools/demo/tessock-demo-loop" "$out/drums.wav"
host="$build/tools/lv2host/tessock-lv2host"
bundle="$build/Tessock_artefacts/Release/LV2/Tessock.lv2"

# name | how to load | settings: about -24 dB threshold, 4:1, 10 ms attack, 100 ms release where
# the plug-in has those controls.
rows=(
  "Tessock (squeeze 70)|--bundle $bundle|squeeze=70"
  "x42 darc|--plugin http://gareus.org/oss/lv2/darc#stereo|threshold=-30 Ratio=0.5 attack=0.01 release=0.1"
  "LSP Compressor Stereo|--plugin http://lsp-plug.in/plugins/lv2/compressor_stereo|al=0.063 cr=4 at=10 rt=100"
  "Calf Compressor|--plugin http://calf.sourceforge.net/plugins/Compressor|threshold=0.063 ratio=4 attack=10 release=100"
  "Ardour a-comp (stereo)|--plugin urn:ardour:a-comp#stereo|thr=-24 rat=4 att=10 rel=100"
)

declare -A best
for ((round = 1; round <= rounds; ++round)); do
  for row in "${rows[@]}"; do
    IFS='|' read -r name load settings <<<"$row"
    args=()
    for s in $settings; do args+=(--set "$s"); done
    # shellcheck disable=SC2086
    seconds=$("$host" $load "${args[@]}" --block 512 --repeat "$repeat" --time "$out/drums.wav" \
                | awk '$1 == "run_seconds" { print $2 }')
    if [ -z "${best[$name]:-}" ] || awk -v a="$seconds" -v b="${best[$name]}" 'BEGIN { exit !(a < b) }'; then
      best[$name]=$seconds
    fi
  done
done

audio=$(awk -v r="$repeat" 'BEGIN { print r * 467460 / 44100 }')
tessock="${best[Tessock (squeeze 70)]}"
{
  echo "Stereo 44.1 kHz drum loop, blocks of 512, $repeat passes ($audio s of audio), fastest of $rounds rounds."
  echo
  echo "| plug-in | settings | CPU ms per s of audio | realtime factor | cost relative to Tessock |"
  echo "|---|---|---:|---:|---:|"
  for row in "${rows[@]}"; do
    IFS='|' read -r name load settings <<<"$row"
    s="${best[$name]}"
    awk -v n="$name" -v set="$settings" -v s="$s" -v a="$audio" -v t="$tessock" \
      'BEGIN { printf "| %s | %s | %.3f | %.0fx | %.2f |\n", n, set, 1000 * s / a, a / s, s / t }'
  done
} | tee "$out/peers.md"
