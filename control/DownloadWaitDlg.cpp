#include "control/DownloadWaitDlg.h"

#include <shlwapi.h>
#include <urlmon.h>

#include <vector>

#include "download.h"
#include "framework/DeferredImports.h"

namespace {

// Workers still using the download service or their local file.
std::atomic<int> s_nRunning{0};

// Any object of this module: its address names the module for the worker's module reference.
const char s_moduleAnchor = 0;

// What the starting thread hands to the worker; the worker deletes it.
struct WorkerStart
{
    std::shared_ptr<CDownloadJob> pJob;
    HMODULE hModule;
};

struct LocalFreeDeleter
{
    void operator()(char* p) const noexcept { ::LocalFree(p); }
};

CString FailureText(HRESULT hr)
{
    char* pszSystem = nullptr;
    const DWORD nChars = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&pszSystem), 0,
        nullptr);
    std::unique_ptr<char, LocalFreeDeleter> owner(pszSystem);
    CString strText;
    if (nChars && pszSystem)
        strText.Format("Download failed.  Error = 0x%08lX\n\n%s", static_cast<unsigned long>(hr), pszSystem);
    else
        strText.Format("Download failed.  Error = 0x%08lX\n\nNo message available.", static_cast<unsigned long>(hr));
    return strText;
}

// What the user and the page are told of a failed download; it never names the local file.
CString FailureReason(const CDownloadJob& job)
{
    CString strReason;
    switch (job.m_stop)
    {
    case DownloadStop::kCancelled:
        return "the download was cancelled";
    case DownloadStop::kIdle:
        strReason.Format("no data arrived for %lu seconds", static_cast<unsigned long>(job.m_limits.dwIdleMs / 1000));
        return strReason;
    case DownloadStop::kTooLarge:
    {
        char szLimit[64] = "";
        ::StrFormatByteSize64A(static_cast<LONGLONG>(job.m_limits.ullMaxBytes), szLimit, sizeof szLimit);
        strReason.Format("the file is larger than the download limit of %s", szLimit);
        return strReason;
    }
    case DownloadStop::kRedirects:
        strReason.Format("more than %d redirections", job.m_limits.nMaxRedirects);
        return strReason;
    case DownloadStop::kNone:
        break;
    }
    if (job.m_dwHttpStatus != 0 && (job.m_dwHttpStatus < 200 || job.m_dwHttpStatus >= 300))
        strReason.Format("the server answered %lu", static_cast<unsigned long>(job.m_dwHttpStatus));
    else if (job.m_hrError == E_ABORT)
        strReason = "the download was cancelled";
    else
        strReason.Format("the transfer failed (0x%08lX)", static_cast<unsigned long>(job.m_hrError));
    return strReason;
}

// The HRESULT of a download stopped at a limit.
HRESULT StopCode(DownloadStop stop)
{
    switch (stop)
    {
    case DownloadStop::kCancelled:
        return E_ABORT;
    case DownloadStop::kIdle:
        return INET_E_CONNECTION_TIMEOUT;
    case DownloadStop::kTooLarge:
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    case DownloadStop::kRedirects:
        return INET_E_REDIRECT_FAILED;
    case DownloadStop::kNone:
        break;
    }
    return S_OK;
}

