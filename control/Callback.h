// The bind-status callback of one http download, and the record of that download which the
// worker thread shares with the wait dialog.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <atomic>

#include "framework/String.h"

// Makes the running download stop at once; each new download clears it.
extern std::atomic<BOOL> g_bDownloadCancel;

// Sent by the worker to the wait dialog for each progress report:
// wParam the percentage (0 to 100), lParam a DOWNLOADPROGRESS* valid while the message is handled.
#define WM_DOWNLOAD_PROGRESS (WM_APP + 0x104)

struct DOWNLOADPROGRESS
{
    LPCTSTR pszStatus;   // the download service's status text, possibly empty
    LPCTSTR pszMessage;  // "Downloaded ... of ..." or "Downloaded ... (total size unknown)"
};

// What one download may take: a page chooses the address, never how much disk or time it costs.
struct CDownloadLimits
{
    ULONGLONG ullMaxBytes = 1024ull << 20;  // the file's size at most
    DWORD dwIdleMs = 30000;                 // time without data before the download fails
    int nMaxRedirects = 10;                 // redirections followed at most

    // The limits in force: the size from the per-user value "MaxDownloadMB" (megabytes) under the control's key,
    // 1024 when it is not set; or those a test put in place.
    static CDownloadLimits Current();
};
// Puts limits in place of the settings (null restores them); for tests.
void SetDownloadLimitsForTest(const CDownloadLimits* pLimits);

// Why a download failed beyond its HRESULT: the limit it hit.
enum class DownloadStop
{
    kNone,
    kCancelled,
    kIdle,
    kTooLarge,
    kRedirects,
};

// One download. The dialog and the worker each hold it through a shared pointer, so the worker
// may outlive the dialog (its window destroyed from outside, its modal loop ended by WM_QUIT)
// without touching freed memory: it reaches the dialog only through m_hWndDialog.
struct CDownloadJob
{
    CDownloadJob(const CString& strAddress, const CString& strLocalFile,
                 const CDownloadLimits& limits = CDownloadLimits())
        : m_strAddress(strAddress), m_strLocalFile(strLocalFile), m_limits(limits)
    {
    }

    const CString m_strAddress;
    const CString m_strLocalFile;
    const CDownloadLimits m_limits;

    // Set by the dialog: its window while it exists; cancel once it went before the worker ended,
    // or when the user cancels.
    std::atomic<HWND> m_hWndDialog{nullptr};
    std::atomic<bool> m_bCancel{false};

    // Set by the worker; the fields below m_bDone are written before it and read after it.
    std::atomic<bool> m_bDone{false};
    int m_nResult = 0;
    HRESULT m_hrError = S_OK;
    CString m_strError;
    DownloadStop m_stop = DownloadStop::kNone;

    // Written by the callback on the worker thread.
    DWORD m_dwHttpStatus = 0;  // 0 until a response arrived (also for non-http addresses)
    ULONG m_ulProgress = 0;
    ULONG m_ulProgressMax = 0;  // the announced size, 0 when unknown
    bool m_bDataSeen = false;   // some of the body reached the local file
    ULONGLONG m_ullWritten = 0;  // bytes written to the local file
    int m_nRedirects = 0;
    ULONGLONG m_tLastData = 0;  // tick count of the start or of the last data
};

// The bind-status callback of an asynchronous bind to a stream: it writes the data into the job's
// local file itself (the system's cache is not written) and stops the bind at the job's limits. It
// lives on the worker's stack for one download; reference counting is not used (AddRef and Release
// answer 0 and free nothing). It also answers the http negotiation so that a server's error status
// is not taken for the file.
class CCallback : public IBindStatusCallback, public IHttpNegotiate
{
public:
    // hFile: the open local file the data goes to (none: the data is read and dropped).
    explicit CCallback(CDownloadJob* pJob, HANDLE hFile = INVALID_HANDLE_VALUE) noexcept : m_pJob(pJob), m_hFile(hFile)
    {
    }
    ~CCallback();
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    // IUnknown: IUnknown, IBindStatusCallback and IHttpNegotiate.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
    ULONG STDMETHODCALLTYPE Release() override { return 0; }

    // IBindStatusCallback.
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD dwReserved, IBinding* pBinding) override;
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                                         LPCWSTR szStatusText) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT hresult, LPCWSTR szError) override;
    // Asynchronous, pulled, never from or into the cache, always the newest version, no user interface.
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) override;
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD grfBSCF, DWORD dwSize, FORMATETC* pformatetc,
                                              STGMEDIUM* pstgmed) override;
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    // IHttpNegotiate: adds no headers, keeps the response status.
    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR szURL, LPCWSTR szHeaders, DWORD dwReserved,
                                                   LPWSTR* pszAdditionalHeaders) override;
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD dwResponseCode, LPCWSTR szResponseHeaders,
                                         LPCWSTR szRequestHeaders, LPWSTR* pszAdditionalRequestHeaders) override;

    // Asks the bind to stop for the reason given (kept in the job; later reasons do not replace the
    // first). The callbacks only ask: the worker aborts the bind outside them (Abort).
    void Stop(DownloadStop reason);
    // Aborts the bind once.
    void Abort();
    // The bind has ended (OnStopBinding came), with its result.
    bool Stopped() const noexcept { return m_bStopped; }
    HRESULT StopResult() const noexcept { return m_hrStop; }
    // The bind was asked to stop.
    bool Stopping() const noexcept { return m_bStopping; }

    // The progress message for ulDone of ulTotal bytes (ulTotal 0: unknown) and its percentage,
    // the integer part of ulDone * 100 / ulTotal held to 0..100 (0 when the total is unknown).
    static int FormatProgress(ULONG ulDone, ULONG ulTotal, CString& strMessage);

private:
    bool CancelRequested() const;

    CDownloadJob* m_pJob;
    HANDLE m_hFile;
    IBinding* m_pBinding = nullptr;
    bool m_bStopped = false;
    bool m_bStopping = false;
    bool m_bAborted = false;
    HRESULT m_hrStop = S_OK;
};
