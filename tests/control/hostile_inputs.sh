#!/bin/bash
# Hostile input through the control in a real container (tools/host): drawings whose blocks recurse or explode, a
# huge MTEXT, and http servers that never end, drip, redirect for ever or send too much. Each open must end within
# its time limit with the container alive, a clear error or a drawing, no temporary file left behind and nothing
# written into the system's download cache.
set -u
ocx=$(winepath -w "$1")
host=$2
source_dir=$3
wine regsvr32 /s "$ocx" || { echo "FAIL - regsvr32"; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wine reg delete 'HKCU\Software\Halvern\QUILLON' /v MaxDownloadMB /f >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$source_dir/tests/support/make_hostile_drawings.py" "$work/drawings" || { echo "FAIL - no drawings"; exit 1; }
python3 "$source_dir/tests/support/hostile_server.py" "$work/drawings" "$work/port" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "FAIL - the server did not start"; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"
# A small size limit, so that a download larger than it is quick.
wine reg add 'HKCU\Software\Halvern\QUILLON' /v MaxDownloadMB /t REG_DWORD /d 1 /f >/dev/null 2>&1

local_file() { winepath -w "$work/drawings/$1"; }

passed=0 failed=0
# name | what to open | cancel after ms (0: none) | a pattern of what GetLastError starts with ("(none)": opened)
check() {
  local name=$1 target=$2 cancel=$3 expected=$4 out rc
  # The host's own status (124: the time limit ran out), not the filter's.
  out=$(timeout 90 wine "$host" --open "$target" --cancel-after "$cancel" 2>/dev/null | tr -d '\r'
        exit "${PIPESTATUS[0]}")
  rc=$?
  local error alive left cached
  error=$(printf '%s\n' "$out" | sed -n 's/^error: //p')
  alive=$(printf '%s\n' "$out" | sed -n 's/^alive: //p')
  left=$(printf '%s\n' "$out" | sed -n 's/^left: //p')
  cached=$(printf '%s\n' "$out" | sed -n 's/^cached: //p')
  if [ "$rc" -eq 0 ] && [ "$alive" = yes ] && [ "$left" = none ] && [ "$cached" = none ] &&
     [[ $error == $expected* ]]; then
    passed=$((passed + 1)); echo "ok - $name"
  else
    failed=$((failed + 1)); echo "FAIL - $name: rc $rc, error '$error', alive '$alive', left '$left', cached '$cached'"
  fi
}

check "a block inserting itself" "$(local_file self.dxf)" 0 "(none)"
check "two blocks inserting each other" "$(local_file mutual.dxf)" 0 "(none)"
check "model space inserted into itself" "$(local_file model.dxf)" 0 "(none)"
check "ten levels of ten references" "$(local_file fanout.dxf)" 0 "the drawing is shown in part"
check "an array of arrays" "$(local_file minsert.dxf)" 0 "the drawing is shown in part"
check "attributes on every reference of the fan-out" "$(local_file attributes.dxf)" 0 "the drawing is shown in part"
check "an MTEXT with a huge font name and 100,000 paragraphs" "$(local_file mtext.dxf)" 0 "(none)"
check "a DWF drawing 1.2 million lines from 21 KB" "$(local_file lines.dwf)" 0 "Open file (*) failed: out of memory"
check "the fan-out over http" "$url/fanout.dxf" 0 "the drawing is shown in part"
check "an endless body" "$url/endless" 0 "download file failed. the file is larger than the download limit"
check "an endless DWF body" "$url/endless.dwf" 0 "download file failed. the file is larger than the download limit"
check "a download larger than the limit" "$url/big" 0 "download file failed. the file is larger than the download limit"
check "a slow drip, cancelled" "$url/slow" 1500 "download file failed. the download was cancelled"
check "a length the body never reaches" "$url/lying" 0 "download file failed. the transfer failed"
check "a redirection to itself" "$url/loop" 0 "download file failed. more than 10 redirections"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
