#include "control/Callback.h"

#include <shlwapi.h>

#include <cstring>

// Also read by CheckArrival after the transfer, so a cancel set after the last progress report
// still makes the download fail.
std::atomic<BOOL> g_bDownloadCancel{FALSE};

// The view's per-user settings key.
extern const char kViewSettingsKey[];

namespace {

const char kMaxDownloadValue[] = "MaxDownloadMB";
const CDownloadLimits* s_pTestLimits = nullptr;

// The system's byte-size text of n ("1.00 KB"), bounded by the formatter's buffer.
CString ByteSizeText(ULONG n)
{
    char szSize[256] = "";
    if (!::StrFormatByteSizeA(n, szSize, sizeof szSize))
        szSize[0] = '\0';
    szSize[sizeof szSize - 1] = '\0';
    return CString(szSize);
}

// A status text of the download service in the ANSI code page; empty for none.
CString AnsiText(LPCWSTR psz) { return psz ? CString(psz) : CString(); }

bool IsBodyStatus(ULONG ulStatusCode)
{
    // Reports of other stages, such as connecting, must not overwrite the counts that CheckArrival
    // compares.
    return ulStatusCode == BINDSTATUS_BEGINDOWNLOADDATA || ulStatusCode == BINDSTATUS_DOWNLOADINGDATA ||
           ulStatusCode == BINDSTATUS_ENDDOWNLOADDATA;
}

}  // namespace

CDownloadLimits CDownloadLimits::Current()
{
    if (s_pTestLimits)
        return *s_pTestLimits;
    CDownloadLimits limits;
    DWORD dwMegabytes = 0, cb = sizeof dwMegabytes;
    if (::RegGetValueA(HKEY_CURRENT_USER, kViewSettingsKey, kMaxDownloadValue, RRF_RT_REG_DWORD, nullptr,
                       &dwMegabytes, &cb) == ERROR_SUCCESS &&
        dwMegabytes > 0)
        limits.ullMaxBytes = static_cast<ULONGLONG>(dwMegabytes) << 20;
    return limits;
}

void SetDownloadLimitsForTest(const CDownloadLimits* pLimits) { s_pTestLimits = pLimits; }

