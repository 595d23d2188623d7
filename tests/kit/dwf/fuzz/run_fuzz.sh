#!/bin/bash
# Builds the DWF import libFuzzer target (packages, W2D and W3D streams) with clang and runs it for a
# bounded time (default 60 s) with the shared corpus' DWF files as seeds. Exit status is non-zero when
# the fuzzer finds a crash.
# usage: tests/kit/dwf/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build/fuzz-dwf}"
corpus="$root/../shared/corpus/dwf"
if ! command -v clang++ >/dev/null; then echo "run_fuzz: clang++ not found, skipped"; exit 0; fi
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON \
  -DQUILLON_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target odkit_dwf >/dev/null
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" \
  "$here/DwfFuzz.cpp" "$build/kit/libodkit_dwf.a" "$build/kit/libodkit.a" -l:libz.a -o "$build/dwf_fuzz"
work="$(mktemp -d)"
streams="$(mktemp -d)"
trap 'rm -rf "$work" "$streams"' EXIT
seeds=()
if [ -d "$corpus" ]; then
  seeds+=("$corpus")
  # The graphics streams of the packages on their own: the stream readers are reached without the
  # package around them, and small inputs mutate faster.
  if command -v python3 >/dev/null; then
    python3 - "$corpus" "$streams" <<'PY'
import os, sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
for f in sorted(os.listdir(src)):
    try:
        z = zipfile.ZipFile(os.path.join(src, f))
    except Exception:
        continue
    for i, e in enumerate(z.infolist()):
        if e.filename.lower().endswith(('.w2d', '.w3d')) and e.file_size <= 600000:
            open(os.path.join(dst, '%s-%d' % (f, i)), 'wb').write(z.read(e))
PY
    seeds+=("$streams")
  fi
fi
"$build/dwf_fuzz" -max_total_time="$seconds" -max_len=2000000 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>&1 | tail -5
