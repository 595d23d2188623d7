/*
 * Draws and runs a tab strip with two scroll buttons at its left end and overlapping slanted tabs
 * after them. Changes to items, font, size or scroll position go through RecalcLayout, which
 * measures the tabs from x = 0, shifts them to the first visible one and builds the regions that
 * HitTest and Draw use. Mouse handlers change the selection or the button states and tell the
 * parent through WM_NOTIFY; OnPaint only reads the results. Measuring must come before each
 * positioning, because positioning shifts the measured rectangles in place.
 */
#include "ui/CustomTabCtrl.h"

#include "ui/ThemeUtil.h"

#include <tchar.h>
#include <vssym32.h>

#include <new>
#include <stdexcept>

namespace {

const TCHAR kClassName[] = _T("CCustomTabCtrl");
const UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;  // 0x000B
const UINT_PTR kRepeatTimer = 1;
const UINT kRepeatPeriod = 100;  // ms between timer ticks
const DWORD kRepeatDelay = 250;  // ms between scroll steps of a held button

// Four 8 x 7 glyphs side by side, most significant bit leftmost, 0 = glyph pixel.
// Glyph 1 is the left arrow, glyph 2 the right arrow.
const BYTE kGlyphBits[7 * 4] = {
    0xbd, 0xfb, 0xdf, 0xbd,
    0xb9, 0xf3, 0xcf, 0x9d,
    0xb1, 0xe3, 0xc7, 0x8d,
    0xa3, 0xc7, 0xe3, 0xc5,
    0xb1, 0xe3, 0xc7, 0x8d,
    0xb9, 0xf3, 0xcf, 0x9d,
    0xbd, 0xfb, 0xdf, 0xbd,
};
const int kGlyphWidth = 8;
const int kGlyphHeight = 7;
const int kGlyphPrev = 1;
const int kGlyphNext = 2;

// Theme values of the "SPIN" class read for the scroll buttons.
const int kBgTypeImageFile = 0;  // BT_IMAGEFILE
const int kGlyphTypeImage = 1;   // GT_IMAGEGLYPH
const int kGlyphTypeFont = 2;    // GT_FONTGLYPH
const COLORREF kDefaultTransparent = RGB(255, 0, 255);

LOGFONT DefaultLogFont()
{
    LOGFONT lf{};
    // A positive height asks for the height of the character cell, a negative one would ask for
    // that of the characters alone.
    lf.lfHeight = 12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_CHARACTER_PRECIS;
    lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpyn(lf.lfFaceName, _T("Microsoft Sans Serif"), LF_FACESIZE);
    return lf;
}

// LineTo leaves out the end point, so outlines are built from lines where the next one starts on
// the pixel the last one left open.
void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

}  // namespace

// ---------------------------------------------------------------------------
// CCustomTabCtrlItem

CCustomTabCtrlItem::CCustomTabCtrlItem(LPCTSTR pszText, DWORD dwData)
    : m_sText(pszText), m_dwData(dwData)
{
}

// Turns the shape into a polygon for filling and hit testing; it must run again whenever rectangle
// or shape change. With m_rect (100, 1, 154, 19) h is 18, and a full tab runs (100, 1), (104, 9),
// (109, 19), (145, 19), (150, 9), (154, 1).
void CCustomTabCtrlItem::ComputeRgn()
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const int h = B - T;
    POINT pts[6] = {};
    switch (m_bShape) {
    case SHAPE_STUB_SELECTED:
        pts[0] = {L, T};
        pts[1] = {L, B};
        // Stubs need only three corners. The remaining points repeat the last one, so that one
        // call with six points serves all shapes.
        for (int i = 2; i < 6; ++i)
            pts[i] = {L + h / 2, T};
        break;
    case SHAPE_STUB:
        pts[0] = {L, T};
        pts[1] = {L + h / 4, h / 2};
        for (int i = 2; i < 6; ++i)
            pts[i] = {L, B};
        break;
    case SHAPE_FULL:
    case SHAPE_OVERLAPPED:
        pts[0] = {L, T};
        pts[1] = {L + h / 4, h / 2};
        pts[2] = {L + h / 2, B};
        pts[3] = {R - h / 2, B};
        pts[4] = {R - h / 4, h / 2};
        // An overlapped tab gives up its upper right corner, because the next tab starts there. In
        // the example above the last point is (145, 1) and not (154, 1).
        pts[5] = m_bShape == SHAPE_FULL ? POINT{R, T} : POINT{R - h / 2, T};
        break;
    default:  // hidden: six times (0, 0)
        break;
    }
    // The old region has to go first, as a CRgn that already holds a handle cannot take a new one.
    m_rgn.DeleteObject();
    m_rgn.CreatePolygonRgn(pts, 6, WINDING);
}

BOOL CCustomTabCtrlItem::HitTest(CPoint pt) const
{
    return m_bShape != SHAPE_HIDDEN && m_rgn.GetSafeHandle() && m_rgn.PtInRegion(pt);
}

