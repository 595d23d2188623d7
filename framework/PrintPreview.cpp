#include "framework/PrintPreview.h"

#include "framework/DC.h"
#include "framework/MessageMap.h"
#include "framework/WinApp.h"

#include <algorithm>
#include <exception>

namespace {

const int kMargin = 8;       // grey around the page, in pixels
const int kMaxZoom = 2;      // the page at most four times the fitted size
const int kButtonGap = 4;

struct ButtonInfo {
    UINT nID;
    const char* text;
};
const ButtonInfo kButtons[] = {
    {CPrintPreview::ID_PREVIEW_PRINT, "&Print..."},     {CPrintPreview::ID_PREVIEW_NEXT, "&Next Page"},
    {CPrintPreview::ID_PREVIEW_PREV, "Pre&v Page"},     {CPrintPreview::ID_PREVIEW_ZOOM_IN, "Zoom &In"},
    {CPrintPreview::ID_PREVIEW_ZOOM_OUT, "Zoom &Out"}, {CPrintPreview::ID_PREVIEW_CLOSE, "&Close"},
};

// A context lent to the printing steps: the wrapper never deletes it.
class BorrowedDC {
public:
    explicit BorrowedDC(HDC hdc)
    {
        m_dc.m_hDC = m_dc.m_hAttribDC = hdc;
        m_dc.m_bPrinting = TRUE;
    }
    ~BorrowedDC() { m_dc.m_hDC = m_dc.m_hAttribDC = nullptr; }
    BorrowedDC(const BorrowedDC&) = delete;
    BorrowedDC& operator=(const BorrowedDC&) = delete;
    CDC* operator&() noexcept { return &m_dc; }

private:
    CDC m_dc;
};

} // namespace

BEGIN_MESSAGE_MAP(CPrintPreview, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CPrintPreview::~CPrintPreview()
{
    ClosePreview();
}

BOOL CPrintPreview::BeginPreview(HDC hPrinterDC, UINT nMinPage, UINT nMaxPage, LPCTSTR lpszTitle, HMENU hMenu,
                                 int nCmdShow)
{
    if (m_hWnd || !hPrinterDC || ::GetDeviceCaps(hPrinterDC, HORZRES) <= 0 ||
        ::GetDeviceCaps(hPrinterDC, VERTRES) <= 0) {
        if (hMenu) ::DestroyMenu(hMenu);
        return FALSE;
    }
    m_hPrinterDC = hPrinterDC;
    m_info = CPrintInfo();
    m_info.m_bPreview = TRUE;
    m_info.SetMinPage(nMinPage);
    m_info.SetMaxPage(nMaxPage);
    m_info.m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(hPrinterDC, HORZRES), ::GetDeviceCaps(hPrinterDC, VERTRES));
    m_nZoom = 0;
    m_ptScroll = CPoint(0, 0);
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    // A frame of its own, owned by no window: closing it never touches the container.
    if (!CreateEx(0, lpszClass, lpszTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, hMenu)) {
        if (hMenu) ::DestroyMenu(hMenu);
        return FALSE;
    }
    {
        BorrowedDC dc(m_hPrinterDC);
        OnBeginPrinting(&dc, &m_info);
    }
    m_bPassRunning = TRUE;
    ShowPage(m_info.GetMinPage());
    ShowWindow(nCmdShow);
    UpdateWindow();
    return TRUE;
}

void CPrintPreview::ClosePreview()
{
    if (!m_hWnd) return;
    if (m_bPassRunning) OnEndPrintPreview();
    DestroyWindow();
}

void CPrintPreview::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CPrintPreview::OnPrint(CDC*, CPrintInfo*) {}
void CPrintPreview::OnEndPrinting(CDC*, CPrintInfo*) {}

void CPrintPreview::OnEndPrintPreview()
{
    if (m_bPassRunning) {
        m_bPassRunning = FALSE;
        BorrowedDC dc(m_hPrinterDC);
        OnEndPrinting(&dc, &m_info);
    }
    FreePage();
}

void CPrintPreview::OnPreviewPrint()
{
    ClosePreview();
}

