/*
 * Puts an ActiveX control into a top-level frame by way of ATL's host window, and reads and writes
 * its properties by name. Create has to succeed before the control pointer or a screenshot is of
 * use; it loads ATL at run time, builds the frame, then the host window, then fetches the control.
 * Pump delivers the messages the control needs to paint and react, and it stops early when the
 * frame is destroyed. The property functions do not depend on the host and work on any object that
 * offers IDispatch.
 */
#include "AxHost.h"

#include <cstdio>
#include <vector>

namespace {

// Signatures for the two functions looked up by name in atl.dll, so the program needs no ATL
// import library.
typedef BOOL(WINAPI* AtlAxWinInitFn)();
typedef HRESULT(WINAPI* AtlAxGetControlFn)(HWND, IUnknown**);

// Keeps the first child, which is the host window, as large as the frame's client area. Destroying
// the frame posts WM_QUIT, and that is what ends a Pump without a time limit.
LRESULT CALLBACK FrameProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_SIZE:
        // The frame can get a size before the host window exists, and then there is no child to
        // move.
        if (HWND hChild = GetWindow(hWnd, GW_CHILD))
            MoveWindow(hChild, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

HRESULT DispIdOf(IDispatch* pDisp, const wchar_t* name, DISPID* pId)
{
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    return pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, pId);
}

} // namespace

AxHost::~AxHost()
{
    // The control is released while its host window still exists. Destroying the frame then takes
    // the host window with it, as that is its child.
    if (m_pControl)
        m_pControl->Release();
    // The frame may have been closed during Pump, which leaves an old handle here.
    if (m_hFrame && IsWindow(m_hFrame))
        DestroyWindow(m_hFrame);
    // atl.dll stays loaded: the host window class and its objects may outlive this object inside the process.
}

std::string AxHost::Create(const char* progId, int width, int height, bool visible)
{
    m_hAtl = LoadLibraryA("atl.dll");
    if (!m_hAtl)
        return "atl.dll not found";
    auto pInit = reinterpret_cast<AtlAxWinInitFn>(GetProcAddress(m_hAtl, "AtlAxWinInit"));
    auto pGetControl = reinterpret_cast<AtlAxGetControlFn>(GetProcAddress(m_hAtl, "AtlAxGetControl"));
    WNDCLASSA existing;
    // A second host in the process finds the class registered already, and AtlAxWinInit then answers FALSE.
    if (!pInit || !pGetControl || (!pInit() && !GetClassInfoA(nullptr, "AtlAxWin", &existing)))
        return "AtlAxWinInit failed";

    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "QuillonHostFrame";
    // For a second host in the process this call fails because the class is there already; the
    // window below is then made from the existing class.
    RegisterClassA(&wc);

    RECT rc = {0, 0, width, height};
    // Enlarges the rectangle by the borders and caption, so that the client area and not the whole
    // window gets the requested size.
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    m_hFrame = CreateWindowA("QuillonHostFrame", "Quillon", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                             rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!m_hFrame)
        return "the frame window could not be created";

    // AtlAxWin reads its window text as the name of the control to create, so the ProgID is passed
    // in place of a title.
    m_hAx = CreateWindowA("AtlAxWin", progId, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                          m_hFrame, nullptr, wc.hInstance, nullptr);
    if (!m_hAx)
        return "the AtlAxWin window could not be created (is the control registered?)";

    // The pointer comes back with a reference of its own, which the destructor releases.
    HRESULT hr = pGetControl(m_hAx, &m_pControl);
    if (FAILED(hr) || !m_pControl)
    {
        // Right after registration the host window has been seen to come up empty once; try again.
        DestroyWindow(m_hAx);
        Pump(500);
        m_hAx = CreateWindowA("AtlAxWin", progId, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                              m_hFrame, nullptr, wc.hInstance, nullptr);
        // Without a window there is nothing to ask, and E_FAIL sends this case into the error
        // message below.
        hr = m_hAx ? pGetControl(m_hAx, &m_pControl) : E_FAIL;
    }
    if (FAILED(hr) || !m_pControl)
    {
        char msg[96];
        std::snprintf(msg, sizeof msg, "AtlAxGetControl failed (0x%08lx)", static_cast<unsigned long>(hr));
        return msg;
    }
    if (visible)
    {
        ShowWindow(m_hFrame, SW_SHOW);
        UpdateWindow(m_hFrame);
    }
    return std::string();
}

