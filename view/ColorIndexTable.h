// The fixed colours of the drawing colour indices, as the Background property and the pen swatches use them.
#pragma once
#include <windows.h>

// The COLORREF of a colour index 0 to 255 (index 0 for any other value).
COLORREF ColorOfIndex(int nIndex);
