#!/bin/bash
# A real automation client: a JScript under cscript creates the control and reads its type information.
set -u
ocx=$(winepath -w "$1")
wine regsvr32 /s "$ocx" || { echo "FAIL - regsvr32"; exit 1; }
# cscript exits 0 on an uncaught script error: the script reports through its exit code and its last line.
out=$(wine cscript //nologo "$(winepath -w "$2")" 2>&1 | tr -d '\r')
rc=${PIPESTATUS[0]}
printf '%s\n' "$out"
printf '%s\n' "$out" | tail -n 1 | grep -qE '^[0-9]+ passed, 0 failed$' && [ "$rc" -eq 0 ]
