// Pixels of a window as the screen shows them.
#pragma once
#include <windows.h>

// Pixels of the window's client area that differ from its top-left pixel, on a grid of every fourth pixel, once
// the window has painted what it had to.
inline int DrawnPixels(HWND hWnd)
{
    UpdateWindow(hWnd);
    RECT rc;
    GetClientRect(hWnd, &rc);
    HDC hdc = GetDC(hWnd);
    COLORREF background = GetPixel(hdc, 0, 0);
    int drawn = 0;
    for (int y = 0; y < rc.bottom; y += 4)
        for (int x = 0; x < rc.right; x += 4)
            drawn += GetPixel(hdc, x, y) != background;
    ReleaseDC(hWnd, hdc);
    return drawn;
}
