#!/usr/bin/env bash
# Runs the plug-in validators on the built plug-ins: pluginval (strictness 10, GUI tests on a
# virtual display, randomised order with fixed seeds) on the Linux VST3 and LV2, and Steinberg's
# validator (normal and extensive) on the Linux VST3 and, under Wine, on the Windows VST3.
# Builds the validators from their source releases first (quick when built).
#   tools/validate.sh [--deps DIR] [--linux-build DIR] [--windows-build DIR] [--tools-dir DIR]
#                     [--jobs N] [--no-windows]
# --deps: the source releases (default ../shared/third_party); --linux-build and --windows-build:
# the test builds holding the plug-ins (default build/test and build/windows/test); --tools-dir:
# where the validators are built (default build/validators). Exit status 0 only when every
# validator passed on every format; each failure names the validator, the format and the test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

deps=../shared/third_party linux_build=build/test windows_build=build/windows/test tools=build/validators
jobs="${TESSOCK_JOBS:-$(nproc)}" windows=1
while [ $# -gt 0 ]; do
  case "$1" in
    --deps) deps="$2"; shift 2 ;;
    --linux-build) linux_build="$2"; shift 2 ;;
    --windows-build) windows_build="$2"; shift 2 ;;
    --tools-dir) tools="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --no-windows) windows=0; shift ;;
    -h|--help) sed -n '2,11p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "validate: unknown argument $1" >&2; exit 2 ;;
  esac
done

# pluginval's seeds: each run shuffles the tests and drives its random values from one of them.
pluginval_seeds=(0x7e55 0x2b1d)

declare -A sha256=(
  [pluginval-1.0.3-6b028fd.tar.xz]=a828b6c4850f3f7533d832a4061baa4bd9f6b5e3308919489a6a376218f87ae0
  [vst3sdk-3.7.14.tar.xz]=85ff9397115d10d2359b7499e83653446beae072564e03a3af167f862e578e8d
)

bash tools/setup.sh tools/packages.txt tools/validate/packages.txt
if [ "$windows" = 1 ]; then
  source tools/windows/common.sh
  windows_install_packages
fi

mkdir -p "$tools"
tools="$(cd "$tools" && pwd)"
deps="$(cd "$deps" && pwd)"

