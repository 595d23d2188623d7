# Helpers for the Wine tests of the control: registry queries and a pass/fail tally.
passed=0
failed=0

check() { # name, then a command that succeeds when the check holds
  local name=$1; shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1)); echo "ok - $name"
  else
    failed=$((failed + 1)); echo "FAIL - $name"
  fi
}

# reg_value KEY VALUE: prints the data of a registry value ("" for the default value).
reg_value() {
  local out
  if [ -z "$2" ]; then out=$(wine reg query "$1" /ve 2>/dev/null) || return 1
  else out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1; fi
  printf '%s\n' "$out" | tr -d '\r' | awk -F'    ' 'NF >= 4 && $2 != "" { print $4; found=1 } END { exit !found }'
}

value_is() { [ "$(reg_value "$1" "$2")" = "$3" ]; }
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
key_absent() { ! key_exists "$1"; }

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
