// CPrintPreview: the framework's print preview. A top-level frame with a bar of buttons (print, next and previous
// page, zoom in and out, close) over the page: each shown page is printed through the owner's printing steps into
// a metafile made for the printer, at the printer's resolution, and drawn scaled into the frame.
#pragma once

#include "framework/PrintInfo.h"
#include "framework/Wnd.h"

class CDC;

class CPrintPreview : public CWnd {
public:
    CPrintPreview() noexcept = default;
    ~CPrintPreview() override;

    // Opens the frame for a printer (the caller keeps owning the context) and the page range (16-bit page numbers,
    // as the print information takes them); begins the printing pass and shows the first page. FALSE when the
    // frame could not be made.
    BOOL BeginPreview(HDC hPrinterDC, UINT nMinPage, UINT nMaxPage, LPCTSTR lpszTitle, HMENU hMenu = nullptr,
                      int nCmdShow = SW_SHOWMAXIMIZED);
    // Ends the pass and destroys the frame (nothing when it is not open).
    void ClosePreview();
    BOOL IsShown() const noexcept { return m_hWnd != nullptr; }
    UINT GetCurrentPage() const noexcept { return m_info.m_nCurPage; }
    // 0 fits the page into the frame; each step in doubles it.
    int GetZoom() const noexcept { return m_nZoom; }
    // The page's place in the frame's client area, in pixels.
    CRect GetPageRect() const;

    // The bar's buttons.
    enum : UINT {
        ID_PREVIEW_PRINT = 0xE811,
        ID_PREVIEW_NEXT,
        ID_PREVIEW_PREV,
        ID_PREVIEW_ZOOM_IN,
        ID_PREVIEW_ZOOM_OUT,
        ID_PREVIEW_CLOSE,
    };

protected:
    // The owner's printing steps, called with a context of the printer's metafile for each shown page.
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The end of the preview: ends the printing pass and lets the pictures go; the frame is destroyed after it.
    virtual void OnEndPrintPreview();
    // "Print": by default the preview closes.
    virtual void OnPreviewPrint();

    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Prints the current page into a new picture.
    void RenderPage();
    void FreePage();
    void ShowPage(UINT nPage);
    void SetZoom(int nZoom);
    void UpdateButtons();
    void UpdateScrollBars();
    void Scroll(int nBar, UINT nSBCode);
    // The page in the frame at the current zoom, before scrolling.
    CSize PageSize() const;
    CRect PageArea() const;

    HDC m_hPrinterDC = nullptr;
    CPrintInfo m_info;
    BOOL m_bPassRunning = FALSE;
    HENHMETAFILE m_hPage = nullptr;
    int m_nZoom = 0;
    CPoint m_ptScroll{0, 0};
    int m_nBarHeight = 0;
    HWND m_hButtons[6] = {};
    HFONT m_hFont = nullptr;
};