// Works in two passes, the fill from the region and then the outline from m_rect, so both must
// come from the same layout. The text is centred between the slopes, which are h / 2 wide on
// either side.
void CCustomTabCtrlItem::Draw(CDC* pDC, CFont* pFont) const
{
    const COLORREF clrFill = ::GetSysColor(m_fSelected ? COLOR_WINDOW : COLOR_BTNFACE);
    const COLORREF clrText = ::GetSysColor(m_fSelected ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);

    CBrush brFill(clrFill);
    if (m_rgn.GetSafeHandle())
        pDC->FillRgn(const_cast<CRgn*>(&m_rgn), &brFill);

    CPen penDark(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen penShadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* pOldPen = pDC->SelectObject(&penDark);

    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const int h = B - T;
    if (m_bShape == SHAPE_FULL || m_bShape == SHAPE_OVERLAPPED) {
        Line(pDC, L, T, L + h / 2, B);
        pDC->SelectObject(&penShadow);
        Line(pDC, L + h / 2, B, R - h / 2, B);
        if (!m_fSelected)
            Line(pDC, R - h / 2 - 1, B, R - 1, T);
        pDC->SelectObject(&penDark);
        Line(pDC, R - h / 2, B, R, T);

        CRect rcLabel(m_rect);
        rcLabel.DeflateRect(h / 2, 2, h / 2, 2);
        CFont* pOldFont = pDC->SelectObject(pFont);
        const COLORREF clrOldBk = pDC->SetBkColor(clrFill);
        const COLORREF clrOldText = pDC->SetTextColor(clrText);
        pDC->DrawText(m_sText, rcLabel, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        pDC->SetTextColor(clrOldText);
        pDC->SetBkColor(clrOldBk);
        pDC->SelectObject(pOldFont);
    } else if (m_bShape == SHAPE_STUB_SELECTED || m_bShape == SHAPE_STUB) {
        // Of a stub only the slanted right end of the tab scrolled away to the left is seen, so
        // one line is enough and no text is drawn.
        Line(pDC, L, B, L + h / 2, T);
        if (!m_fSelected) {
            pDC->SelectObject(&penShadow);
            Line(pDC, L - 1, B, L + h / 2 - 1, T);
        }
    }
    // The old pen goes back before penDark and penShadow are destroyed at the end of the method.
    pDC->SelectObject(pOldPen);
}

// ---------------------------------------------------------------------------
// CCustomTabCtrl

BEGIN_MESSAGE_MAP(CCustomTabCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
END_MESSAGE_MAP()

CCustomTabCtrl::CCustomTabCtrl()
{
    // No redraw is asked for, as there is neither a window nor an item yet.
    SetControlFont(DefaultLogFont(), FALSE);
    // Four glyphs of 8 pixels make rows of 32 bits, or 4 bytes. CreateBitmap wants rows of even
    // byte length, so the table needs no padding.
    m_bmpGlyphsMono.CreateBitmap(4 * kGlyphWidth, kGlyphHeight, 1, 1, kGlyphBits);
    if (!RegisterWindowClass())
        throw std::runtime_error("CCustomTabCtrl: the window class cannot be registered");
}

CCustomTabCtrl::~CCustomTabCtrl()
{
    // Destroy the window while this object's handlers still exist.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    // The window is gone by now, so no paint or mouse handler can still reach the items or the
    // images.
    m_aItems.clear();
    DeleteThemeImages();
}

// The class is shared by the controls of this module: the first one registers it and the later
// ones find it. CWnd puts its own procedure in front of DefWindowProc when a window is created.
BOOL CCustomTabCtrl::RegisterWindowClass()
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASS wc{};
    if (::GetClassInfo(hInst, kClassName, &wc))
        return TRUE;
    wc = WNDCLASS{};
    wc.style = kClassStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = nullptr;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
}

// The set-up may already have run during window creation. m_hWndSetUp records the handle it ran
// for, so it is done here only if that has not happened.
BOOL CCustomTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(kClassName, _T(""), dwStyle, rect, pParentWnd, nID))
        return FALSE;
    if (m_hWndSetUp != m_hWnd)
        PreSubclassWindow();
    return TRUE;
}

// Layout comes last. Items inserted before the window existed were laid out with a client height
// of 0 and get their real places here.
void CCustomTabCtrl::PreSubclassWindow()
{
    m_hWndSetUp = m_hWnd;
    LoadThemeFaces();
    ModifyStyle(0, WS_CLIPCHILDREN);
    RecalcLayout(LAYOUT_FILL, m_nItemSelected);
}

CRect CCustomTabCtrl::ClientRect() const
{
    CRect rc;
    // Without a window the rectangle is empty, so the layout code can run early with width and
    // height 0.
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &rc);
    return rc;
}

// ---------------------------------------------------------------------------
// Items

int CCustomTabCtrl::InsertItem(int nItem, LPCTSTR pszText, DWORD dwData)
{
    // An index equal to the count is allowed and appends.
    if (nItem < 0 || nItem > GetItemCount())
        return CTCERR_INDEXOUTOFRANGE;
    // NotifyParent copies the text into a buffer of CTC_MAX_TEXT + 1 characters, so the limit
    // ensures that nothing is cut off there. A null text counts as empty.
    if (pszText && lstrlen(pszText) > CTC_MAX_TEXT)
        return CTCERR_TEXTTOOLONG;
    try {
        auto pItem = std::make_unique<CCustomTabCtrlItem>(pszText ? pszText : _T(""), dwData);
        m_aItems.insert(m_aItems.begin() + nItem, std::move(pItem));
    } catch (const std::bad_alloc&) {
        return CTCERR_NOMEMORY;
    }
    // Keeps the selection on the same tab: with tab 2 selected, an insert at 1 moves it to 3. With
    // no selection the value is -1 and stays so.
    if (m_nItemSelected >= nItem)
        ++m_nItemSelected;
    RecalcLayout(LAYOUT_FILL, nItem);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return nItem;
}

