/*
 * An owner-drawn button that shows a colour beside a drop-down arrow and opens a CColourPopup to
 * choose another. A click marks the button active and keeps the popup's window handle; the CPM_
 * messages that arrive at this control afterwards either pass on an interim colour or end the
 * selection. Both endings clear the active state and the handle, store the colour and then tell
 * the parent window. DrawItem relies on the arrow rectangle that SetWindowSize computes, so sizing
 * has to come before painting.
 */
#include "ui/ColourPicker.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CColourPicker, CButton)

BEGIN_MESSAGE_MAP(CColourPicker, CButton)
    ON_WM_CREATE()
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
    ON_MESSAGE(CPM_COLOURCHOSEN, OnSelEndOK)
    ON_MESSAGE(CPM_CHOICECANCELLED, OnSelEndCancel)
    ON_MESSAGE(CPM_COLOURCHANGED, OnSelChange)
END_MESSAGE_MAP()

CColourPicker::CColourPicker()
    : m_bActive(FALSE), m_crColour(::GetSysColor(COLOR_3DFACE)), m_rectArrow(0, 0, 0, 0),
      m_strDefaultText("Automatic"), m_strCustomText("More Colours..."), m_hPopup(nullptr)
{
}

// The handle is null again once a selection has ended, so this closes a popup that is still open;
// IsWindow covers one that has already gone.
CColourPicker::~CColourPicker()
{
    if (m_hPopup && ::IsWindow(m_hPopup))
        ::DestroyWindow(m_hPopup);
}

void CColourPicker::SetColour(COLORREF crColour)
{
    m_crColour = crColour;
    if (::IsWindow(m_hWnd))
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CColourPicker::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!CButton::SubclassDlgItem(nID, pParent))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

BOOL CColourPicker::SubclassWindow(HWND hWnd)
{
    if (!CButton::SubclassWindow(hWnd))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

void CColourPicker::PreSubclassWindow()
{
    // The owner-draw type replaces the button's former type, which is what routes painting to
    // DrawItem.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    SetWindowSize();
}

int CColourPicker::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetWindowSize();
    return 0;
}

// With 2-pixel edges and 17-pixel scroll thumbs, s is 17, the height 21 and the least width 38. A
// button 100 wide keeps its width and gets the arrow at x 81 to 98, y 2 to 19. Calling it again
// changes nothing, since the width only grows to the minimum and the height comes from the metrics
// alone.
void CColourPicker::SetWindowSize()
{
    const CSize m(::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
    const int s = std::max(std::max(int(5 * m.cx), ::GetSystemMetrics(SM_CXHTHUMB)),
                           std::max(int(5 * m.cy), ::GetSystemMetrics(SM_CYVTHUMB)));
    CRect rect;
    GetWindowRect(&rect);
    HWND hParent = ::GetParent(m_hWnd);
    // GetWindowRect gives screen coordinates, while MoveWindow expects a child's position relative
    // to its parent.
    if (hParent)
        ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rect), 2);
    const int cx = std::max(int(rect.Width()), int(2 * m.cx + 2 * s));
    const int cy = s + 2 * m.cy;
    MoveWindow(rect.left, rect.top, cx, cy, TRUE);
    m_rectArrow.SetRect(cx - s - m.cx, m.cy, cx - m.cx, cy - m.cy);
}

void CColourPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    HDC hdc = lpDrawItemStruct->hDC;
    CRect rect = lpDrawItemStruct->rcItem;
    UINT state = lpDrawItemStruct->itemState;
    // Keeps the arrow drawn pushed for as long as the popup is open, even after the mouse button
    // is released.
    if (m_bActive)
        state |= ODS_SELECTED;

    CRect rectArrow = m_rectArrow;
    ::DrawFrameControl(hdc, &rectArrow, DFC_SCROLL, DFCS_SCROLLDOWN | ((state & ODS_SELECTED) ? DFCS_PUSHED : 0));

    ::DrawEdge(hdc, &rect, EDGE_SUNKEN, BF_RECT);
    const CSize m(::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
    rect.DeflateRect(m.cx, m.cy);
    // Leaves the arrow out of the swatch: in a 100-pixel button the right edge goes from 98 to 81,
    // where the arrow begins.
    rect.right -= m_rectArrow.Width();

    // CLR_DEFAULT is a marker rather than a paintable colour, so the button face colour stands in
    // for it.
    const COLORREF c = m_crColour == CLR_DEFAULT ? ::GetSysColor(COLOR_3DFACE) : m_crColour;
    HBRUSH hBrush = ::CreateSolidBrush(c);
    ::FillRect(hdc, &rect, hBrush);
    ::DeleteObject(hBrush);

    if (state & ODS_FOCUS)
    {
        rect.DeflateRect(1, 1);
        ::DrawFocusRect(hdc, &rect);
    }
}

// SendMessage returns only after the parent has handled the message, so successive notifications
// arrive strictly in order.
void CColourPicker::NotifyParent(UINT nMessage, COLORREF crColour)
{
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent)
        ::SendMessage(hParent, nMessage, WPARAM(crColour), LPARAM(GetDlgCtrlID()));
}

void CColourPicker::OnClicked()
{
    m_bActive = TRUE;
    CRect rect;
    GetWindowRect(&rect);
    CColourPopup* pPopup = CColourPopup::Open(CPoint(rect.left, rect.bottom), m_crColour, this, m_strDefaultText,
                                              m_strCustomText);
    if (!pPopup)
    {
        m_bActive = FALSE; // no popup: the button must not stay pressed
        Invalidate();
        return;
    }
    m_hPopup = pPopup->GetSafeHwnd();
    NotifyParent(CPM_PALETTEOPENED, m_crColour);
}

// The state and colour are updated before the parent hears of it, so its handlers already see a
// closed picker with the new colour. CPM_COLOURCHANGED comes last and only if the colour differs
// from the one held before.
LRESULT CColourPicker::OnSelEndOK(WPARAM wParam, LPARAM /*lParam*/)
{
    const COLORREF crNew = COLORREF(wParam);
    m_bActive = FALSE;
    m_hPopup = nullptr;
    const COLORREF crOld = m_crColour;
    SetColour(crNew);
    NotifyParent(CPM_PALETTECLOSED, crNew);
    NotifyParent(CPM_COLOURCHOSEN, crNew);
    if (crNew != crOld)
        NotifyParent(CPM_COLOURCHANGED, crNew);
    return 1;
}

// The colour that comes with the cancel message is put back on the button, and no
// CPM_COLOURCHANGED follows.
LRESULT CColourPicker::OnSelEndCancel(WPARAM wParam, LPARAM /*lParam*/)
{
    const COLORREF crNew = COLORREF(wParam);
    m_bActive = FALSE;
    m_hPopup = nullptr;
    SetColour(crNew);
    NotifyParent(CPM_PALETTECLOSED, crNew);
    NotifyParent(CPM_CHOICECANCELLED, crNew);
    return 1;
}

// Passes an interim colour to the parent but leaves m_crColour alone, so OnSelEndOK can still
// compare the choice with the earlier colour.
LRESULT CColourPicker::OnSelChange(WPARAM wParam, LPARAM /*lParam*/)
{
    NotifyParent(CPM_COLOURCHANGED, COLORREF(wParam));
    return 1;
}
