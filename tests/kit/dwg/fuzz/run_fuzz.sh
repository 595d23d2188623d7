#!/bin/bash
# Builds the DWG reader's libFuzzer target with clang and runs it for a bounded time (default 60 s)
# with the shared corpus' DWG files as seeds. Exit status is non-zero when the fuzzer finds a crash.
# usage: tests/kit/dwg/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build/fuzz-dwg}"
corpus="$root/../shared/corpus/dwg"
if ! command -v clang++ >/dev/null; then echo "run_fuzz: clang++ not found, skipped"; exit 0; fi
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON \
  -DQUILLON_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target odkit_dwg odkit_gs >/dev/null
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" \
  "$here/DwgReaderFuzz.cpp" "$build/kit/libodkit_dwg.a" "$build/kit/libodkit_gs.a" "$build/kit/libodkit.a" \
  -o "$build/dwg_fuzz"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seeds=()
if [ -d "$corpus" ]; then
  seeds+=("$corpus")
  for d in "$corpus"/*/; do seeds+=("$d"); done
fi
"$build/dwg_fuzz" -max_total_time="$seconds" -max_len=4000000 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>&1 | tail -5
