// Numbers in markup files: written with a full stop whatever the locale, read the forgiving way atof and atoi read;
// and the truncation of the shapes' computed coordinates to pixels.
#pragma once

#include "framework/String.h"

// "%.<nDecimals>f" of the value; a value that is not finite is written as 0.
CString KVFormatFixed(double dValue, int nDecimals);
// The leading decimal number of the text (leading blanks skipped, reading stops at the first character that cannot
// continue the number); no number, or one outside the range of double, gives 0.
double KVReadDouble(LPCTSTR lpszText);
// The leading decimal integer of the text, read the same way; out of range gives 0.
int KVReadInt(LPCTSTR lpszText);
// The leading unsigned decimal integer (a colour word); out of range or negative gives 0.
unsigned long KVReadUInt(LPCTSTR lpszText);
// trunc(v) clamped to the range of int; 0 for a value that is not finite.
int KVTruncToInt(double v) noexcept;
