// A container for the control: ATL's host window ("AtlAxWin") in a top-level frame, as a desktop form embeds it.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <string>

class AxHost
{
public:
    AxHost() = default;
    ~AxHost();
    AxHost(const AxHost&) = delete;
    AxHost& operator=(const AxHost&) = delete;

    // Loads atl.dll, creates the frame and the host window for progId. Empty result on success, else the reason.
    std::string Create(const char* progId, int width, int height, bool visible);

    HWND Frame() const { return m_hFrame; }
    HWND HostWindow() const { return m_hAx; }
    IUnknown* Control() const { return m_pControl; }

    // Pumps messages for the given time (or until the frame closes when ms < 0).
    static void Pump(int ms);

    // Writes the frame's client area as a 24-bit BMP. Returns false when the capture fails.
    bool SaveScreenshot(const char* path) const;

private:
    HMODULE m_hAtl = nullptr;
    HWND m_hFrame = nullptr;
    HWND m_hAx = nullptr;
    IUnknown* m_pControl = nullptr;
};

// Property access by name through IDispatch.
HRESULT PutProperty(IUnknown* pControl, const wchar_t* name, const VARIANT& value);
HRESULT GetProperty(IUnknown* pControl, const wchar_t* name, VARIANT* result);