void CCustomTabCtrl::DeleteAllItems()
{
    m_aItems.clear();
    m_nItemSelected = -1;
    RecalcLayout(LAYOUT_FILL, -1);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Makes the tab the first visible one, and the layout then scrolls back as far as free space on
// the right allows. The parent is not notified; only a mouse press does that.
int CCustomTabCtrl::SetCurSel(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return CTCERR_INDEXOUTOFRANGE;
    if (m_nItemSelected >= 0 && m_nItemSelected < GetItemCount())
        m_aItems[m_nItemSelected]->m_fSelected = FALSE;
    m_aItems[nItem]->m_fSelected = TRUE;
    m_nItemSelected = nItem;
    m_nFirstVisibleItem = nItem;
    RecalcLayout(LAYOUT_FILL, nItem);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

int CCustomTabCtrl::GetItemText(int nItem, CString& sText) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return CTCERR_INDEXOUTOFRANGE;
    sText = m_aItems[nItem]->m_sText;
    return 0;
}

int CCustomTabCtrl::SetItemData(int nItem, DWORD dwData)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return CTCERR_INDEXOUTOFRANGE;
    m_aItems[nItem]->m_dwData = dwData;
    return 0;
}

BOOL CCustomTabCtrl::GetItemOutline(int nItem, CRect& rect) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // For a hidden tab this is the measured place before any shift, so check the shape before
    // using it as a position on screen.
    rect = m_aItems[nItem]->m_rect;
    return TRUE;
}

BOOL CCustomTabCtrl::GetItemTextBox(int nItem, CRect& rect) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // Empty for hidden tabs and for the stub, as neither shows its text.
    rect = m_aItems[nItem]->m_rectText;
    return TRUE;
}

int CCustomTabCtrl::GetItemShape(int nItem) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return CTCERR_INDEXOUTOFRANGE;
    return m_aItems[nItem]->m_bShape;
}

// ---------------------------------------------------------------------------
// Fonts