HRESULT STDMETHODCALLTYPE CCallback::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    // Both base interfaces contain an IUnknown; answering with the same one each time keeps the
    // object's COM identity.
    if (riid == IID_IUnknown || riid == IID_IBindStatusCallback)
    {
        *ppvObject = static_cast<IBindStatusCallback*>(this);
        return S_OK;
    }
    if (riid == IID_IHttpNegotiate)
    {
        *ppvObject = static_cast<IHttpNegotiate*>(this);
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

int CCallback::FormatProgress(ULONG ulDone, ULONG ulTotal, CString& strMessage)
{
    const CString strDone = ByteSizeText(ulDone);
    if (ulTotal == 0)
    {
        strMessage.Format("Downloaded %s (total size unknown)", static_cast<LPCTSTR>(strDone));
        return 0;
    }
    const CString strTotal = ByteSizeText(ulTotal);
    strMessage.Format("Downloaded %s of %s", static_cast<LPCTSTR>(strDone), static_cast<LPCTSTR>(strTotal));
    // Worked out in double because ulDone * 100 would overflow 32 bits from about 43 million bytes
    // on. 1 of 3 bytes gives 33.3 and is reported as 33.
    const double dPercent = static_cast<double>(ulDone) * 100.0 / static_cast<double>(ulTotal);
    // A server may send more than it announced.
    return dPercent >= 100.0 ? 100 : static_cast<int>(dPercent);
}

CCallback::~CCallback()
{
    if (m_pBinding)
        m_pBinding->Release();
}

bool CCallback::CancelRequested() const
{
    return g_bDownloadCancel.load() || (m_pJob && m_pJob->m_bCancel.load());
}

void CCallback::Stop(DownloadStop reason)
{
    if (m_pJob && m_pJob->m_stop == DownloadStop::kNone)
        m_pJob->m_stop = reason;
    m_bStopping = true;
}

void CCallback::Abort()
{
    if (m_bAborted)
        return;
    m_bAborted = true;
    if (m_pBinding)
        m_pBinding->Abort();
}

HRESULT STDMETHODCALLTYPE CCallback::OnStartBinding(DWORD, IBinding* pBinding)
{
    if (m_pBinding)
        m_pBinding->Release();
    m_pBinding = pBinding;
    if (m_pBinding)
        m_pBinding->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCallback::GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo)
{
    if (!grfBINDF || !pbindinfo || pbindinfo->cbSize < sizeof(DWORD))
        return E_INVALIDARG;
    *grfBINDF = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_NOWRITECACHE |
                BINDF_GETNEWESTVERSION | BINDF_NO_UI | BINDF_SILENTOPERATION;
    const ULONG cbSize = pbindinfo->cbSize;
    std::memset(pbindinfo, 0, cbSize);
    pbindinfo->cbSize = cbSize;
    pbindinfo->dwBindVerb = BINDVERB_GET;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCallback::OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                                                LPCWSTR szStatusText)
{
    if (CancelRequested())
    {
        Stop(DownloadStop::kCancelled);
        return E_ABORT;
    }
    if (m_pJob)
    {
        if (ulStatusCode == BINDSTATUS_REDIRECTING && ++m_pJob->m_nRedirects > m_pJob->m_limits.nMaxRedirects)
        {
            Stop(DownloadStop::kRedirects);
            return E_ABORT;
        }
        // A server announcing more than the limit is not listened to any longer.
        if (IsBodyStatus(ulStatusCode) && ulProgressMax > m_pJob->m_limits.ullMaxBytes)
        {
            Stop(DownloadStop::kTooLarge);
            return E_ABORT;
        }
    }

    const CString strStatus = AnsiText(szStatusText);
    CString strMessage;
    const int nPercent = FormatProgress(ulProgress, ulProgressMax, strMessage);

    if (m_pJob)
    {
        if (IsBodyStatus(ulStatusCode))
        {
            m_pJob->m_bDataSeen = true;
            m_pJob->m_ulProgress = ulProgress;
            m_pJob->m_ulProgressMax = ulProgressMax;
        }
        // The dialog updates its items on its own thread; a window already gone ignores this.
        if (HWND hWndDialog = m_pJob->m_hWndDialog.load())
        {
            DOWNLOADPROGRESS progress = {strStatus, strMessage};
            ::SendMessage(hWndDialog, WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(nPercent),
                          reinterpret_cast<LPARAM>(&progress));
        }
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCallback::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* pstgmed)
{
    if (!pstgmed || pstgmed->tymed != TYMED_ISTREAM || !pstgmed->pstm)
        return S_OK;
    if (CancelRequested())
    {
        Stop(DownloadStop::kCancelled);
        return E_ABORT;
    }
    // Pulled data: everything there is now, until the stream says there is no more for the moment.
    BYTE buffer[16384];
    for (;;)
    {
        ULONG cbRead = 0;
        const HRESULT hr = pstgmed->pstm->Read(buffer, sizeof buffer, &cbRead);
        if (cbRead > 0 && m_pJob)
        {
            m_pJob->m_tLastData = ::GetTickCount64();
            if (m_pJob->m_ullWritten + cbRead > m_pJob->m_limits.ullMaxBytes)
            {
                Stop(DownloadStop::kTooLarge);
                return E_ABORT;
            }
            DWORD cbWritten = 0;
            if (m_hFile != INVALID_HANDLE_VALUE &&
                (!::WriteFile(m_hFile, buffer, cbRead, &cbWritten, nullptr) || cbWritten != cbRead))
            {
                m_pJob->m_hrError = HRESULT_FROM_WIN32(::GetLastError());
                Stop(DownloadStop::kNone);
                return E_ABORT;
            }
            m_pJob->m_ullWritten += cbRead;
            m_pJob->m_bDataSeen = true;
        }
        if (hr != S_OK || cbRead == 0)
            break;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCallback::OnStopBinding(HRESULT hresult, LPCWSTR)
{
    m_hrStop = hresult;
    m_bStopped = true;
    if (m_pBinding)
    {
        m_pBinding->Release();
        m_pBinding = nullptr;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCallback::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* pszAdditionalHeaders)
{
    if (pszAdditionalHeaders)
        *pszAdditionalHeaders = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCallback::OnResponse(DWORD dwResponseCode, LPCWSTR, LPCWSTR,
                                                LPWSTR* pszAdditionalRequestHeaders)
{
    if (pszAdditionalRequestHeaders)
        *pszAdditionalRequestHeaders = nullptr;
    // An error status does not stop the transfer here; CheckArrival later turns a 404, for
    // example, into a failure.
    if (m_pJob)
        m_pJob->m_dwHttpStatus = dwResponseCode;
    return S_OK;
}
