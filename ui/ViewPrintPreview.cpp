#include "ui/ViewPrintPreview.h"

#include "print.h"
#include "view/DwgCtrl.h"

namespace {

const char kPreviewTitle[] = "Halvern Quillon Preview";

} // namespace

CViewPrintPreview::~CViewPrintPreview()
{
    // The view's steps while this object is whole.
    ClosePreview();
}

BOOL CViewPrintPreview::StartPreview(HDC hPrinterDC, int nFromPage, int nToPage)
{
    if (!m_pDwgCtrl) return FALSE;
    HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_PRINT_PREVIEW));
    if (!BeginPreview(hPrinterDC, static_cast<UINT>(nFromPage), static_cast<UINT>(nToPage), kPreviewTitle, hMenu))
        return FALSE;
    if (CWinApp* pApp = AfxGetApp()) {
        m_pFormerMainWnd = pApp->m_pMainWnd;
        pApp->m_pMainWnd = this;
        m_bMainWndSet = TRUE;
    }
    return TRUE;
}

void CViewPrintPreview::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pDwgCtrl) m_pDwgCtrl->BeginPrinting(pDC, pInfo);
}

void CViewPrintPreview::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pDwgCtrl) m_pDwgCtrl->PrintPage(pDC, pInfo);
}

void CViewPrintPreview::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pDwgCtrl) m_pDwgCtrl->EndPrinting(pDC, pInfo);
}

void CViewPrintPreview::OnEndPrintPreview()
{
    CPrintPreview::OnEndPrintPreview();
    if (m_pHiddenWnd && m_pHiddenWnd->GetSafeHwnd()) m_pHiddenWnd->ShowWindow(SW_SHOWNORMAL);
    if (m_bMainWndSet) {
        if (CWinApp* pApp = AfxGetApp())
            if (pApp->m_pMainWnd == this) pApp->m_pMainWnd = m_pHiddenWnd ? m_pHiddenWnd : m_pFormerMainWnd;
        m_bMainWndSet = FALSE;
    }
    m_pHiddenWnd = nullptr;
    m_pFormerMainWnd = nullptr;
}

void CViewPrintPreview::OnPreviewPrint()
{
    CDwgCtrl* pView = m_pDwgCtrl;
    ClosePreview();
    if (pView) pView->PrintJob();
}