void CCustomTabCtrl::SetControlFont(const LOGFONT& lf, BOOL fRedraw)
{
    // A CFont can take a new handle only after the old one is gone. If lf cannot be realized the
    // default font steps in.
    m_Font.DeleteObject();
    m_FontSelected.DeleteObject();
    if (!m_Font.CreateFontIndirect(&lf)) {
        const LOGFONT lfDefault = DefaultLogFont();
        m_Font.CreateFontIndirect(&lfDefault);
    }
    LOGFONT lfBold{};
    // The bold font is derived from the font really in use, so it matches even after the fallback.
    // It also sets the tab widths, see MeasureItems.
    if (m_Font.GetSafeHandle() && m_Font.GetLogFont(&lfBold)) {
        lfBold.lfWeight = FW_BOLD;
        m_FontSelected.CreateFontIndirect(&lfBold);
    }
    if (fRedraw) {
        RecalcLayout(LAYOUT_FILL, m_nItemSelected);
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// ---------------------------------------------------------------------------
// Layout

void CCustomTabCtrl::MeasureItems()
{
    // Lays the tabs out from x = 0, using the bold font for all of them so that a tab keeps its
    // width when it is selected. At height 20 a text 30 wide gives a tab 30 + 20 + 4 = 54 wide,
    // and the next starts at 44, because neighbours overlap by half the height.
    const int H = ClientRect().Height();
    // Without a window this is the screen's context, so texts can be measured before Create.
    CClientDC dc(m_hWnd ? this : nullptr);
    HDC hDC = dc.GetSafeHdc();
    HGDIOBJ hOldFont = nullptr;
    if (hDC && m_FontSelected.GetSafeHandle())
        hOldFont = ::SelectObject(hDC, m_FontSelected.GetSafeHandle());
    int x = 0;
    for (auto& pItem : m_aItems) {
        int nWidth = 0;
        if (hDC) {
            RECT rc = {0, 0, 0, 0};
            if (::DrawText(hDC, pItem->m_sText, -1, &rc, DT_CALCRECT))
                nWidth = rc.right - rc.left;
        }
        pItem->m_rect.SetRect(x, 1, x + nWidth + H + 4, H - 1);
        pItem->m_rectText.SetRect(x + H / 2, 1, x + H / 2 + nWidth + 4, H - 1);
        x += pItem->m_rect.Width() - H / 2;
    }
    if (hOldFont)
        ::SelectObject(hDC, hOldFont);
}

// Moves the freshly measured tabs so that the first visible one starts right of the buttons. At
// height 20 the buttons take B = 37 pixels. With tabs 54 wide and tab 2 first, nShift goes 37, -7,
// -51, and tab 2 moves from 88 to 37. A second call without MeasureItems would shift the tabs
// twice.
void CCustomTabCtrl::PositionItems()
{
    const int H = ClientRect().Height();
    const int w = H - 3;
    const int B = 2 * w + 3;
    const int f = m_nFirstVisibleItem;
    const int n = GetItemCount();
    int nShift = B;
    for (int i = 0; i < n; ++i) {
        CCustomTabCtrlItem& item = *m_aItems[i];
        if (i < f - 1) {
            item.m_bShape = CCustomTabCtrlItem::SHAPE_HIDDEN;
            nShift -= item.m_rect.Width() - H / 2;
            item.m_rectText.SetRectEmpty();
        } else if (i == f - 1) {
            // The tab just before the first visible one is reduced to a narrow end at the buttons'
            // edge, as a sign that more lies to the left.
            item.m_bShape = item.m_fSelected ? CCustomTabCtrlItem::SHAPE_STUB_SELECTED
                                             : CCustomTabCtrlItem::SHAPE_STUB;
            nShift -= item.m_rect.Width() - H / 2;
            item.m_rect.SetRect(B, 1, B + H / 2, H - 1);
            item.m_rectText.SetRectEmpty();
        } else {
            // The selected tab is drawn over its neighbours, and the last has none to its right,
            // so both keep the complete outline.
            item.m_bShape = (item.m_fSelected || i == n - 1) ? CCustomTabCtrlItem::SHAPE_FULL
                                                             : CCustomTabCtrlItem::SHAPE_OVERLAPPED;
            item.m_rect.OffsetRect(nShift, 0);
            item.m_rectText.OffsetRect(nShift, 0);
        }
        item.ComputeRgn();
    }
}

void CCustomTabCtrl::Step(int nFirstVisible)
{
    m_nFirstVisibleItem = nFirstVisible;
    MeasureItems();
    PositionItems();
}

// Rebuilds all positions and may change the first visible tab, as nKind asks. Only
// LAYOUT_SHOW_SELECTED looks at nItem. Repainting is left to the caller.
void CCustomTabCtrl::RecalcLayout(int nKind, int nItem)
{
    MeasureItems();
    // The first layout brings the buttons to life. A hot or pressed state is left as it is, so a
    // held button stays pressed while it scrolls.
    if (m_nPrevState == BTN_NONE)
        m_nPrevState = BTN_NORMAL;
    if (m_nNextState == BTN_NONE)
        m_nNextState = BTN_NORMAL;
    const int n = GetItemCount();
    // The reference to the last item below needs at least one item.
    if (n == 0)
        return;

    const CRect rcClient = ClientRect();
    const int W = rcClient.Width();
    const int H = rcClient.Height();
    const int B = 2 * (H - 3) + 3;
    // A reference and not a copy: the loops below move the tabs and then read the new edge through
    // it.
    const CCustomTabCtrlItem& last = *m_aItems[n - 1];

    switch (nKind) {
    case LAYOUT_SCROLL_LEFT:
        // Needed even if no step follows, since the measuring above has put the tabs back to x =
        // 0.
        PositionItems();
        if (m_nFirstVisibleItem > 0)
            Step(m_nFirstVisibleItem - 1);
        break;
    case LAYOUT_SCROLL_RIGHT:
        PositionItems();
        // Scrolls on only while the last tab still runs past the right edge, and stops at the last
        // tab at the latest.
        if (W < last.m_rect.right && m_nFirstVisibleItem != n - 1)
            Step(m_nFirstVisibleItem + 1);
        break;
    case LAYOUT_SHOW_SELECTED: {
        PositionItems();
        if (nItem < 0 || nItem >= n)
            break;
        const CCustomTabCtrlItem& sel = *m_aItems[nItem];
        // A click on the stub brings that tab back as the first visible one. It sits directly
        // before the first visible tab, so one step is enough.
        if (sel.m_bShape == CCustomTabCtrlItem::SHAPE_STUB_SELECTED ||
            sel.m_bShape == CCustomTabCtrlItem::SHAPE_STUB) {
            Step(m_nFirstVisibleItem - 1);
            break;
        }
        // Scrolls right until the tab's right edge fits the window. It gives up once the tab has
        // reached the buttons, where a tab wider than the space left cannot fit any better.
        while (m_nFirstVisibleItem < nItem && sel.m_bShape == CCustomTabCtrlItem::SHAPE_FULL) {
            if (sel.m_rect.right <= W || sel.m_rect.left <= B)
                break;
            Step(m_nFirstVisibleItem + 1);
        }
        break;
    }
    case LAYOUT_FILL:
    default: {
        PositionItems();
        bool fDecreased = false;
        // Goes back one tab at a time while there is free space on the right, and so ends one step
        // too far; the Step after the loop corrects that. With width 200 and five tabs 54 wide,
        // starting at tab 4, the right edge goes 91, 135, 179, 223, and the layout returns to tab
        // 2 with 179. If all tabs fit, the index reaches -1 and comes back to 0.
        while (m_nFirstVisibleItem >= 0 && last.m_rect.right < W) {
            --m_nFirstVisibleItem;
            fDecreased = true;
            if (m_nFirstVisibleItem >= 0) {
                MeasureItems();
                PositionItems();
            }
        }
        if (fDecreased)
            Step(m_nFirstVisibleItem + 1);
        break;
    }
    }
}

int CCustomTabCtrl::HitTest(CPoint pt) const
{
    const int H = ClientRect().Height();
    const int w = H - 3;
    if (m_nPrevState != BTN_NONE && PrevHitBox(w, H).PtInRect(pt))
        return CTCHT_PREVBUTTON;
    if (m_nNextState != BTN_NONE && NextHitBox(w, H).PtInRect(pt))
        return CTCHT_NEXTBUTTON;
    // Lower indices are tried first, so where the selected tab's right slope covers its neighbour,
    // the selected tab gets the hit.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_aItems[i]->HitTest(pt))
            return i;
    }
    return CTCHT_NOWHERE;
}

// ---------------------------------------------------------------------------
// Notifications and input

void CCustomTabCtrl::NotifyParent(UINT nCode, int nItem, CPoint pt)
{
    CUSTOMTABNOTIFY nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    nm.hdr.code = nCode;
    nm.nItem = nItem;
    // For a press on a button or on empty space the text stays empty and the data 0, while nItem
    // carries the hit code.
    if (nItem >= 0 && nItem < GetItemCount()) {
        const CCustomTabCtrlItem& item = *m_aItems[nItem];
        lstrcpyn(nm.szText, item.m_sText, CTC_MAX_TEXT + 1);
        nm.dwData = item.m_dwData;
        nm.rectText = item.m_rectText;
        nm.fSelected = item.m_fSelected;
    }
    nm.ptHitTest = pt;
    nm.fHighlighted = FALSE;
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent)
        ::SendMessage(hParent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Shared by single and double clicks. The capture makes sure the release arrives even if the
// pointer has left the strip. A button scrolls at once and then repeats by timer; a tab becomes
// selected and is scrolled into view.
void CCustomTabCtrl::PressSteps(int nHit, CPoint point)
{
    ::SetCapture(m_hWnd);
    if (nHit == CTCHT_PREVBUTTON || nHit == CTCHT_NEXTBUTTON) {
        m_nButtonIDDown = nHit;
        if (nHit == CTCHT_PREVBUTTON) {
            m_nPrevState = BTN_PRESSED;
            RecalcLayout(LAYOUT_SCROLL_LEFT, m_nItemSelected);
        } else {
            m_nNextState = BTN_PRESSED;
            RecalcLayout(LAYOUT_SCROLL_RIGHT, m_nItemSelected);
        }
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        // The time of the first step is the base for OnTimer. Ticks come about every 100 ms and a
        // step needs 250 ms, so a held button scrolls on roughly every third tick.
        m_dwLastRepeatTime = ::GetTickCount();
        ::SetTimer(m_hWnd, kRepeatTimer, kRepeatPeriod, nullptr);
        return;
    }
    m_nButtonIDDown = CTCHT_NOWHERE;
    // A parent may have changed the items while handling the press notification.
    if (nHit < 0 || nHit >= GetItemCount())
        return;
    const int nOld = m_nItemSelected;
    if (nOld >= 0 && nOld < GetItemCount())
        m_aItems[nOld]->m_fSelected = FALSE;
    m_aItems[nHit]->m_fSelected = TRUE;
    m_nItemSelected = nHit;
    RecalcLayout(LAYOUT_SHOW_SELECTED, nHit);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Comes last, when flags and layout are complete, because the parent may query or change the
    // control in its handler. Pressing the selected tab again sends nothing.
    if (nHit != nOld)
        NotifyParent(CTN_SELECTIONCHANGED, m_nItemSelected, point);
}

void CCustomTabCtrl::OnLButtonDown(UINT /*nFlags*/, CPoint point)
{
    // The hit is taken before the parent is told, and PressSteps checks it once more because the
    // handler may have removed items.
    const int nHit = HitTest(point);
    NotifyParent(CTN_LEFTPRESS, nHit, point);
    PressSteps(nHit, point);
    Default();
}

void CCustomTabCtrl::OnLButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    // The window class asks for double clicks, so the second of two quick presses comes here.
    // Treating it as a press lets fast clicking on a button scroll each time; CTN_LEFTPRESS is not
    // sent for it.
    PressSteps(HitTest(point), point);
    Default();
}

void CCustomTabCtrl::StopButtons()
{
    if (m_nPrevState != BTN_NONE || m_nNextState != BTN_NONE) {
        m_nPrevState = BTN_NORMAL;
        m_nNextState = BTN_NORMAL;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::KillTimer(m_hWnd, kRepeatTimer);
    }
}

void CCustomTabCtrl::OnLButtonUp(UINT /*nFlags*/, CPoint /*point*/)
{
    StopButtons();
    m_nButtonIDDown = CTCHT_NOWHERE;
    ::ReleaseCapture();
}

// Only reports the hit; the selection stays as it is.
void CCustomTabCtrl::OnRButtonDown(UINT /*nFlags*/, CPoint point)
{
    NotifyParent(CTN_RIGHTPRESS, HitTest(point), point);
    Default();
}

void CCustomTabCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Leave tracking ends once it has fired, so it is requested again on each move.
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 0;
    ::TrackMouseEvent(&tme);

    const int H = ClientRect().Height();
    const int w = H - 3;
    auto track = [&](int& nState, const CRect& rcHit, int nButton) {
        if (nState == BTN_NONE)
            return;
        if (rcHit.PtInRect(point)) {
            // m_nButtonIDDown outlasts a move off the button, so coming back with the mouse still
            // down presses it again. While the pointer is off it the state is normal, and OnTimer
            // does not scroll.
            if (m_nButtonIDDown == nButton)
                nState = BTN_PRESSED;
            else if (m_nButtonIDDown == CTCHT_NOWHERE && !(nFlags & MK_LBUTTON))
                nState = BTN_HOT;
            else
                nState = BTN_NORMAL;
        } else {
            nState = BTN_NORMAL;
        }
    };
    track(m_nPrevState, PrevHitBox(w, H), CTCHT_PREVBUTTON);
    track(m_nNextState, NextHitBox(w, H), CTCHT_NEXTBUTTON);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCustomTabCtrl::OnMouseLeave()
{
    StopButtons();
}

void CCustomTabCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRepeatTimer) {
        const DWORD dwNow = ::GetTickCount();
        // Unsigned subtraction stays right when the tick counter wraps: from 100 ms before the
        // wrap to 100 ms after it gives 200.
        const bool fDue = dwNow - m_dwLastRepeatTime >= kRepeatDelay;
        if (m_nPrevState == BTN_PRESSED && fDue) {
            RecalcLayout(LAYOUT_SCROLL_LEFT, m_nItemSelected);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            m_dwLastRepeatTime = dwNow;
        } else if (m_nNextState == BTN_PRESSED && fDue) {
            RecalcLayout(LAYOUT_SCROLL_RIGHT, m_nItemSelected);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            m_dwLastRepeatTime = dwNow;
        }
    }
    Default();
}