// Waits and dispatches in turns. With ms = 500 and 120 ms gone, the next wait lasts at most 380
// ms, and a message ends it sooner. The elapsed time is an unsigned difference, so it stays right
// when the tick counter wraps.
void AxHost::Pump(int ms)
{
    DWORD start = GetTickCount();
    MSG msg;
    for (;;)
    {
        if (ms >= 0)
        {
            DWORD elapsed = GetTickCount() - start;
            if (elapsed >= static_cast<DWORD>(ms))
                return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        }
        else
            WaitMessage();
        // The queue is emptied before waiting again, because the wait wakes for new input and not
        // for messages it has already reported.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
                return;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// Copies from the frame's own device context into a bitmap and writes headers and pixels to the
// file. A client area without width or height gives false before any resource is taken.
bool AxHost::SaveScreenshot(const char* path) const
{
    RECT rc;
    GetClientRect(m_hFrame, &rc);
    int w = rc.right, h = rc.bottom;
    if (w <= 0 || h <= 0)
        return false;
    HDC hdcWin = GetDC(m_hFrame);
    HDC hdcMem = CreateCompatibleDC(hdcWin);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A positive height means rows from bottom to top, the order a BMP file uses, so the bits can
    // be written as they are.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP hbm = CreateDIBSection(hdcWin, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (hbm)
    {
        HGDIOBJ old = SelectObject(hdcMem, hbm);
        ok = BitBlt(hdcMem, 0, 0, w, h, hdcWin, 0, 0, SRCCOPY) != FALSE;
        // The bitmap is taken out of the memory context before it is deleted, since a selected
        // bitmap cannot be deleted.
        SelectObject(hdcMem, old);
        if (ok)
        {
            // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored
            // as 16.
            DWORD stride = (w * 3 + 3) & ~3u;
            DWORD size = stride * h;
            BITMAPFILEHEADER fh = {};
            fh.bfType = 0x4D42;
            fh.bfOffBits = sizeof(fh) + sizeof(BITMAPINFOHEADER);
            fh.bfSize = fh.bfOffBits + size;
            FILE* f = std::fopen(path, "wb");
            // The parts are written in file order, and the first failure skips the rest. A file
            // that could not be opened ends the chain at f.
            ok = f && std::fwrite(&fh, sizeof fh, 1, f) == 1 &&
                 std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 && std::fwrite(bits, size, 1, f) == 1;
            if (f)
                std::fclose(f);
        }
        DeleteObject(hbm);
    }
    DeleteDC(hdcMem);
    ReleaseDC(m_hFrame, hdcWin);
    return ok;
}

HRESULT PutProperty(IUnknown* pControl, const wchar_t* name, const VARIANT& value)
{
    IDispatch* pDisp = nullptr;
    HRESULT hr = pControl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
    if (FAILED(hr))
        return hr;
    DISPID id;
    hr = DispIdOf(pDisp, name, &id);
    if (SUCCEEDED(hr))
    {
        // A plain copy of the structure for the argument list; a string or object inside still
        // belongs to the caller, so it is not cleared here.
        VARIANT arg = value;
        // A property put must pass its value as an argument named DISPID_PROPERTYPUT, which is why
        // one named argument is declared.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&arg, &named, 1, 1};
        hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                           nullptr);
    }
    pDisp->Release();
    return hr;
}

// On success the caller owns the result and clears it. If the interface or the name is not found,
// the result is not touched, so callers should check the return value first.
HRESULT GetProperty(IUnknown* pControl, const wchar_t* name, VARIANT* result)
{
    IDispatch* pDisp = nullptr;
    HRESULT hr = pControl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
    if (FAILED(hr))
        return hr;
    DISPID id;
    hr = DispIdOf(pDisp, name, &id);
    if (SUCCEEDED(hr))
    {
        DISPPARAMS params = {nullptr, nullptr, 0, 0};
        VariantInit(result);
        hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params, result, nullptr,
                           nullptr);
    }
    pDisp->Release();
    return hr;
}
