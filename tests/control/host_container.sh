#!/bin/bash
# The control in a real container: ATL's host window, driven by tools/host --check.
set -u
ocx=$(winepath -w "$1")
wine regsvr32 /s "$ocx" || { echo "FAIL - regsvr32"; exit 1; }
wine "$2" --check "$(winepath -w "$3")"