# Unpacks a source release once (again when it or its patch changes); prints its folder.
unpack() {  # unpack ARCHIVE [PATCH]
  local archive="$deps/$1" patch="${2:-}" dir="$tools/src/${1%.tar.xz}" stamp
  [ -f "$archive" ] || { echo "validate: $archive is missing" >&2; exit 1; }
  stamp="${sha256[$1]} $( [ -z "$patch" ] || sha256sum < "$patch" )"
  if [ "$(cat "$dir.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "${sha256[$1]}  $archive" | sha256sum -c --quiet - >&2 || { echo "validate: $1 has the wrong sha256" >&2; exit 1; }
    rm -rf "$dir" && mkdir -p "$dir"
    tar -xJf "$archive" -C "$dir" --strip-components=1
    [ -z "$patch" ] || patch -s -d "$dir" -p1 < "$patch"
    echo "$stamp" > "$dir.stamp"
  fi
  echo "$dir"
}

# Configures once, then builds one target.
build() {  # build SOURCE BUILD TARGET CMAKE-ARGS...
  local src="$1" dir="$2" target="$3"; shift 3
  mkdir -p "$dir"
  if ! { [ -f "$dir/build.ninja" ] || cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"; } >"$dir/build.log" 2>&1 ||
     ! cmake --build "$dir" --target "$target" -j "$jobs" >>"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "validate: building $target in $dir failed (log: $dir/build.log)" >&2
    exit 1
  fi
}

echo "validate: building the validators in $tools"
build_start=$SECONDS
pluginval_src="$(unpack pluginval-1.0.3-6b028fd.tar.xz tools/validate/pluginval/identifiers-with-a-scheme.patch)"
sdk_src="$(unpack vst3sdk-3.7.14.tar.xz)"
build tools/validate/pluginval "$tools/pluginval" pluginval -DPLUGINVAL_SOURCE="$pluginval_src"
pluginval="$tools/pluginval/pluginval/pluginval_artefacts/Release/pluginval"
build "$sdk_src" "$tools/vst3sdk-linux" validator \
  -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
  -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON -DSMTG_RUN_VST_VALIDATOR=OFF
validator="$tools/vst3sdk-linux/bin/Release/validator"
if [ "$windows" = 1 ]; then
  build tools/validate/vst3sdk-windows "$tools/vst3sdk-windows" validator \
    -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DVST3SDK_SOURCE="$sdk_src"
  validator_exe="$tools/vst3sdk-windows/bin/validator.exe"
fi
echo "validate: validators ready ($((SECONDS - build_start)) s)"

linux_vst3="$linux_build/Tessock_artefacts/Release/VST3/Tessock.vst3"
linux_lv2="$linux_build/Tessock_artefacts/Release/LV2/Tessock.lv2"
windows_vst3="$windows_build/Tessock_artefacts/Release/VST3/Tessock.vst3"
# The plug-in's URI, as its bundle's manifest declares it (the first subject in it).
lv2_uri="$(sed -n 's/^<\(.*\)>$/\1/p' "$linux_lv2/manifest.ttl" 2>/dev/null | head -n 1)"
bundles=("$linux_vst3" "$linux_lv2")
[ "$windows" = 0 ] || bundles+=("$windows_vst3")
for bundle in "${bundles[@]}"; do
  [ -d "$bundle" ] || { echo "validate: $bundle is missing (build it first, or point --linux-build/--windows-build elsewhere)" >&2; exit 1; }
done

logs="$tools/logs"
rm -rf "$logs" && mkdir -p "$logs"
summary=() failures=()
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")

# A HOME of its own for each pluginval run, holding only what the run may find.
scratch_home() {  # scratch_home NAME [LV2 BUNDLE]
  local home="$tools/home/$1"
  rm -rf "$home" && mkdir -p "$home/.lv2"
  [ -z "${2:-}" ] || cp -r "$2" "$home/.lv2/"
  echo "$home"
}

# pluginval on one plug-in with one seed; the tests it runs are groups named by pluginval.
run_pluginval() {  # run_pluginval FORMAT SEED ID HOME [DISABLED TESTS FILE]
  local format="$1" seed="$2" id="$3" home="$4" disabled="${5:-}" log="$logs/pluginval-$1-$2.log" rc=0 start=$SECONDS
  local args=(--strictness-level 10 --randomise --random-seed "$seed" --timeout-ms 120000)
  [ -z "$disabled" ] || args+=(--disabled-tests "$disabled")
  env -u LV2_PATH HOME="$home" "${xvfb[@]}" "$pluginval" "${args[@]}" --validate "$id" >"$log" 2>&1 || rc=$?
  local counts
  counts="$(awk -v label="pluginval $format (seed $seed)" '
    /^Starting tests in: pluginval \/ / { sub(/^Starting tests in: pluginval \/ /, ""); sub(/\.\.\.$/, ""); test = $0; started++ }
    /^!!! / { print label ": " test ": " substr($0, 5) > "/dev/stderr" }
    /^FAILED!!/ { failed++ }
    END { print started + 0, failed + 0 }' "$log" 2>>"$logs/failures")"
  local started="${counts% *}" failed="${counts#* }"
  summary+=("pluginval $format (seed $seed): $((started - failed)) of $started tests passed ($((SECONDS - start)) s)")
  if [ "$rc" != 0 ] || [ "$failed" != 0 ] || [ "$started" = 0 ] || ! grep -q '^SUCCESS$' "$log"; then
    failures+=("pluginval $format (seed $seed): $failed failed, exit status $rc (log: $log)")
  fi
}

# Steinberg's validator, normal or extensive (-e), on one VST3; each test is "[Name]" and then
# "[Succeeded]" or "[Failed]".
run_validator() {  # run_validator LABEL LOG COMMAND...
  local label="$1" log="$2" rc=0 start=$SECONDS; shift 2
  "$@" >"$log" 2>&1 || rc=$?
  sed -i 's/\r$//' "$log"
  local counts
  counts="$(awk -v label="$label" '
    /^\[Succeeded\]$/ { passed++; next }
    /^\[Failed\]$/ { failed++; print label ": " test > "/dev/stderr"; next }
    /^\[.*\]$/ { test = substr($0, 2, length($0) - 2) }
    END { print passed + 0, failed + 0 }' "$log" 2>>"$logs/failures")"
  local passed="${counts% *}" failed="${counts#* }"
  summary+=("$label: $passed of $((passed + failed)) tests passed ($((SECONDS - start)) s)")
  if [ "$rc" != 0 ] || [ "$failed" != 0 ] || [ "$passed" = 0 ] || ! grep -q "^Result: $passed tests passed, 0 tests failed" "$log"; then
    failures+=("$label: $failed failed, exit status $rc (log: $log)")
  fi
}

echo "validate: pluginval, strictness 10, randomised, seeds ${pluginval_seeds[*]}"
# JUCE 7.0.5's LV2 host learns a parameter value that a state restores only from the plug-in's
# next processed block, and this test reads it at once: it fails for any LV2 of JUCE's.
echo "Plugin state restoration" > "$logs/lv2-disabled-tests"
for seed in "${pluginval_seeds[@]}"; do
  run_pluginval VST3 "$seed" "$(cd "$linux_vst3" && pwd)" "$(scratch_home "vst3-$seed")"
  run_pluginval LV2 "$seed" "$lv2_uri" "$(scratch_home "lv2-$seed" "$linux_lv2")" "$logs/lv2-disabled-tests"
done
summary+=("pluginval LV2: \"Plugin state restoration\" not run (JUCE 7.0.5's LV2 host reads a restored value only after the next block)")
linux_clap="$linux_build/Tessock_artefacts/Release/CLAP/Tessock.clap"
if ! grep -rqi 'clap' "$pluginval_src/Source"; then
  summary+=("pluginval CLAP: skipped (pluginval 1.0.3 hosts no CLAP: JUCE 7.0.5 has no CLAP hosting)")
elif [ ! -d "$linux_clap" ]; then
  summary+=("pluginval CLAP: skipped (no CLAP in $linux_build)")
else
  for seed in "${pluginval_seeds[@]}"; do
    run_pluginval CLAP "$seed" "$(cd "$linux_clap" && pwd)" "$(scratch_home "clap-$seed")"
  done
fi

echo "validate: Steinberg's validator, normal and extensive"
run_validator "validator, Linux VST3" "$logs/validator-linux.log" "$validator" "$(cd "$linux_vst3" && pwd)"
run_validator "validator -e, Linux VST3" "$logs/validator-linux-e.log" "$validator" -e "$(cd "$linux_vst3" && pwd)"
if [ "$windows" = 1 ]; then
  windows_wine_prefix "$tools"
  exe="$(winepath -w "$validator_exe")" plugin="$(winepath -w "$(cd "$windows_vst3" && pwd)")"
  run_validator "validator, Windows VST3 (Wine)" "$logs/validator-windows.log" env DISPLAY= wine "$exe" "$plugin"
  run_validator "validator -e, Windows VST3 (Wine)" "$logs/validator-windows-e.log" env DISPLAY= wine "$exe" -e "$plugin"
  wineserver -k 2>/dev/null || true
fi

echo "validate: results"
printf '  %s\n' "${summary[@]}"
if [ ${#failures[@]} -gt 0 ]; then
  echo "validate: FAILED"
  [ ! -s "$logs/failures" ] || sed 's/^/  /' "$logs/failures"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "validate: all passed"
