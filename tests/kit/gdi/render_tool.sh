#!/bin/bash
# The render tool under Wine: a drawing becomes a PNG through the GDI device; a file it cannot read exits 1.
set -u
render=$1 drawing=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
passed=0 failed=0
check() { if "${@:2}" >/dev/null 2>&1; then passed=$((passed + 1)); echo "ok - $1"; else failed=$((failed + 1)); echo "FAIL - $1"; fi; }
png_ok() { wine "$render" "$(winepath -w "$drawing")" "$(winepath -w "$out/plan.png")" --size 320x240 &&
  [ "$(head -c 8 "$out/plan.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }
bad_exits_1() { printf 'not a drawing' >"$out/bad.dxf"; wine "$render" "$(winepath -w "$out/bad.dxf")" \
  "$(winepath -w "$out/bad.png")"; [ $? -eq 1 ] && [ ! -e "$out/bad.png" ]; }
check "a drawing is rendered to a PNG" png_ok
check "a file that is no drawing exits 1 and writes nothing" bad_exits_1
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