// The download service may answer success for a body that is not the file: a server error
// page, a connection closed before the announced length, or no file at all. hr is what the
// service answered; the outcome is S_OK only when the file is there whole.
HRESULT CheckArrival(const CDownloadJob& job, HRESULT hr)
{
    if (job.m_stop != DownloadStop::kNone)
        return StopCode(job.m_stop);
    if (FAILED(job.m_hrError))
        return job.m_hrError;
    if (FAILED(hr))
        return hr;
    // Stopped, or nobody waits for it any more: whatever arrived is not kept.
    if (g_bDownloadCancel.load() || job.m_bCancel.load())
        return E_ABORT;
    const DWORD dwStatus = job.m_dwHttpStatus;
    if (dwStatus != 0 && (dwStatus < 200 || dwStatus >= 300))
        return dwStatus == 404 || dwStatus == 410 ? INET_E_OBJECT_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    if (!::GetFileAttributesExA(job.m_strLocalFile, GetFileExInfoStandard, &attributes) ||
        (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (job.m_ulProgressMax != 0 && job.m_ullWritten < job.m_ulProgressMax)
        return INET_E_DOWNLOAD_FAILURE;
    return S_OK;
}

// How long a bind told to stop may take to end before the worker gives up on it.
const ULONGLONG kStopWaitMs = 5000;
// How long the dialog waits for the worker after a cancel before it ends anyway.
const UINT kCancelWaitMs = 2000;
const UINT_PTR kCancelTimer = 1;

// Binds to the address asynchronously, running this thread's messages until the bind ends; the
// callback writes the data. Cancel, the time without data and the bind's own end are watched here.
HRESULT Bind(CDownloadJob& job, CCallback& callback)
{
    const int nChars = ::MultiByteToWideChar(CP_ACP, 0, job.m_strAddress, -1, nullptr, 0);
    if (nChars <= 0)
        return E_INVALIDARG;
    std::vector<wchar_t> url(static_cast<size_t>(nChars));
    ::MultiByteToWideChar(CP_ACP, 0, job.m_strAddress, -1, url.data(), nChars);

    IMoniker* pMoniker = nullptr;
    HRESULT hr = deferred::CreateURLMonikerEx(nullptr, url.data(), &pMoniker, URL_MK_UNIFORM);
    if (FAILED(hr))
        return hr;
    IBindCtx* pBindCtx = nullptr;
    hr = deferred::CreateAsyncBindCtx(0, &callback, nullptr, &pBindCtx);
    if (FAILED(hr))
    {
        pMoniker->Release();
        return hr;
    }
    job.m_tLastData = ::GetTickCount64();
    IStream* pStream = nullptr;
    hr = pMoniker->BindToStorage(pBindCtx, nullptr, IID_IStream, reinterpret_cast<void**>(&pStream));
    if (pStream)
        pStream->Release();
    if (SUCCEEDED(hr))
    {
        ULONGLONG tStopAsked = 0;
        while (!callback.Stopped())
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            if (callback.Stopped())
                break;
            const ULONGLONG now = ::GetTickCount64();
            if (g_bDownloadCancel.load() || job.m_bCancel.load())
                callback.Stop(DownloadStop::kCancelled);
            else if (now - job.m_tLastData > job.m_limits.dwIdleMs)
                callback.Stop(DownloadStop::kIdle);
            if (!callback.Stopping())
                continue;
            // Outside the bind's own notifications.
            callback.Abort();
            if (tStopAsked == 0)
                tStopAsked = now;
            else if (now - tStopAsked > kStopWaitMs)
                break;
        }
        hr = callback.Stopped() ? callback.StopResult() : E_ABORT;
    }
    deferred::RevokeBindStatusCallback(pBindCtx, &callback);
    pBindCtx->Release();
    pMoniker->Release();
    return hr;
}

// The whole download into the job's local file.
HRESULT Transfer(CDownloadJob& job)
{
    HANDLE hFile = ::CreateFileA(job.m_strLocalFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32(::GetLastError());
    HRESULT hr;
    {
        CCallback callback(&job, hFile);
        hr = Bind(job, callback);
    }
    ::CloseHandle(hFile);
    return hr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDwonloadWaitDlg, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_DOWNLOAD_PROGRESS, OnDownloadProgress)
END_MESSAGE_MAP()

CDwonloadWaitDlg::CDwonloadWaitDlg(CWnd* pParent) : CDialog(IDD_DOWNLOAD_WAIT, pParent) {}

CDwonloadWaitDlg::~CDwonloadWaitDlg()
{
    if (m_pJob)
        m_pJob->m_bCancel.store(true);
}

BOOL CDwonloadWaitDlg::IsDownloadRunning() noexcept { return s_nRunning.load() != 0; }

void CDwonloadWaitDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DOWNLOAD_PROGRESS, m_ctlProgress);
    DDX_Control(pDX, IDC_DOWNLOAD_TEXT, m_ctlText);
}

BOOL CDwonloadWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_rcPlacement.IsRectEmpty())
        CenterWindow();
    else
        MoveWindow(&m_rcPlacement, TRUE);
    if (!StartWorker())
    {
        m_nResult = 0;
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CDwonloadWaitDlg::SetProgress(LPCTSTR /*pszStatus*/, LPCTSTR pszMessage, int nPercent)
{
    if (m_ctlText.m_hWnd)
        m_ctlText.SetWindowText(pszMessage ? pszMessage : "");
    if (m_ctlProgress.m_hWnd)
        m_ctlProgress.SetPos(nPercent);
}

LRESULT CDwonloadWaitDlg::OnDownloadProgress(WPARAM wParam, LPARAM lParam)
{
    const auto* pProgress = reinterpret_cast<const DOWNLOADPROGRESS*>(lParam);
    if (pProgress)
        SetProgress(pProgress->pszStatus, pProgress->pszMessage, static_cast<int>(wParam));
    return 0;
}

void CDwonloadWaitDlg::OnOK() {}

void CDwonloadWaitDlg::OnCancel()
{
    if (m_pJob && !m_pJob->m_bDone.load())
    {
        // The user's cancel: the worker stops the transfer at once and closes the dialog; should it not
        // come back soon, the dialog ends without it.
        if (!m_pJob->m_bCancel.exchange(true))
            SetTimer(kCancelTimer, kCancelWaitMs, nullptr);
        return;
    }
    TakeResult();
    EndDialog(IDCANCEL);
}

void CDwonloadWaitDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCancelTimer)
        return;
    KillTimer(kCancelTimer);
    TakeResult();
    if (m_pJob && !m_pJob->m_bDone.load())
    {
        m_nResult = 0;
        m_hrError = E_ABORT;
        m_strError = FailureText(E_ABORT);
        m_strReason = "the download was cancelled";
    }
    EndDialog(IDCANCEL);
}

