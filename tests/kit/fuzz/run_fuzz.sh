#!/bin/bash
# Builds the DXF reader's libFuzzer target with clang and runs it for a bounded time (default 60 s)
# with the shared corpus' DXF files as seeds. Exit status is non-zero when the fuzzer finds a crash.
# usage: tests/kit/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build/fuzz}"
corpus="$root/../shared/corpus/dxf"
if ! command -v clang++ >/dev/null; then echo "run_fuzz: clang++ not found, skipped"; exit 0; fi
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON \
  -DQUILLON_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target dxf_fuzz >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seeds=()
[ -d "$corpus" ] && seeds+=("$corpus/libredwg" "$corpus/ezdxf/integration_tests/data" "$corpus/ezdxf/examples_dxf")
"$build/tests/kit/dxf_fuzz" -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>&1 | tail -5
