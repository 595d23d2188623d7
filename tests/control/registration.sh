#!/bin/bash
# Registration round trip: regsvr32 writes the control's keys, regsvr32 /u removes them.
set -u
. "$(dirname "$0")/lib.sh"
ocx=$(winepath -w "$1")

CTRL='HKCR\CLSID\{AF250A04-6E2C-4A54-A17C-847395855092}'
PAGE='HKCR\CLSID\{3667699E-499B-4F52-B002-D1FBD745022E}'
LIB='HKCR\TypeLib\{CA42548B-BD71-4098-B3BC-129D3E14F8AB}'
SCRIPTING='{7DD95801-9882-11CF-9FA9-00AA006C42C4}'
INITIALIZING='{7DD95802-9882-11CF-9FA9-00AA006C42C4}'

wine regsvr32 /u /s "$ocx" >/dev/null 2>&1
check "regsvr32 registers the module" wine regsvr32 /s "$ocx"

check "control class type name" value_is "$CTRL" "" "Quillon Control"
check "control in-process server is the module" value_is "$CTRL\\InprocServer32" "" "$ocx"
check "control is apartment-threaded" value_is "$CTRL\\InprocServer32" ThreadingModel Apartment
check "control ProgID" value_is "$CTRL\\ProgID" "" "QUILLON.QuillonCtrl.1"
check "control misc status 0x20191" value_is "$CTRL\\MiscStatus\\1" "" "131473"
check "control type library" value_is "$CTRL\\TypeLib" "" "{CA42548B-BD71-4098-B3BC-129D3E14F8AB}"
check "control version" value_is "$CTRL\\Version" "" "1.0"
check "control is marked as a control" key_exists "$CTRL\\Control"
check "control toolbox bitmap" key_exists "$CTRL\\ToolboxBitmap32"
check "ProgID names the class" value_is 'HKCR\QUILLON.QuillonCtrl.1\CLSID' "" "{AF250A04-6E2C-4A54-A17C-847395855092}"
check "safe for scripting" key_exists "$CTRL\\Implemented Categories\\$SCRIPTING"
check "safe for initialising" key_exists "$CTRL\\Implemented Categories\\$INITIALIZING"
check "category description: scripting" value_is "HKCR\\Component Categories\\$SCRIPTING" 409 "Controls safely scriptable!"
check "category description: initialising" value_is "HKCR\\Component Categories\\$INITIALIZING" 409 \
  "Controls safely initializable from persistent data!"
check "property page type name" value_is "$PAGE" "" "Quillon Property Page"
check "property page in-process server" value_is "$PAGE\\InprocServer32" "" "$ocx"
check "type library registered" value_is "$LIB\\1.0" "" "Quillon ActiveX Control module"

check "regsvr32 /u unregisters the module" wine regsvr32 /u /s "$ocx"
check "control class removed" key_absent "$CTRL"
check "ProgID removed" key_absent 'HKCR\QUILLON.QuillonCtrl.1'
check "property page class removed" key_absent "$PAGE"
check "type library removed" key_absent "$LIB\\1.0"
check "categories stay for other controls" key_exists "HKCR\\Component Categories\\$SCRIPTING"

finish
