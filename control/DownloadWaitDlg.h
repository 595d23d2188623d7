// The modal wait dialog of an http download: shown over the view while a worker thread downloads
// the address to a local file; the worker ends the dialog when the download is over.
#pragma once

#include <memory>

#include "control/Callback.h"
#include "framework/Framework.h"

class CDwonloadWaitDlg : public CDialog
{
public:
    explicit CDwonloadWaitDlg(CWnd* pParent = nullptr);
    ~CDwonloadWaitDlg() override;

    // Set by the caller before DoModal.
    CRect m_rcPlacement;  // screen coordinates; an empty rectangle centres the dialog
    CString m_strAddress;
    CString m_strLocalFile;
    // 1 once the file arrived whole, else 0; read after DoModal.
    int m_nResult = 0;

    CProgressCtrl m_ctlProgress;  // item 1003, range 0 to 100
    CStatic m_ctlText;            // item 1004

    BOOL OnInitDialog() override;
    // Shows the message and the percentage; the status text is not shown.
    void SetProgress(LPCTSTR pszStatus, LPCTSTR pszMessage, int nPercent);

    // Why the last download failed ("Download failed.  Error = 0x...") and its code; empty and
    // S_OK after a success or while the worker runs.
    const CString& GetErrorText() const noexcept { return m_strError; }
    HRESULT GetErrorCode() const noexcept { return m_hrError; }
    // Why it failed in words for the user and the page ("no data arrived for 30 seconds"); it never names the
    // local file. Empty after a success.
    const CString& GetReasonText() const noexcept { return m_strReason; }

    // TRUE while a worker still uses the download service or its local file. One download runs
    // at a time: a dialog opened meanwhile ends at once with result 0.
    static BOOL IsDownloadRunning() noexcept;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // No buttons; Enter is ignored. Esc and close requests cancel the download: the worker stops at once.
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Starts the worker on m_strAddress and m_strLocalFile; FALSE when it could not be started.
    BOOL StartWorker();
    static DWORD WINAPI DownloadWorker(LPVOID pParam);

private:
    // Takes the worker's outcome once it is done.
    void TakeResult();

    std::shared_ptr<CDownloadJob> m_pJob;
    CString m_strError;
    CString m_strReason;
    HRESULT m_hrError = S_OK;
};

// Downloads pszUrl to pszLocalFile behind the wait dialog placed at rcPlacement (screen
// coordinates, e.g. the view's client area) and owned by pParent (null: no owner given), within
// the limits of CDownloadLimits::Current(). Returns 1 when the file arrived whole, 0 otherwise,
// with the reason in pstrReason; the dialog has closed on return, and a failed download has left
// no local file.
int DownloadToFile(CWnd* pParent, const CRect& rcPlacement, LPCTSTR pszUrl, LPCTSTR pszLocalFile,
                   CString* pstrReason = nullptr);
