#!/usr/bin/env bash
# Fuzzes the processor's state restore with libFuzzer (clang, ASan + UBSan) for a given time.
# Usage: bash tools/fuzz.sh [seconds, default 600] [extra libFuzzer options...]
# Builds in build/fuzz (its own clang configuration); the corpus lives in build/fuzz/corpus.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-600}"
shift || true
bash tools/setup.sh

build=build/fuzz
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSOCK_FUZZ=ON -DTESSOCK_TESTS=OFF -DTESSOCK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target tessock_fuzz_state -j "${TESSOCK_JOBS:-8}"

# Seeds: a few well-formed states in JUCE's binary wrapping.
corpus="$build/corpus"
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import struct, sys, os
states = [
    '<STATE noiseSeed="12345"><PARAM id="squeeze" value="40.0"/></STATE>',
    '<STATE noiseSeed="18446744073709551615" partLevelDb="-18.5" partSeconds="4.25" partMatchDb="1.5">'
    '<PARAM id="squeeze" value="100.0"/></STATE>',
    '<STATE noiseSeed="9223372036854775808"><PARAM id="squeeze" value="0"/><PARAM id="sc" value="1"/></STATE>',
    '<STATE partSeconds="1e300" partLevelDb="nan"><PARAM id="squeeze" value="nan"/></STATE>',
    '<STATE noiseSeed="7"><PARAM id="squeeze" value="10"/><PARAM id="squeeze" value="90"/></STATE>',
]
for i, text in enumerate(states):
    body = text.encode() + b'\0'
    with open(os.path.join(sys.argv[1], 'seed%d' % i), 'wb') as f:
        f.write(struct.pack('<II', 0x21324356, len(body)) + body)
PY

log="$build/fuzz.log"
echo "fuzz: running for ${seconds}s, log in $log"
set +e
ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
  "$build/tools/fuzz-state/tessock_fuzz_state" "$corpus" \
  -dict=tools/fuzz-state/dictionary.txt -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$build/" -max_total_time="$seconds" -print_final_stats=1 "$@" >"$log" 2>&1
status=$?
set -e
grep -E '^#[0-9]+' "$log" | tail -1 || true
grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
if [ $status -ne 0 ]; then
  echo "fuzz: FAILED (status $status); see $log"
  tail -40 "$log"
  exit $status
fi
echo "fuzz: no findings"
