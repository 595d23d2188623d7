// CColorCursor: a cursor made from a colour bitmap, one colour of which is left transparent.
#pragma once

#include <windows.h>

class CColorCursor {
public:
    virtual ~CColorCursor() = default;

    // A new cursor (the caller destroys it) showing hBitmap with the pixels of crTransparent see-through, or null
    // when there is no bitmap or its mask or colour bitmap cannot be made.
    static HCURSOR CreateCursorFromBitmap(HBITMAP hBitmap, COLORREF crTransparent, DWORD xHotspot, DWORD yHotspot);
};
