/*
 * Receives the reports of one running download and passes them on. OnProgress looks at the cancel
 * flags first, then stores the byte counts in the job and sends the texts to the dialog's window.
 * OnResponse keeps the http status in the same job, and the worker judges the finished transfer by
 * these fields. A callback without a job still obeys the global cancel flag but records nothing.
 */
#include "control/Callback.h"

#include <shlwapi.h>

// Also read by CheckArrival after the transfer, so a cancel set after the last progress report
// still makes the download fail.
std::atomic<BOOL> g_bDownloadCancel{FALSE};

namespace {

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

HRESULT STDMETHODCALLTYPE CCallback::OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                                                LPCWSTR szStatusText)
{
    // An error returned from OnProgress makes the download service abandon the transfer.
    if (g_bDownloadCancel.load() || (m_pJob && m_pJob->m_bCancel.load()))
        return E_ABORT;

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
            // Points into the two local strings, which is sound because SendMessage returns only
            // after the dialog has handled the message; a posted message would find them gone.
            DOWNLOADPROGRESS progress = {strStatus, strMessage};
            ::SendMessage(hWndDialog, WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(nPercent),
                          reinterpret_cast<LPARAM>(&progress));
        }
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
