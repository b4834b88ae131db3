#!/usr/bin/env bash
# The main job: sets the machine up, builds a release, installs the VST3 and LV2 bundles (and the
# CLAP, when the third-party source releases are there: tools/third-party-dir.sh) where hosts
# look, and renders a demo drum loop through Tessock at a few squeeze settings into out/.
#
#   bash tools/run.sh [--prefix DIR] [--package]
#     --prefix DIR   install system-wide into DIR/lib/vst3, DIR/lib/lv2 and DIR/lib/clap (e.g. /usr)
#                    instead of ~/.vst3, ~/.lv2 and ~/.clap
#     --package      also build the Debian package (build/release/tessock_*.deb)
# TESSOCK_JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

prefix=""
package=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { echo "run: --prefix needs a folder" >&2; exit 2; }; prefix="$2"; shift 2 ;;
    --package) package=1; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "run: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh

build=build/release
jobs="${TESSOCK_JOBS:-$(nproc)}"
third_party="$(bash tools/third-party-dir.sh)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSOCK_TESTS=OFF -DTESSOCK_BENCHMARKS=OFF \
  -DTESSOCK_THIRD_PARTY_DIR="$third_party" >/dev/null
targets=(Tessock_VST3 Tessock_LV2 Tessock_Standalone tessock-render tessock-demo-loop)
[ -z "$third_party" ] || targets+=(Tessock_CLAP)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

artefacts="$build/Tessock_artefacts/Release"
if [ -n "$prefix" ]; then
  vst3_dir="$prefix/lib/vst3"; lv2_dir="$prefix/lib/lv2"; clap_dir="$prefix/lib/clap"
else
  vst3_dir="$HOME/.vst3"; lv2_dir="$HOME/.lv2"; clap_dir="$HOME/.clap"
fi
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/Tessock.vst3" "$lv2_dir/Tessock.lv2"
cp -R "$artefacts/VST3/Tessock.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Tessock.lv2" "$lv2_dir/"
echo "run: installed $vst3_dir/Tessock.vst3 and $lv2_dir/Tessock.lv2"
if [ -n "$third_party" ]; then
  mkdir -p "$clap_dir"
  install -m 755 -s "$artefacts/CLAP/Tessock.clap" "$clap_dir/Tessock.clap"
  echo "run: installed $clap_dir/Tessock.clap"
fi
echo "run: the Standalone is $artefacts/Standalone/Tessock"

if [ "$package" -eq 1 ]; then
  (cd "$build" && cpack -G DEB >/dev/null)
  echo "run: package $(ls "$build"/tessock_*.deb)"
fi

# The demo: a few bars from Debian's Hydrogen drum kit, rendered at four settings. Float WAV keeps
# the peaks that a hot squeeze pushes above full scale.
out=out
mkdir -p "$out"
render="$build/tools/render/tessock-render"
"$build/tools/demo/tessock-demo-loop" "$out/demo-loop.wav"
rows=()
for squeeze in 0 40 70 100; do
  json=$("$render" --quiet --json --float --squeeze "$squeeze" --plot "$out/demo-squeeze-$squeeze.png" \
           "$out/demo-loop.wav" "$out/demo-squeeze-$squeeze.wav")
  rows+=("$json")
done

printf '%s\n' "${rows[@]}" | python3 -c '
import json, sys
rows = [json.loads(line) for line in sys.stdin.read().replace("}\n{", "}\x00{").split("\x00")]
fmt = lambda v: "-inf" if v is None else "%.1f" % v
lines = ["| squeeze | input LUFS | output LUFS | change LU | largest gain reduction dB | output true peak dBTP |",
         "|---:|---:|---:|---:|---:|---:|"]
for r in rows:
    change = None if r["inputLufs"] is None or r["outputLufs"] is None else r["outputLufs"] - r["inputLufs"]
    lines.append("| %s | %s | %s | %s | %s | %s |" % (fmt(r["squeeze"]), fmt(r["inputLufs"]), fmt(r["outputLufs"]),
                 ("%+.1f" % change) if change is not None else "n/a", fmt(r["largestReductionDb"]), fmt(r["outputTruePeakDb"])))
print("\n".join(lines))
' | tee "$out/loudness.md"
echo "run: demo renders, plots and loudness table in $out/"
