/*
 * Runs a pop-up that shows a text without taking part in input. Show sizes the window, draws into
 * it at once and records the area in which the pointer may move; OnMouseMove hides the tip when
 * the pointer leaves that area and passes the move on. Presses and keys reach FilterMessage from
 * either PreTranslateMessage or WindowProc, are rewritten for the window that should have had
 * them, and are posted there. Create must come before Show, which otherwise only stores the text.
 */
#include "ui/TitleTip.h"

#include <stdexcept>

const char CKVTitleTip::kClassName[] = "CKVTitleTip";

namespace {

const COLORREF kRuleColor = RGB(0, 255, 0);

// Keeps the low 16 bits of each coordinate, so negative ones survive: -6 travels as 0xFFFA and
// ParamPoint reads it back as -6.
LPARAM PointParam(POINT pt)
{
    return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

// The casts to short restore the sign. Without them a point on a monitor left of the primary one
// would come out near 65530.
POINT ParamPoint(LPARAM lParam)
{
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return pt;
}

// GetFocus sees only the calling thread's windows, so this turns FALSE once another application
// has the keyboard.
BOOL ThreadHasFocus()
{
    return ::GetFocus() != nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CKVTitleTip, CWnd)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CKVTitleTip::CKVTitleTip() : m_bShown(FALSE), m_pParentWnd(nullptr), m_rectHover(0, 0, 0, 0)
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    // A class can be registered only once per module, so later tips find the first one's
    // registration and reuse it.
    if (!::GetClassInfoA(hInst, kClassName, &wc))
    {
        // No class cursor: the pointer keeps the shape its owner set last.
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        // A system colour used as a class brush has to be given as its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
        wc.lpszClassName = kClassName;
        if (!AfxRegisterClass(&wc))
            throw std::runtime_error("CKVTitleTip: the window class cannot be registered");
    }
    if (!m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial"))
        m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
}

CKVTitleTip::~CKVTitleTip()
{
    if (m_hWnd)
    {
        // Hiding first also gives back a mouse capture the tip may hold.
        Hide();
        DestroyWindow();
    }
}

BOOL CKVTitleTip::Create(CWnd* pParentWnd)
{
    // The parent is remembered, not owned, and must outlive the tip: Show uses it for coordinates,
    // and the message handlers use it as a target.
    m_pParentWnd = pParentWnd;
    // The window starts with no size, not visible and without an owner; Show gives it its place
    // each time.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                    nullptr, nullptr);
}

void CKVTitleTip::Show(CRect rectTitle, LPCTSTR lpszTitleText, LPCTSTR /*lpszDescr*/, int nMargin)
{
    m_strTitle = lpszTitleText ? lpszTitleText : "";
    if (!m_hWnd || !m_pParentWnd || !m_pParentWnd->GetSafeHwnd())
        return;
    // A visible tip keeps its text and place until Hide is called, even though m_strTitle has
    // already changed.
    if (IsWindowVisible() || !ThreadHasFocus())
        return;
    const int m = nMargin;
    // The client area starts m + 1 pixels right of the title's left edge (the shift plus the
    // border), so -m - 1 is that edge. A title of 100 by 16 with margin 5 gives (-6, -6, 95, 17).
    m_rectHover.SetRect(-m - 1, -m - 1, rectTitle.Width() - m, rectTitle.Height() + 1);
    m_pParentWnd->ClientToScreen(&rectTitle);

    CClientDC dc(this);
    HGDIOBJ hOldFont = m_font.GetSafeHandle() ? dc.SelectObject(m_font.GetSafeHandle()) : nullptr;
    CString strText = " " + m_strTitle + " ";
    CSize size = dc.GetTextExtent(strText);
    const int cx = size.cx, cy = size.cy;
    const int nLineHeight = cy + 2;

    // SWP_NOACTIVATE leaves activation and keyboard focus where they are, which the focus tests
    // rely on.
    SetWindowPos(&wndTop, rectTitle.left + m, rectTitle.top, cx + 2 * m, nLineHeight + 3 * m,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);

    int nOldBk = dc.SetBkMode(TRANSPARENT);
    // Drawn only now that the window is visible, because output to a hidden window is clipped
    // away.
    dc.TextOut(m, m, strText);
    HPEN hPen = ::CreatePen(PS_SOLID, 1, kRuleColor);
    HGDIOBJ hOldPen = dc.SelectObject(hPen);
    // With a text height of 13 and margin 5, nLineHeight is 15 and the two rules lie at 21 and 24,
    // below the text that ends at 18.
    int y1 = nLineHeight + m + m / 3;
    int y2 = nLineHeight + 2 * m - m / 3;
    dc.MoveTo(m, y1);
    dc.LineTo(cx + m, y1);
    dc.MoveTo(m, y2);
    dc.LineTo(cx + m, y2);
    // The pen must leave the device context before it can be deleted.
    dc.SelectObject(hOldPen);
    dc.SetBkMode(nOldBk);
    if (hOldFont)
        dc.SelectObject(hOldFont);
    ::DeleteObject(hPen);
    m_bShown = TRUE;
}

void CKVTitleTip::Hide()
{
    if (!m_hWnd)
        return;
    // Releases the capture only when the tip holds it, so another window's drag is not broken off.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_bShown = FALSE;
    ShowWindow(SW_HIDE);
}

// The result can be a temporary MFC object, so it is used at once and not stored.
CWnd* CKVTitleTip::WindowUnder(POINT ptScreen) const
{
    HWND hWnd = ::WindowFromPoint(ptScreen);
    if (!hWnd || hWnd == m_hWnd)
        hWnd = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
}

void CKVTitleTip::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_rectHover.PtInRect(point))
        return;
    // Hidden before the lookup, so that WindowUnder finds what really lies beneath the tip.
    Hide();
    POINT pt = point;
    ClientToScreen(&pt);
    CWnd* pWnd = WindowUnder(pt);
    if (!pWnd)
        return;
    // Hit testing takes screen coordinates; the answer decides which kind of move the target gets.
    // Client moves carry client coordinates, non-client moves carry screen coordinates and the hit
    // code.
    LRESULT nHitTest = pWnd->SendMessage(WM_NCHITTEST, 0, PointParam(pt));
    if (nHitTest == HTCLIENT)
    {
        pWnd->ScreenToClient(&pt);
        pWnd->PostMessage(WM_MOUSEMOVE, nFlags, PointParam(pt));
    }
    else
        pWnd->PostMessage(WM_NCMOUSEMOVE, static_cast<WPARAM>(nHitTest), PointParam(pt));
}