void CCustomTabCtrl::OnSize(UINT /*nType*/, int cx, int cy)
{
    Default();
    // A minimised window reports size 0, for which no layout is made. After widening, the fill
    // layout brings back tabs that had been scrolled off to the left.
    if (cx && cy)
        RecalcLayout(LAYOUT_FILL, m_nItemSelected);
}

BOOL CCustomTabCtrl::OnEraseBkgnd(CDC* /*pDC*/)
{
    // OnPaint covers the whole client area from a bitmap, so erasing first would only cause
    // flicker.
    return TRUE;
}

// ---------------------------------------------------------------------------
// Painting

void CCustomTabCtrl::DrawGlyph(CDC* pDC, CPoint pt, int nGlyph, COLORREF clr)
{
    // Draws the glyph without touching its surroundings, by XOR, AND and XOR. Outside the glyph
    // the mask is white and the two XOR steps cancel out; inside, the AND makes the pixel black
    // and the last XOR leaves clr. If a bitmap or context cannot be made, the glyph is left out.
    CDC dcMono;
    CDC dcColor;
    CBitmap bmpColor;
    if (!dcMono.CreateCompatibleDC(pDC) || !dcColor.CreateCompatibleDC(pDC) ||
        !bmpColor.CreateCompatibleBitmap(pDC, kGlyphWidth, kGlyphHeight))
        return;
    CBitmap* pOldMono = dcMono.SelectObject(&m_bmpGlyphsMono);
    CBitmap* pOldColor = dcColor.SelectObject(&bmpColor);
    const int xSrc = nGlyph * kGlyphWidth;

    // Colour copy: glyph pixels (0 bits) in clr, the others white.
    dcColor.SetBkColor(RGB(255, 255, 255));
    // When a monochrome bitmap is copied to a colour one, 0 bits take the target's text colour and
    // 1 bits its background colour.
    dcColor.SetTextColor(clr);
    dcColor.BitBlt(0, 0, kGlyphWidth, kGlyphHeight, &dcMono, xSrc, 0, SRCCOPY);

    const COLORREF clrOldBk = pDC->SetBkColor(RGB(255, 255, 255));
    const COLORREF clrOldText = pDC->SetTextColor(RGB(0, 0, 0));
    pDC->BitBlt(pt.x, pt.y, kGlyphWidth, kGlyphHeight, &dcColor, 0, 0, SRCINVERT);
    pDC->BitBlt(pt.x, pt.y, kGlyphWidth, kGlyphHeight, &dcMono, xSrc, 0, SRCAND);
    pDC->BitBlt(pt.x, pt.y, kGlyphWidth, kGlyphHeight, &dcColor, 0, 0, SRCINVERT);
    pDC->SetTextColor(clrOldText);
    pDC->SetBkColor(clrOldBk);

    dcColor.SelectObject(pOldColor);
    dcMono.SelectObject(pOldMono);
}

