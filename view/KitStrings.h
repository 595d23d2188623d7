// The control's ANSI strings and the kit's wide strings, converted with the thread's ANSI code page.
#pragma once
#include "framework/String.h"
#include "kit/OdString.h"

OdString ToKitString(const CString& s);
CString FromKitString(const OdString& s);