void CDwonloadWaitDlg::OnClose() { OnCancel(); }

void CDwonloadWaitDlg::OnDestroy()
{
    if (m_pJob)
    {
        m_pJob->m_hWndDialog.store(nullptr);
        if (m_pJob->m_bDone.load())
            TakeResult();
        else
            m_pJob->m_bCancel.store(true);  // ended from outside: the worker gives up on its own
    }
    CDialog::OnDestroy();
}

void CDwonloadWaitDlg::TakeResult()
{
    if (!m_pJob || !m_pJob->m_bDone.load())
        return;
    m_nResult = m_pJob->m_nResult;
    m_hrError = m_pJob->m_hrError;
    m_strError = m_pJob->m_strError;
    m_strReason = m_nResult ? CString() : FailureReason(*m_pJob);
}

BOOL CDwonloadWaitDlg::StartWorker()
{
    m_hrError = S_OK;
    m_strError.Empty();
    if (s_nRunning.fetch_add(1) != 0)
    {
        s_nRunning.fetch_sub(1);
        m_hrError = HRESULT_FROM_WIN32(ERROR_BUSY);
        m_strError = FailureText(m_hrError);
        return FALSE;
    }

    auto pJob = std::make_shared<CDownloadJob>(m_strAddress, m_strLocalFile, CDownloadLimits::Current());
    pJob->m_hWndDialog.store(m_hWnd);
    // The worker keeps the module loaded until it has returned from it.
    HMODULE hModule = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &s_moduleAnchor, &hModule);
    auto pStart = std::make_unique<WorkerStart>(WorkerStart{pJob, hModule});
    HANDLE hThread = ::CreateThread(nullptr, 0, &CDwonloadWaitDlg::DownloadWorker, pStart.get(), CREATE_SUSPENDED,
                                    nullptr);
    if (!hThread)
    {
        m_hrError = HRESULT_FROM_WIN32(::GetLastError());
        m_strError = FailureText(m_hrError);
        if (hModule)
            ::FreeLibrary(hModule);
        s_nRunning.fetch_sub(1);
        return FALSE;
    }
    pStart.release();  // the worker owns it now
    m_pJob = std::move(pJob);
    g_bDownloadCancel.store(FALSE);
    ::ResumeThread(hThread);
    ::CloseHandle(hThread);
    return TRUE;
}

DWORD WINAPI CDwonloadWaitDlg::DownloadWorker(LPVOID pParam)
{
    HMODULE hModule = nullptr;
    {
        std::unique_ptr<WorkerStart> pStart(static_cast<WorkerStart*>(pParam));
        hModule = pStart->hModule;
        const std::shared_ptr<CDownloadJob> pJob = std::move(pStart->pJob);
        pStart.reset();
        CDownloadJob& job = *pJob;

        const HRESULT hrCom = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        HRESULT hr = Transfer(job);
        hr = CheckArrival(job, hr);
        if (SUCCEEDED(hr))
        {
            job.m_nResult = 1;
            job.m_hrError = S_OK;
        }
        else
        {
            job.m_nResult = 0;
            job.m_hrError = hr;
            job.m_strError = FailureText(hr);
            // What arrived is not the file: leave no part of it behind.
            ::DeleteFileA(job.m_strLocalFile);
        }
        if (SUCCEEDED(hrCom))
            ::CoUninitialize();

        job.m_bDone.store(true);
        s_nRunning.fetch_sub(1);
        // Ends the modal loop; returns once the dialog has handled it (at once when it is gone).
        if (HWND hWndDialog = job.m_hWndDialog.load())
            ::SendMessage(hWndDialog, WM_CLOSE, 0, 0);
    }
    if (hModule)
        ::FreeLibraryAndExitThread(hModule, 0);
    return 0;
}

int DownloadToFile(CWnd* pParent, const CRect& rcPlacement, LPCTSTR pszUrl, LPCTSTR pszLocalFile,
                   CString* pstrReason)
{
    if (pstrReason)
        pstrReason->Empty();
    if (!pszUrl || !*pszUrl || !pszLocalFile || !*pszLocalFile)
    {
        if (pstrReason)
            *pstrReason = "no address";
        return 0;
    }
    CDwonloadWaitDlg dlg(pParent);
    dlg.m_rcPlacement = rcPlacement;
    dlg.m_strAddress = pszUrl;
    dlg.m_strLocalFile = pszLocalFile;
    dlg.DoModal();
    if (pstrReason)
        *pstrReason = dlg.m_nResult ? CString() : dlg.GetReasonText();
    return dlg.m_nResult;
}