// The bitmap holds four pictures of equal size, side by side or one below the other. A horizontal
// bitmap 64 wide has pictures of 16, so state 2 starts at x = 32. Margins come as left, right,
// top, bottom; corners keep their size, edges stretch one way and the centre both.
void CCustomTabCtrl::DrawNineGrid(CDC* pDC, HBITMAP hBmp, BOOL fHorz, const int margins[4], int nState,
                                  const CRect& rect)
{
    BITMAP bm{};
    if (!hBmp || !::GetObject(hBmp, sizeof(bm), &bm))
        return;
    CDC dcSrc;
    if (!dcSrc.CreateCompatibleDC(pDC))
        return;
    HGDIOBJ hOld = dcSrc.SelectObject(static_cast<HGDIOBJ>(hBmp));

    const int sw = fHorz ? bm.bmWidth / 4 : bm.bmWidth;
    const int sh = fHorz ? bm.bmHeight : bm.bmHeight / 4;
    const int sx = fHorz ? nState * sw : 0;
    const int sy = fHorz ? 0 : nState * sh;
    const int l = margins[0], r = margins[1], t = margins[2], b = margins[3];
    const int dw = rect.Width(), dh = rect.Height();

    auto copy = [&](int x, int y, int cx, int cy, int xs, int ys) {
        // Margins of 0, or wider than the target leaves room for, give empty or negative parts,
        // which are skipped.
        if (cx > 0 && cy > 0)
            pDC->BitBlt(x, y, cx, cy, &dcSrc, xs, ys, SRCCOPY);
    };
    auto stretch = [&](int x, int y, int cx, int cy, int xs, int ys, int cxs, int cys) {
        if (cx > 0 && cy > 0 && cxs > 0 && cys > 0)
            pDC->StretchBlt(x, y, cx, cy, &dcSrc, xs, ys, cxs, cys, SRCCOPY);
    };
    const int nOldMode = pDC->SetStretchBltMode(COLORONCOLOR);
    // Corners, unscaled.
    copy(rect.left, rect.top, l, t, sx, sy);
    copy(rect.right - r, rect.top, r, t, sx + sw - r, sy);
    copy(rect.left, rect.bottom - b, l, b, sx, sy + sh - b);
    copy(rect.right - r, rect.bottom - b, r, b, sx + sw - r, sy + sh - b);
    // Edges and centre, stretched.
    stretch(rect.left + l, rect.top, dw - l - r, t, sx + l, sy, sw - l - r, t);
    stretch(rect.left + l, rect.bottom - b, dw - l - r, b, sx + l, sy + sh - b, sw - l - r, b);
    stretch(rect.left, rect.top + t, l, dh - t - b, sx, sy + t, l, sh - t - b);
    stretch(rect.right - r, rect.top + t, r, dh - t - b, sx + sw - r, sy + t, r, sh - t - b);
    stretch(rect.left + l, rect.top + t, dw - l - r, dh - t - b, sx + l, sy + t, sw - l - r, sh - t - b);
    pDC->SetStretchBltMode(nOldMode);

    dcSrc.SelectObject(hOld);
}

