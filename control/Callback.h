// The bind-status callback of one http download, and the record of that download which the
// worker thread shares with the wait dialog.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <atomic>

#include "framework/String.h"

// Makes the running download stop at its next progress report; each new download clears it.
extern std::atomic<BOOL> g_bDownloadCancel;

// Sent by the worker to the wait dialog for each progress report:
// wParam the percentage (0 to 100), lParam a DOWNLOADPROGRESS* valid while the message is handled.
#define WM_DOWNLOAD_PROGRESS (WM_APP + 0x104)

struct DOWNLOADPROGRESS
{
    LPCTSTR pszStatus;   // the download service's status text, possibly empty
    LPCTSTR pszMessage;  // "Downloaded ... of ..." or "Downloaded ... (total size unknown)"
};

// One download. The dialog and the worker each hold it through a shared pointer, so the worker
// may outlive the dialog (its window destroyed from outside, its modal loop ended by WM_QUIT)
// without touching freed memory: it reaches the dialog only through m_hWndDialog.
struct CDownloadJob
{
    CDownloadJob(const CString& strAddress, const CString& strLocalFile)
        : m_strAddress(strAddress), m_strLocalFile(strLocalFile)
    {
    }

    const CString m_strAddress;
    const CString m_strLocalFile;

    // Set by the dialog: its window while it exists; cancel once it went before the worker ended.
    std::atomic<HWND> m_hWndDialog{nullptr};
    std::atomic<bool> m_bCancel{false};

    // Set by the worker; the fields below m_bDone are written before it and read after it.
    std::atomic<bool> m_bDone{false};
    int m_nResult = 0;
    HRESULT m_hrError = S_OK;
    CString m_strError;

    // Written by the callback on the worker thread.
    DWORD m_dwHttpStatus = 0;  // 0 until a response arrived (also for non-http addresses)
    ULONG m_ulProgress = 0;
    ULONG m_ulProgressMax = 0;  // the announced size, 0 when unknown
    bool m_bDataSeen = false;   // some of the body reached the local file
};

// The bind-status callback. It lives on the worker's stack for one download; reference counting
// is not used (AddRef and Release answer 0 and free nothing). It also answers the http
// negotiation so that a server's error status is not taken for the file.
class CCallback : public IBindStatusCallback, public IHttpNegotiate
{
public:
    explicit CCallback(CDownloadJob* pJob) noexcept : m_pJob(pJob) {}
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    // IUnknown: IUnknown, IBindStatusCallback and IHttpNegotiate.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
    ULONG STDMETHODCALLTYPE Release() override { return 0; }

    // IBindStatusCallback: only OnProgress does anything.
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                                         LPCWSTR szStatusText) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    // IHttpNegotiate: adds no headers, keeps the response status.
    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR szURL, LPCWSTR szHeaders, DWORD dwReserved,
                                                   LPWSTR* pszAdditionalHeaders) override;
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD dwResponseCode, LPCWSTR szResponseHeaders,
                                         LPCWSTR szRequestHeaders, LPWSTR* pszAdditionalRequestHeaders) override;

    // The progress message for ulDone of ulTotal bytes (ulTotal 0: unknown) and its percentage,
    // the integer part of ulDone * 100 / ulTotal held to 0..100 (0 when the total is unknown).
    static int FormatProgress(ULONG ulDone, ULONG ulTotal, CString& strMessage);

private:
    CDownloadJob* m_pJob;
};
