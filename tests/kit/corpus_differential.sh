#!/bin/bash
# Reads and draws every corpus drawing and compares the objects (drawinfo --objects) and the picture
# (render, 400x300) with a baseline kept in the build tree. Without a baseline the run writes one: make
# it with the code before a change (or with --baseline-from REV, which builds REV's tools apart), then
# the test compares every later build against it. A change that means to alter pictures or objects raises the
# number in corpus_differential.version: a baseline of another number is written again from the build at hand.
#   corpus_differential.sh TOOLS_DIR WORK_DIR CORPUS_DIR [--baseline-from REV SOURCE_DIR]
set -uo pipefail
tools=$1 work=$2 corpus=$3
if [ ! -d "$corpus" ]; then
  echo "corpus_differential: no corpus at $corpus, skipped"
  exit 0
fi

# Pictures may differ by this many pixels in a thousand (curves tessellated for another zoom move a few).
allowed_per_mille=${ALLOWED_PER_MILLE:-4}

snapshot() {  # TOOLS OUT
  local bin=$1 out=$2
  rm -rf "$out" && mkdir -p "$out"
  (cd "$corpus" && find . -type f \( -iname '*.dwg' -o -iname '*.dxf' -o -iname '*.dxfb' -o -iname '*.dwf' \) | sort) |
    while read -r f; do
      local key=${f#./}
      key=${key//\//__}
      timeout 60 "$bin/drawinfo" --objects "$corpus/$f" 2>/dev/null | tail -n +2 >"$out/$key.objects"
      echo "exit ${PIPESTATUS[0]}" >>"$out/$key.objects"
      timeout 60 "$bin/render" "$corpus/$f" "$out/$key.ppm" --size 400x300 >/dev/null 2>&1 || echo "no picture" >"$out/$key.ppm"
    done
}

if [ "${4:-}" = "--baseline-from" ]; then
  rev=$5 src=$6
  tree="$work/baseline-tree"
  rm -rf "$tree" && mkdir -p "$tree/src"
  git -C "$src" archive "$rev" | tar -x -C "$tree/src" || exit 1
  # The baseline's drawinfo may lack the object dump: take today's tool source over the old kit.
  cp "$src/tools/drawinfo/main.cpp" "$tree/src/tools/drawinfo/main.cpp"
  cmake -S "$tree/src" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  cmake --build "$tree/build" --target drawinfo render -j"${JOBS:-4}" >/dev/null || exit 1
  snapshot "$tree/build/tools" "$work/baseline"
  cat "$(dirname "$0")/corpus_differential.version" >"$work/baseline/VERSION"
  echo "corpus_differential: baseline of $rev written to $work/baseline"
  exit 0
fi

version=$(cat "$(dirname "$0")/corpus_differential.version")
if [ ! -d "$work/baseline" ] || [ "$(cat "$work/baseline/VERSION" 2>/dev/null)" != "$version" ]; then
  snapshot "$tools" "$work/baseline"
  echo "$version" >"$work/baseline/VERSION"
  echo "corpus_differential: no baseline of version $version yet; this build's results are the baseline now"
  exit 0
fi

snapshot "$tools" "$work/now"
status=0 compared=0
for b in "$work/baseline"/*.objects; do
  key=$(basename "$b" .objects)
  n="$work/now/$key.objects"
  compared=$((compared + 1))
  if ! cmp -s "$b" "$n"; then
    echo "objects differ: $key"
    diff "$b" "$n" | head -10
    status=1
  fi
  bp="$work/baseline/$key.ppm" np="$work/now/$key.ppm"
  if cmp -s "$bp" "$np"; then continue; fi
  if ! head -c 2 "$bp" | grep -q P6 || ! head -c 2 "$np" | grep -q P6; then
    echo "picture differs: $key (one of them was not drawn)"
    status=1
    continue
  fi
  differing=$(compare -metric AE "$bp" "$np" null: 2>&1 >/dev/null | cut -d' ' -f1)
  if [ "${differing%.*}" -gt $((400 * 300 * allowed_per_mille / 1000)) ] 2>/dev/null; then
    echo "picture differs: $key ($differing pixels)"
    status=1
  fi
done
echo "corpus_differential: $compared drawings compared with the baseline"
exit $status
