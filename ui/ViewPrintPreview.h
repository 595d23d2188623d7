// CViewPrintPreview: the print preview of the drawing view. Its frame is the framework's preview; the pages come
// from the view's own printing steps, so the preview shows what the printer gets.
#pragma once

#include "framework/Framework.h"

class CDwgCtrl;

class CViewPrintPreview : public CPrintPreview {
public:
    CViewPrintPreview() = default;
    ~CViewPrintPreview() override;

    CDwgCtrl* m_pDwgCtrl = nullptr;
    // The application's main window that the preview hid, shown again at its end.
    CWnd* m_pHiddenWnd = nullptr;

    // Opens the frame "Halvern Quillon Preview", maximised, as the application's main window for its time.
    BOOL StartPreview(HDC hPrinterDC, int nFromPage, int nToPage);

protected:
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrintPreview() override;
    // "Print": the preview closes and the view prints with the settings shown.
    void OnPreviewPrint() override;

private:
    CWnd* m_pFormerMainWnd = nullptr;
    BOOL m_bMainWndSet = FALSE;
};
