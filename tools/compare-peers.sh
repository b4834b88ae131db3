#!/usr/bin/env bash
# CPU cost of Tessock beside Debian's peer compressors: each plug-in set to compress a drum bus at
# about -36 dB, run through our lilv host on real drums (the demo groove from Debian's Hydrogen
# kit, stereo 44.1 kHz) on one core, timed inside the plug-in's run() calls. Every round runs each
# plug-in and block size once, one after another, so a change in the machine's load touches them
# all alike; the fastest round counts. Installs the peers itself; writes out/peers/peers.md.
#
#   bash tools/compare-peers.sh [--repeat N] [--rounds N] [--core N]
#     --repeat N   passes over the 10.6 s groove per measurement (default 20)
#     --rounds N   alternating measurements of every row; the fastest counts (default 3)
#     --core N     the processor core to run on (default: the last one)
# TESSOCK_BUILD_DIR picks the build folder (default build/release; one already configured keeps
# its options); TESSOCK_JOBS the parallelism.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

repeat=20
rounds=3
core=$(( $(nproc) - 1 ))
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "compare-peers: unknown option '$1'" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh
peers=(x42-plugins calf-plugins zam-plugins lsp-plugins-lv2)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build="${TESSOCK_BUILD_DIR:-build/release}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSOCK_TESTS=OFF -DTESSOCK_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -j "${TESSOCK_JOBS:-$(nproc)}" --target Tessock_LV2 tessock-lv2host tessock-demo-loop >/dev/null

out=out/peers
mkdir -p "$out"
"$build/tools/demo/tessock-demo-loop" "$out/drums.wav"
host="$build/tools/lv2host/tessock-lv2host"
bundle="$build/Tessock_artefacts/Release/LV2/Tessock.lv2"
frames=$(soxi -s "$out/drums.wav")
rate=$(soxi -r "$out/drums.wav")

# name | how to load | settings: threshold about -36 dB (Tessock's at full squeeze), 4:1, 10 ms
# attack, 100 ms release where the plug-in has those controls.
rows=(
  "Tessock, squeeze 0|--bundle $bundle|squeeze=0"
  "Tessock, squeeze 50|--bundle $bundle|squeeze=50"
  "Tessock, squeeze 100|--bundle $bundle|squeeze=100"
  "x42 darc|--plugin http://gareus.org/oss/lv2/darc#stereo|threshold=-36 Ratio=0.5 attack=0.01 release=0.1"
  "Calf Compressor|--plugin http://calf.sourceforge.net/plugins/Compressor|threshold=0.015849 ratio=4 attack=10 release=100"
  "ZamCompX2|--plugin urn:zamaudio:ZamCompX2|thr=-36 rat=4 att=10 rel=100"
  "LSP Compressor Stereo|--plugin http://lsp-plug.in/plugins/lv2/compressor_stereo|al=0.015849 cr=4 at=10 rt=100"
)
reference="x42 darc"
blocks=(64 512 1024)

declare -A best
for ((round = 1; round <= rounds; ++round)); do
  for block in "${blocks[@]}"; do
    for row in "${rows[@]}"; do
      IFS='|' read -r name load settings <<<"$row"
      args=()
      for s in $settings; do args+=(--set "$s"); done
      # shellcheck disable=SC2086
      seconds=$(taskset -c "$core" "$host" $load "${args[@]}" --block "$block" --repeat "$repeat" --time "$out/drums.wav" \
                  | awk '$1 == "run_seconds" { print $2 }')
      if [ -z "$seconds" ]; then
        echo "compare-peers: $name gave no timing" >&2
        exit 1
      fi
      key="$name|$block"
      if [ -z "${best[$key]:-}" ] || awk -v a="$seconds" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
        best[$key]=$seconds
      fi
    done
  done
done

audio=$(awk -v r="$repeat" -v f="$frames" -v s="$rate" 'BEGIN { print r * f / s }')
{
  echo "CPU milliseconds per second of audio: stereo $rate Hz drums, $repeat passes ($audio s of audio) per"
  echo "measurement on core $core, fastest of $rounds alternating rounds; \"x darc\" is the cost relative to $reference."
  echo
  header="| plug-in | settings |"; rule="|---|---|"
  for block in "${blocks[@]}"; do header+=" block $block |"; rule+="---:|"; done
  for block in "${blocks[@]}"; do header+=" x darc, $block |"; rule+="---:|"; done
  echo "$header"
  echo "$rule"
  for row in "${rows[@]}"; do
    IFS='|' read -r name load settings <<<"$row"
    line="| $name | $settings |"
    for block in "${blocks[@]}"; do
      line+=$(awk -v s="${best[$name|$block]}" -v a="$audio" 'BEGIN { printf " %.3f |", 1000 * s / a }')
    done
    for block in "${blocks[@]}"; do
      line+=$(awk -v s="${best[$name|$block]}" -v d="${best[$reference|$block]}" 'BEGIN { printf " %.2f |", s / d }')
    done
    echo "$line"
  done
} | tee "$out/peers.md"