int CPrintPreview::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, m_hFont);
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(hdc, &tm);
    int x = kButtonGap;
    const int h = tm.tmHeight + 10;
    for (size_t i = 0; i < sizeof kButtons / sizeof kButtons[0]; ++i) {
        SIZE ext = {};
        ::GetTextExtentPoint32A(hdc, kButtons[i].text, lstrlenA(kButtons[i].text), &ext);
        const int w = std::max<int>(ext.cx + 16, 64);
        m_hButtons[i] = ::CreateWindowA("BUTTON", kButtons[i].text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x,
                                        kButtonGap, w, h, m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(kButtons[i].nID)),
                                        AfxGetInstanceHandle(), nullptr);
        if (m_hButtons[i]) ::SendMessageA(m_hButtons[i], WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
        x += w + kButtonGap;
    }
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    m_nBarHeight = h + 2 * kButtonGap;
    return 0;
}

void CPrintPreview::OnDestroy()
{
    // Also when the frame goes some other way than its own Close.
    if (m_bPassRunning) OnEndPrintPreview();
    FreePage();
    for (HWND& h : m_hButtons) h = nullptr;
    Default();
}

void CPrintPreview::OnClose()
{
    ClosePreview();
}

BOOL CPrintPreview::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_PREVIEW_PRINT:
        OnPreviewPrint();
        return TRUE;
    case ID_PREVIEW_NEXT:
        if (m_info.m_nCurPage < m_info.GetMaxPage()) ShowPage(m_info.m_nCurPage + 1);
        return TRUE;
    case ID_PREVIEW_PREV:
        if (m_info.m_nCurPage > m_info.GetMinPage()) ShowPage(m_info.m_nCurPage - 1);
        return TRUE;
    case ID_PREVIEW_ZOOM_IN:
        SetZoom(m_nZoom + 1);
        return TRUE;
    case ID_PREVIEW_ZOOM_OUT:
        SetZoom(m_nZoom - 1);
        return TRUE;
    case ID_PREVIEW_CLOSE:
        ClosePreview();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

void CPrintPreview::ShowPage(UINT nPage)
{
    m_info.m_nCurPage = nPage;
    RenderPage();
    UpdateButtons();
    if (m_hWnd) Invalidate(FALSE);
}

void CPrintPreview::RenderPage()
{
    FreePage();
    const int w = ::GetDeviceCaps(m_hPrinterDC, HORZRES), h = ::GetDeviceCaps(m_hPrinterDC, VERTRES);
    const int dpiX = std::max(1, ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSX));
    const int dpiY = std::max(1, ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSY));
    // The picture's frame is the whole page, in hundredths of a millimetre: it plays back onto the page's place.
    RECT frame = {0, 0, ::MulDiv(w, 2540, dpiX), ::MulDiv(h, 2540, dpiY)};
    HDC hMeta = ::CreateEnhMetaFileA(m_hPrinterDC, nullptr, &frame, nullptr);
    if (!hMeta) return;
    {
        BorrowedDC dc(hMeta);
        m_info.m_rectDraw.SetRect(0, 0, w, h);
        try {
            OnPrint(&dc, &m_info);
        } catch (const std::exception&) {
            // the page shows what was drawn before the failure
        }
    }
    m_hPage = ::CloseEnhMetaFile(hMeta);
}

void CPrintPreview::FreePage()
{
    if (m_hPage) ::DeleteEnhMetaFile(m_hPage);
    m_hPage = nullptr;
}

void CPrintPreview::UpdateButtons()
{
    auto enable = [this](UINT nID, bool bEnable) {
        for (size_t i = 0; i < sizeof kButtons / sizeof kButtons[0]; ++i)
            if (kButtons[i].nID == nID && m_hButtons[i]) ::EnableWindow(m_hButtons[i], bEnable);
    };
    enable(ID_PREVIEW_NEXT, m_info.m_nCurPage < m_info.GetMaxPage());
    enable(ID_PREVIEW_PREV, m_info.m_nCurPage > m_info.GetMinPage());
    enable(ID_PREVIEW_ZOOM_IN, m_nZoom < kMaxZoom);
    enable(ID_PREVIEW_ZOOM_OUT, m_nZoom > 0);
}

void CPrintPreview::SetZoom(int nZoom)
{
    nZoom = std::max(0, std::min(kMaxZoom, nZoom));
    if (nZoom == m_nZoom) return;
    // The middle of what is shown stays in the middle.
    const CSize before = PageSize();
    const CRect area = PageArea();
    const double cx = before.cx > 0 ? (m_ptScroll.x + area.Width() / 2.0) / before.cx : 0.5;
    const double cy = before.cy > 0 ? (m_ptScroll.y + area.Height() / 2.0) / before.cy : 0.5;
    m_nZoom = nZoom;
    const CSize after = PageSize();
    m_ptScroll = CPoint(int(cx * after.cx - area.Width() / 2.0), int(cy * after.cy - area.Height() / 2.0));
    UpdateScrollBars();
    UpdateButtons();
    Invalidate(FALSE);
}