BOOL CKVTitleTip::FilterMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    {
        // Button messages arrive in the tip's client coordinates and have to be converted to
        // screen coordinates before the lookup.
        POINT pt = ParamPoint(pMsg->lParam);
        ClientToScreen(&pt);
        // The tip is still up here, so where it is itself the topmost window the parent takes its
        // place.
        CWnd* pWnd = WindowUnder(pt);
        LRESULT nHitTest = pWnd ? pWnd->SendMessage(WM_NCHITTEST, 0, PointParam(pt)) : HTNOWHERE;
        if (nHitTest == HTCLIENT)
        {
            pWnd->ScreenToClient(&pt);
            pMsg->lParam = PointParam(pt);
        }
        else
        {
            switch (pMsg->message)
            {
            case WM_LBUTTONDOWN: pMsg->message = WM_NCLBUTTONDOWN; break;
            case WM_RBUTTONDOWN: pMsg->message = WM_NCRBUTTONDOWN; break;
            // Only the three button messages get here, so the remaining one is the middle button.
            default: pMsg->message = WM_NCMBUTTONDOWN; break;
            }
            // A non-client press carries the hit code where a client press carries the key flags.
            pMsg->wParam = static_cast<WPARAM>(nHitTest);
            pMsg->lParam = PointParam(pt);
        }
        Hide();
        if (pWnd)
            pWnd->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    // Keys have no position, so they go to the parent instead of the window under the pointer.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
            m_pParentWnd->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    default:
        break;
    }
    // Any other message is let through while the thread has the focus. Once it is lost, the tip
    // closes and the message is consumed.
    if (!ThreadHasFocus())
    {
        Hide();
        return TRUE;
    }
    return FALSE;
}

BOOL CKVTitleTip::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && m_hWnd && pMsg->hwnd == m_hWnd && FilterMessage(pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

// A container's message loop need not pre-translate for the tip: presses and keys that reach the window itself
// take the same road.
LRESULT CKVTitleTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    {
        // FilterMessage rewrites its argument, so it gets a message built for it. For these five
        // messages it always answers TRUE, hence the fixed 0.
        MSG msg = {};
        msg.hwnd = m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        FilterMessage(&msg);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
