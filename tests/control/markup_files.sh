#!/bin/bash
# Markup files from a script under cscript, one of them served over http on 127.0.0.1 by a small server here.
# Arguments: the module, the script, the drawing, the markup file.
set -u
ocx=$(winepath -w "$1")
scratch=$(mktemp -d)
cp "$4" "$scratch/served.mrk"
port_file="$scratch/port"
python3 - "$scratch" "$port_file" <<'PY' &
import http.server, os, socketserver, sys
os.chdir(sys.argv[1])
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
with socketserver.TCPServer(("127.0.0.1", 0), Quiet) as server:
    with open(sys.argv[2] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(sys.argv[2] + ".tmp", sys.argv[2])
    server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$scratch"' EXIT
for i in $(seq 1 100); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file" 2>/dev/null) || { echo "FAIL - no http server"; exit 1; }

wine regsvr32 /s "$ocx" || { echo "FAIL - regsvr32"; exit 1; }
# cscript exits 0 on an uncaught script error: the script reports through its exit code and its last line.
out=$(wine cscript //nologo "$(winepath -w "$2")" "$(winepath -w "$3")" "$(winepath -w "$4")" \
  "$(winepath -w "$scratch")" "http://127.0.0.1:$port/served.mrk" 2>&1 | tr -d '\r')
rc=${PIPESTATUS[0]}
printf '%s\n' "$out"
printf '%s\n' "$out" | tail -n 1 | grep -qE '^[0-9]+ passed, 0 failed$' && [ "$rc" -eq 0 ]