CRect CPrintPreview::PageArea() const
{
    CRect rc(0, 0, 0, 0);
    if (!m_hWnd) return rc;
    GetClientRect(&rc);
    rc.top = std::min(rc.bottom, rc.top + m_nBarHeight);
    return rc;
}

CSize CPrintPreview::PageSize() const
{
    const CRect area = PageArea();
    const int w = m_info.m_rectDraw.Width(), h = m_info.m_rectDraw.Height();
    const int dpiX = m_hPrinterDC ? std::max(1, ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSX)) : 1;
    const int dpiY = m_hPrinterDC ? std::max(1, ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSY)) : 1;
    const double inchesW = double(w) / dpiX, inchesH = double(h) / dpiY;
    const double availW = area.Width() - 2 * kMargin, availH = area.Height() - 2 * kMargin;
    if (!(inchesW > 0) || !(inchesH > 0) || availW <= 0 || availH <= 0) return CSize(0, 0);
    const double fit = std::min(availW / inchesW, availH / inchesH) * double(1 << m_nZoom);
    return CSize(int(inchesW * fit), int(inchesH * fit));
}

CRect CPrintPreview::GetPageRect() const
{
    const CRect area = PageArea();
    const CSize size = PageSize();
    // Smaller than the frame: centred; larger: where the scroll bars put it.
    const int x = size.cx + 2 * kMargin <= area.Width() ? area.left + (area.Width() - size.cx) / 2
                                                       : area.left + kMargin - m_ptScroll.x;
    const int y = size.cy + 2 * kMargin <= area.Height() ? area.top + (area.Height() - size.cy) / 2
                                                        : area.top + kMargin - m_ptScroll.y;
    return CRect(x, y, x + size.cx, y + size.cy);
}

void CPrintPreview::UpdateScrollBars()
{
    if (!m_hWnd) return;
    const CRect area = PageArea();
    const CSize size = PageSize();
    const int extents[2] = {size.cx + 2 * kMargin, size.cy + 2 * kMargin};
    const int views[2] = {area.Width(), area.Height()};
    LONG* scroll[2] = {&m_ptScroll.x, &m_ptScroll.y};
    const int bars[2] = {SB_HORZ, SB_VERT};
    for (int i = 0; i < 2; ++i) {
        const int range = std::max(0, extents[i] - views[i]);
        *scroll[i] = std::max<LONG>(0, std::min<LONG>(*scroll[i], range));
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL};
        si.nMin = 0;
        si.nMax = range > 0 ? extents[i] - 1 : 0;
        si.nPage = range > 0 ? UINT(views[i]) : 0;
        si.nPos = *scroll[i];
        ::SetScrollInfo(m_hWnd, bars[i], &si, TRUE);
        ::ShowScrollBar(m_hWnd, bars[i], range > 0);
    }
}

void CPrintPreview::Scroll(int nBar, UINT nSBCode)
{
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    if (!::GetScrollInfo(m_hWnd, nBar, &si)) return;
    const int line = 32, page = std::max(1, int(si.nPage) - line);
    int pos = si.nPos;
    switch (nSBCode) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
    }
    (nBar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y) = pos;
    UpdateScrollBars();
    Invalidate(FALSE);
}

void CPrintPreview::OnHScroll(UINT nSBCode, UINT, CScrollBar*) { Scroll(SB_HORZ, nSBCode); }
void CPrintPreview::OnVScroll(UINT nSBCode, UINT, CScrollBar*) { Scroll(SB_VERT, nSBCode); }

void CPrintPreview::OnSize(UINT, int, int)
{
    UpdateScrollBars();
    Invalidate(FALSE);
}

BOOL CPrintPreview::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPrintPreview::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const CRect area = PageArea();
    ::FillRect(dc, CRect(client.left, client.top, client.right, area.top), ::GetSysColorBrush(COLOR_BTNFACE));
    ::FillRect(dc, area, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    const CRect page = GetPageRect();
    if (page.IsRectEmpty()) return;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    // A shadow, the white paper and its edge, then the page's picture on it.
    CRect shadow = page;
    shadow.OffsetRect(3, 3);
    ::FillRect(dc, shadow, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    ::FillRect(dc, page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::FrameRect(dc, page, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    if (m_hPage) {
        ::IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
        ::PlayEnhMetaFile(dc, m_hPage, page);
    }
    ::RestoreDC(dc, saved);
}
