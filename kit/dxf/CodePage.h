// Text decoding of pre-2007 drawings: Windows code pages, and the escapes DXF writers use in strings.
#pragma once
#include "kit/OdString.h"
#include <cstdint>
#include <string_view>

// Code page number of a $DWGCODEPAGE value ("ANSI_1252" -> 1252, "UTF-8" -> 65001); 1252 when unknown.
int odCodePageFromDxfName(std::string_view name);
// The 128 upper-half code points of a single-byte Windows code page (874, 1250-1258), else null.
const uint16_t* odSingleByteTable(int codePage);

// Decoder for the double-byte code pages (932, 936, 949, 950, 1361). The native build uses the C
// library's iconv; another platform installs its own (e.g. over the system's conversion call).
using OdMultiByteDecoder = bool (*)(int codePage, std::string_view bytes, std::wstring& out);
void odSetMultiByteDecoder(OdMultiByteDecoder decoder);

// Bytes of a code page to wide text. UTF-8 for 65001. Undecodable bytes become U+FFFD (double-byte pages)
// or the Latin-1 character of the byte (single-byte pages).
std::wstring odDecodeBytes(std::string_view bytes, int codePage);

// A DXF string value: decoded from the code page (or UTF-8 when utf8 is set), then \U+XXXX,
// \M+nXXXX and ^-escaped control characters replaced.
OdString odDecodeDxfString(std::string_view raw, int codePage, bool utf8);
