#!/bin/bash
# A script prints through the registered control on a PostScript printer that writes its jobs to a file: each job
# is one page holding the drawing as vector operators, its texts as glyphs, and no page-sized picture.
set -u
. "$(dirname "$0")/lib.sh"
ocx=$(winepath -w "$1")
installer=$2
script=$(winepath -w "$3")
drawing=$(winepath -w "$4")
out=$(dirname "$1")/tests/control/print_script.ps
printer="Quillon Script PostScript"

wine regsvr32 /s "$ocx" || { echo "FAIL - regsvr32"; exit 1; }
rm -f "$out" "$out.first"
wine "$installer" "$printer" "$out" || { echo "FAIL - install the printer"; exit 1; }
result=$(wine cscript //nologo "$script" "$drawing" "$(winepath -w "$out")" 2>&1 | tr -d '\r')
printf '%s\n' "$result"

# The glyph names a job shows, one letter each, in order.
glyphs() { grep -E '^/[A-Za-z] glyphshow$' "$1" | cut -c2 | tr -d '\n'; }

check "Print reports success" grep -qx "Print printed" <<<"$result"
check "PrintA reports success" grep -qx "PrintA printed" <<<"$result"
for job in "$out.first" "$out"; do
  name=$(basename "$job")
  check "$name: one page" test "$(grep -c '^%%Page:' "$job")" -eq 1
  check "$name: the lines and fills as paths" test "$(grep -c ' lineto$' "$job")" -gt 100
  check "$name: lines stroked" grep -q '^stroke$' "$job"
  check "$name: walls filled" grep -q '^eofill$' "$job"
  check "$name: the room names as glyphs" grep -q 'Office' <<<"$(glyphs "$job")"
  check "$name: no page-sized picture" test "$(grep -cE '(^| )(image|colorimage)$' "$job")" -eq 0
done
wine "$installer" --remove "$printer" >/dev/null 2>&1
rm -f "$out" "$out.first"
finish