void CCustomTabCtrl::DrawButtons(CDC* pDC, int H, int w)
{
    // At height 20 w is 17 and the frame 37 wide; the boxes are (1, 2, 18, 19) and (19, 2, 36,
    // 19), with one column between them. The fallback face of the right button is widened by a
    // pixel to cover that column.
    const int B = 2 * w + 3;
    CPen penFrame(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* pOldPen = pDC->SelectObject(&penFrame);
    pDC->Rectangle(0, 1, B, H);  // the context's default brush fills it white
    pDC->SelectObject(pOldPen);

    struct Button {
        CRect box;
        int nState;
        HBITMAP hBmp;
        BOOL fHorz;
        const int* margins;
        int nGlyph;
        bool fNext;
    };
    const Button buttons[2] = {
        {CRect(1, 2, w + 1, H - 1), m_nPrevState, m_hBmpPrev, m_fBmpPrevHorz, m_marginsPrev, kGlyphPrev, false},
        {CRect(w + 2, 2, 2 * w + 2, H - 1), m_nNextState, m_hBmpNext, m_fBmpNextHorz, m_marginsNext, kGlyphNext,
         true},
    };
    for (const Button& btn : buttons) {
        const int s = btn.nState - 1;  // state index 0 normal, 1 hot, 2 pressed
        if (s < 0 || s > 3)
            continue;
        // Centres the glyph: in a 17 by 17 box it sits 4 pixels from the left and 5 from the top.
        const CPoint ptGlyph(btn.box.left + (btn.box.Width() - kGlyphWidth) / 2,
                             btn.box.top + (btn.box.Height() - kGlyphHeight) / 2);
        if (btn.hBmp) {
            DrawNineGrid(pDC, btn.hBmp, btn.fHorz, btn.margins, s, btn.box);
        } else {
            CRect rcFace(btn.box);
            if (btn.fNext)
                rcFace.left -= 1;
            UINT nFlags = DFCS_BUTTONPUSH;
            if (btn.nState == BTN_PRESSED)
                nFlags |= DFCS_PUSHED;
            pDC->DrawFrameControl(rcFace, DFC_BUTTON, nFlags);
        }
        DrawGlyph(pDC, ptGlyph, btn.nGlyph, m_rgbGlyph[s]);
    }
}

void CCustomTabCtrl::OnPaint()
{
    CPaintDC dc(this);
    // LoadThemeFaces drops both images when any part of the theme fails, so a missing left image
    // means classic drawing. The system colour is read at each paint and so follows a change of
    // colours.
    if (!m_hBmpPrev) {
        for (COLORREF& clr : m_rgbGlyph)
            clr = ::GetSysColor(COLOR_BTNTEXT);
    }

    const CRect rcClient = ClientRect();
    const int W = rcClient.Width();
    const int H = rcClient.Height();
    const int w = H - 3;
    const int B = 2 * w + 3;

    CDC dcMem;
    CBitmap bmpMem;
    // The paint context exists by now, so the area counts as painted even on this early return,
    // and Windows does not keep asking.
    if (W <= 0 || H <= 0 || !dcMem.CreateCompatibleDC(&dc) || !bmpMem.CreateCompatibleBitmap(&dc, W, H))
        return;
    CBitmap* pOldBmp = dcMem.SelectObject(&bmpMem);

    dcMem.FillSolidRect(rcClient, ::GetSysColor(COLOR_BTNFACE));

    if (m_nPrevState != BTN_NONE && m_nNextState != BTN_NONE)
        DrawButtons(&dcMem, H, w);

    const int n = GetItemCount();
    // Unselected tabs first and the selected one after them, so that it lies on top of both
    // neighbours.
    for (int i = 0; i < n; ++i) {
        const CCustomTabCtrlItem& item = *m_aItems[i];
        if (item.m_bShape != CCustomTabCtrlItem::SHAPE_HIDDEN && !item.m_fSelected)
            item.Draw(&dcMem, &m_Font);
    }
    const CCustomTabCtrlItem* pSel =
        (m_nItemSelected >= 0 && m_nItemSelected < n) ? m_aItems[m_nItemSelected].get() : nullptr;
    if (pSel && pSel->m_bShape != CCustomTabCtrlItem::SHAPE_HIDDEN)
        pSel->Draw(&dcMem, &m_FontSelected);

    CPen penDark(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* pOldPen = dcMem.SelectObject(&penDark);
    if (pSel && pSel->m_bShape != CCustomTabCtrlItem::SHAPE_HIDDEN) {
        // The line along the top is interrupted over the selected tab, which so looks open towards
        // the area above it. If that tab is scrolled out of view the line is unbroken.
        Line(&dcMem, B, 1, pSel->m_rect.left, 1);
        Line(&dcMem, pSel->m_rect.right, 1, rcClient.right, 1);
    } else {
        Line(&dcMem, B, 1, rcClient.right, 1);
    }
    dcMem.SelectObject(pOldPen);

    dc.BitBlt(0, 0, W, H, &dcMem, 0, 0, SRCCOPY);
    dcMem.SelectObject(pOldBmp);
}

// ---------------------------------------------------------------------------
// Visual style

void CCustomTabCtrl::DeleteThemeImages()
{
    if (m_hBmpPrev) {
        ::DeleteObject(m_hBmpPrev);
        m_hBmpPrev = nullptr;
    }
    if (m_hBmpNext) {
        ::DeleteObject(m_hBmpNext);
        m_hBmpNext = nullptr;
    }
}

LRESULT CCustomTabCtrl::OnThemeChanged(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    LoadThemeFaces();
    return 0;
}

// Takes button images, margins and glyph colours from the spin button theme. Old images go first
// and any failure removes what was loaded so far, so the control ends up with a full set or with
// none and then draws classic buttons.
void CCustomTabCtrl::LoadThemeFaces()
{
    DeleteThemeImages();
    CThemeUtil theme;
    if (!theme.OpenThemeData(m_hWnd, L"SPIN"))
        return;

    auto fail = [this]() { DeleteThemeImages(); };

    struct Face {
        int nPart;
        HBITMAP* phBmp;
        BOOL* pfHorz;
        int* margins;
    };
    const Face faces[2] = {
        {SPNP_DOWNHORZ, &m_hBmpPrev, &m_fBmpPrevHorz, m_marginsPrev},
        {SPNP_UPHORZ, &m_hBmpNext, &m_fBmpNextHorz, m_marginsNext},
    };
    for (const Face& face : faces) {
        int nBgType = -1;
        if (!theme.GetThemeEnumValue(face.nPart, 0, TMT_BGTYPE, &nBgType) || nBgType != kBgTypeImageFile)
            return fail();
        int nImageCount = 0;
        // DrawNineGrid divides the bitmap by four, so any other number of pictures is of no use.
        if (!theme.GetThemeInt(face.nPart, 0, TMT_IMAGECOUNT, &nImageCount) || nImageCount != 4)
            return fail();
        WCHAR szFile[MAX_PATH] = {};
        if (!theme.GetThemeFilename(face.nPart, 0, TMT_IMAGEFILE, szFile, MAX_PATH))
            return fail();
        *face.phBmp = theme.LoadThemeBitmap(szFile);
        if (!*face.phBmp)
            return fail();
        int nLayout = 0;
        if (!theme.GetThemeEnumValue(face.nPart, 0, TMT_IMAGELAYOUT, &nLayout))
            return fail();
        *face.pfHorz = nLayout != 0;
        MARGINS mg{};
        if (!theme.GetThemeMargins(face.nPart, 0, TMT_SIZINGMARGINS, &mg))
            return fail();
        face.margins[0] = mg.cxLeftWidth;
        face.margins[1] = mg.cxRightWidth;
        face.margins[2] = mg.cyTopHeight;
        face.margins[3] = mg.cyBottomHeight;
    }

    int nGlyphType = -1;
    if (!theme.GetThemeEnumValue(SPNP_DOWNHORZ, 0, TMT_GLYPHTYPE, &nGlyphType))
        return fail();
    if (nGlyphType == kGlyphTypeImage) {
        // A glyph picture is used only for its colours: the first pixel in each state's quarter
        // that is not transparent gives that state's colour. The shape still comes from the
        // built-in glyphs.
        COLORREF clrTransparent = kDefaultTransparent;
        if (!theme.GetThemeColor(SPNP_DOWNHORZ, 0, TMT_GLYPHTRANSPARENTCOLOR, &clrTransparent))
            return fail();
        WCHAR szFile[MAX_PATH] = {};
        if (!theme.GetThemeFilename(SPNP_DOWNHORZ, 0, TMT_GLYPHIMAGEFILE, szFile, MAX_PATH))
            return fail();
        CBitmap bmpGlyph;
        if (!bmpGlyph.Attach(theme.LoadThemeBitmap(szFile)))
            return fail();
        BITMAP bm{};
        CDC dcGlyph;
        if (!bmpGlyph.GetBitmap(&bm) || !dcGlyph.CreateCompatibleDC(nullptr))
            return fail();
        CBitmap* pOld = dcGlyph.SelectObject(&bmpGlyph);
        // The transparent colour doubles as the mark for "nothing found yet" in the scan below.
        for (COLORREF& clr : m_rgbGlyph)
            clr = clrTransparent;
        // The state pictures lie as the previous-button image's do.
        const bool fHorz = m_fBmpPrevHorz != FALSE;
        const int nOuter = fHorz ? bm.bmWidth : bm.bmHeight;
        const int nInner = fHorz ? bm.bmHeight : bm.bmWidth;
        const int nQuarter = nOuter / 4;
        bool fOk = nQuarter > 0;
        // Runs across the states line by line. With 33 pixels a quarter is 8, so o stops at 31 and
        // s stays within 0 to 3; o = 17 belongs to state 2. A quarter that ends without a visible
        // pixel makes the theme unusable.
        for (int o = 0; fOk && o < 4 * nQuarter; ++o) {
            const int s = o / nQuarter;
            for (int i = 0; i < nInner && m_rgbGlyph[s] == clrTransparent; ++i) {
                const COLORREF clr = fHorz ? dcGlyph.GetPixel(o, i) : dcGlyph.GetPixel(i, o);
                if (clr != CLR_INVALID && clr != clrTransparent)
                    m_rgbGlyph[s] = clr;
            }
            if ((o + 1) % nQuarter == 0 && m_rgbGlyph[s] == clrTransparent)
                fOk = false;
        }
        // Deselected before the check, so that the bitmap is free to be deleted on either way out.
        dcGlyph.SelectObject(pOld);
        if (!fOk)
            return fail();
    } else if (nGlyphType == kGlyphTypeFont) {
        // Theme states count from 1 and the colour array from 0, hence s + 1. Three entries cover
        // normal, hot and pressed.
        for (int s = 0; s < 3; ++s) {
            if (!theme.GetThemeColor(SPNP_UPHORZ, s + 1, TMT_GLYPHTEXTCOLOR, &m_rgbGlyph[s]))
                return fail();
        }
    } else {
        return fail();
    }
}
