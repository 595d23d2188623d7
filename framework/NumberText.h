// Text <-> number conversions of dialog data exchange. Always a full stop as the decimal
// separator, whatever the locale.
#pragma once

#include "framework/String.h"

// General format with 15 significant digits ("%.15g").
CString AfxFormatDouble(double value);
// Shortest general format that reads back as the same float (at most 9 digits).
CString AfxFormatFloat(float value);
CString AfxFormatInt(long long value);
CString AfxFormatUInt(unsigned long long value);

// Parsers accept surrounding blanks and nothing else around the number; FALSE (value
// untouched) for empty, malformed, non-finite or out-of-range text.
BOOL AfxParseDouble(LPCTSTR text, double& value);
BOOL AfxParseFloat(LPCTSTR text, float& value);
// Signed integers within [minValue, maxValue].
BOOL AfxParseInt(LPCTSTR text, long long minValue, long long maxValue, long long& value);
// Unsigned integers up to maxValue; a minus sign is refused.
BOOL AfxParseUInt(LPCTSTR text, unsigned long long maxValue, unsigned long long& value);
