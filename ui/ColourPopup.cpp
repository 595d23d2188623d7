/*
 * Puts up a pop-up colour grid, tracks a current cell by mouse and keyboard, and sends the running
 * and the final choice to the window that opened it. Create makes the window, then sets texts,
 * sizes, tooltips and the chosen mark, in that order because later steps read what earlier ones
 * set. Pointer moves and arrow keys go through ChangeSelection, which redraws and reports. Button
 * release, Enter, Space, Escape and a switch to another application go through EndSelection, which
 * reports the outcome and destroys the window, and with it the object.
 */
#include "ui/ColourPopup.h"

#include <algorithm>
#include <memory>

namespace {

struct ColourEntry
{
    COLORREF crColour;
    const char* szName;
};

// The order here is the order on screen, left to right and then down, eight to a row. A cell
// index, a tooltip and a palette entry all refer to a position in this table, so moving an entry
// moves all three together.
const ColourEntry kColours[] = {
    {RGB(0, 0, 0), "Black"},
    {RGB(165, 42, 0), "Brown"},
    {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},
    {RGB(0, 0, 94), "Dark Teal"},
    {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},
    {RGB(40, 40, 40), "Dark grey"},
    {RGB(139, 0, 0), "Dark red"},
    {RGB(255, 104, 32), "Orange"},
    {RGB(139, 139, 0), "Dark yellow"},
    {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},
    {RGB(0, 0, 255), "Blue"},
    {RGB(123, 123, 192), "Blue-grey"},
    {RGB(102, 102, 102), "Grey - 40"},
    {RGB(255, 0, 0), "Red"},
    {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},
    {RGB(60, 179, 113), "Sea green"},
    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light blue"},
    {RGB(128, 0, 128), "Violet"},
    {RGB(127, 127, 127), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},
    {RGB(255, 215, 0), "Gold"},
    {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright green"},
    {RGB(64, 224, 208), "Turquoise"},
    {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},
    {RGB(192, 192, 192), "Light grey"},
    {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},
    {RGB(255, 255, 224), "Light yellow"},
    {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"},
    {RGB(104, 131, 139), "Pale blue"},
    {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"},
};
constexpr int kNumColours = int(sizeof kColours / sizeof kColours[0]);
static_assert(kNumColours <= 100, "the palette holds at most 100 colours");

// A one-pixel outline in pen colour crPen around rect, filled with hBrush (or hollow when null).
void OutlineRect(HDC hdc, const CRect& rect, COLORREF crPen, HBRUSH hBrush)
{
    // The pen must be selected out again before it is deleted, because GDI does not delete a pen
    // that a device context still holds. The same goes for the caller's brush, which the caller
    // deletes after this returns.
    HPEN hPen = ::CreatePen(PS_SOLID, 1, crPen);
    HGDIOBJ hOldPen = ::SelectObject(hdc, hPen);
    HGDIOBJ hOldBrush = ::SelectObject(hdc, hBrush ? static_cast<HGDIOBJ>(hBrush) : ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(hdc, hOldBrush);
    ::SelectObject(hdc, hOldPen);
    ::DeleteObject(hPen);
}

void FillColour(HDC hdc, const CRect& rect, COLORREF crColour)
{
    HBRUSH hBrush = ::CreateSolidBrush(crColour);
    ::FillRect(hdc, &rect, hBrush);
    ::DeleteObject(hBrush);
}

} // namespace

BEGIN_MESSAGE_MAP(CColourPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

int CColourPopup::GetTableSize() { return kNumColours; }

// An index outside the table gives CLR_DEFAULT, which no table entry can equal because RGB leaves
// the high byte zero.
COLORREF CColourPopup::GetTableColour(int nIndex)
{
    return nIndex >= 0 && nIndex < kNumColours ? kColours[nIndex].crColour : CLR_DEFAULT;
}

const char* CColourPopup::GetTableName(int nIndex)
{
    return nIndex >= 0 && nIndex < kNumColours ? kColours[nIndex].szName : "";
}

// Columns and rows stay 0 until SetWindowSize runs, and GetRow and GetColumn divide by the column
// count, so no colour cell may be looked up before that.
CColourPopup::CColourPopup()
    : m_nNumColours(kNumColours), m_nNumColumns(0), m_nNumRows(0), m_nBoxSize(18),
      m_nMargin(::GetSystemMetrics(SM_CXEDGE)), m_nCurrentSel(kNoCell), m_nChosenColourSel(kNoCell),
      m_rectCustomText(0, 0, 0, 0), m_rectDefaultText(0, 0, 0, 0), m_rectWindow(0, 0, 0, 0),
      m_crInitialColour(0), m_crColour(0), m_hToolTip(nullptr), m_pParent(nullptr), m_bChildWindowVisible(FALSE)
{
    // The swatch inside a cell is the box size less 2 * margin + 2, and is kept at least 5 pixels
    // wide. With a margin of 2 it is 18 - 4 - 2 = 12 and the box stays 18; with a margin of 6 it
    // would be 4, so the box grows to 19 and the swatch to 5.
    if (m_nBoxSize - 2 * m_nMargin - 2 < 5)
        m_nBoxSize = 2 * m_nMargin + 7;
}

CColourPopup::~CColourPopup()
{
    if (m_hToolTip)
        ::DestroyWindow(m_hToolTip);
}

// Ownership passes from the unique_ptr to the window here. Until Create succeeds the pointer
// deletes the object; after that PostNcDestroy does.
CColourPopup* CColourPopup::Open(CPoint ptScreen, COLORREF crColour, CWnd* pParentWnd, LPCTSTR lpszDefaultText,
                                 LPCTSTR lpszCustomText)
{
    std::unique_ptr<CColourPopup> pPopup(new CColourPopup());
    if (!pPopup->Create(ptScreen, crColour, pParentWnd, lpszDefaultText, lpszCustomText))
    {
        // If a window exists, its destruction deletes the object, so the unique_ptr must let go
        // first or the object would be deleted twice. Without a window the unique_ptr does the
        // deleting.
        if (pPopup->GetSafeHwnd())
        {
            // The window deletes its object when it goes.
            pPopup.release()->DestroyWindow();
        }
        return nullptr;
    }
    return pPopup.release(); // owned by its window from here on
}

// Fails only for a parent without a window or when the window itself cannot be made. Palette, font
// and tooltip failures are not reported.
BOOL CColourPopup::Create(CPoint ptScreen, COLORREF crColour, CWnd* pParentWnd, LPCTSTR lpszDefaultText,
                          LPCTSTR lpszCustomText)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    m_pParent = pParentWnd;
    // The starting colour is kept twice: m_crColour follows the selection, m_crInitialColour stays
    // fixed so that a cancel can restore it.
    m_crColour = m_crInitialColour = crColour;

    // LOGPALETTE ends in an array of a single entry, so the extra entries behind it give the room
    // that the loop below fills through palPalEntry.
    struct
    {
        LOGPALETTE header;
        PALETTEENTRY extra[kNumColours];
    } pal = {};
    pal.header.palVersion = 0x300;
    pal.header.palNumEntries = WORD(m_nNumColours);
    PALETTEENTRY* pEntries = pal.header.palPalEntry;
    for (int i = 0; i < m_nNumColours; ++i)
    {
        pEntries[i].peRed = GetRValue(kColours[i].crColour);
        pEntries[i].peGreen = GetGValue(kColours[i].crColour);
        pEntries[i].peBlue = GetBValue(kColours[i].crColour);
        pEntries[i].peFlags = 0;
    }
    m_palette.CreatePalette(&pal.header);

    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    // The font is the user's message box font. If it cannot be read or made, the stock GUI font is
    // attached instead; deleting a stock object later does no harm.
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        m_font.CreateFontIndirect(&ncm.lfMessageFont);
    if (!m_font.GetSafeHandle())
        m_font.Attach(::GetStockObject(DEFAULT_GUI_FONT));

    LPCTSTR lpszClass = AfxRegisterWndClass(CS_CLASSDC | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    // The 100 by 100 size is provisional. The real size depends on text measured with this
    // window's device context, so the window must exist before SetWindowSize can work it out.
    if (!CreateEx(0, lpszClass, "", WS_VISIBLE | WS_POPUP, ptScreen.x, ptScreen.y, 100, 100,
                  pParentWnd->GetSafeHwnd(), nullptr))
        return FALSE;

    m_strDefaultText = lpszDefaultText ? lpszDefaultText : "";
    m_strCustomText = lpszCustomText ? lpszCustomText : "";

    m_rectWindow.SetRect(ptScreen.x, ptScreen.y, ptScreen.x + 100, ptScreen.y + 100);
    // These calls depend on their order: tooltips take their areas from GetCellRect, which needs
    // the column count and the default box height set here. The capture comes last, so that a
    // click outside the popup also reaches OnLButtonUp.
    SetWindowSize();
    CreateToolTips();
    FindCellFromColour(crColour);
    SetCapture();
    return TRUE;
}

// Runs as the last step of the window's destruction. Any method that may destroy the window must
// therefore not touch a member afterwards.
void CColourPopup::PostNcDestroy()
{
    delete this;
}

// Lays out default box, grid and custom box from top to bottom in client pixels, then places the
// window on the screen. An empty text leaves its box out. With margin 2, box size 18 and text 13
// high, the grid alone is 148 by 94; the default box becomes (2, 2, 146, 27) and the custom box
// (2, 123, 146, 148), which makes the window 152 high.
void CColourPopup::SetWindowSize()
{
    const int m = m_nMargin;
    CSize textSize(0, 0);
    if (!m_strDefaultText.IsEmpty() || !m_strCustomText.IsEmpty())
    {
        HDC hdc = ::GetDC(m_hWnd);
        HGDIOBJ hOld = ::SelectObject(hdc, m_font.GetSafeHandle());
        SIZE def = {0, 0}, cus = {0, 0};
        ::GetTextExtentPoint32A(hdc, m_strDefaultText, m_strDefaultText.GetLength(), &def);
        ::GetTextExtentPoint32A(hdc, m_strCustomText, m_strCustomText.GetLength(), &cus);
        ::SelectObject(hdc, hOld);
        ::ReleaseDC(m_hWnd, hdc);
        // Both boxes use the larger of the two text sizes, so they come out equally wide and high.
        // The extra 2 * m + 2 in height leaves room for the separator that DrawBox puts at the top
        // of the custom box.
        textSize.cx = std::max(def.cx, cus.cx) + 2 * m;
        textSize.cy = std::max(def.cy, cus.cy) + 2 * m;
        textSize.cy += 2 * m + 2;
    }

    m_nNumColumns = kColumns;
    // Rounds up, so a partly filled last row still counts: 40 colours in 8 columns give 5 rows, 41
    // would give 6.
    m_nNumRows = m_nNumColours / m_nNumColumns + (m_nNumColours % m_nNumColumns ? 1 : 0);

    const CPoint p(m_rectWindow.left, m_rectWindow.top);
    m_rectWindow.SetRect(p.x, p.y, p.x + m_nNumColumns * m_nBoxSize + 2 * m, p.y + m_nNumRows * m_nBoxSize + 2 * m);

    if (!m_strDefaultText.IsEmpty())
    {
        if (textSize.cx > m_rectWindow.Width())
            m_rectWindow.right = m_rectWindow.left + textSize.cx;
        // The width is replaced by the window's inner width, so the box spans the grid. The custom
        // box below needs no further widening then, as the wider of both texts has already been
        // allowed for.
        textSize.cx = m_rectWindow.Width() - 2 * m;
        m_rectDefaultText.SetRect(m, m, m + textSize.cx, textSize.cy + 2 * m);
        m_rectWindow.bottom += m_rectDefaultText.Height() + 2 * m;
    }
    if (!m_strCustomText.IsEmpty())
    {
        if (textSize.cx > m_rectWindow.Width())
            m_rectWindow.right = m_rectWindow.left + textSize.cx;
        textSize.cx = m_rectWindow.Width() - 2 * m;
        const int h = m_rectWindow.Height();
        m_rectCustomText.SetRect(m, h, m + textSize.cx, h + m + textSize.cy);
        m_rectWindow.bottom += m_rectCustomText.Height() + 2 * m;
    }

    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    // The right edge is corrected before the left, so a popup wider than the screen ends up with
    // its left side visible.
    if (m_rectWindow.right > cxScreen)
        m_rectWindow.OffsetRect(-(m_rectWindow.right - cxScreen), 0);
    if (m_rectWindow.left < 0)
        m_rectWindow.OffsetRect(-m_rectWindow.left, 0);
    // A popup that would run off the bottom flips above its parent. With a parent 24 high whose
    // lower edge is at 700 and a popup 152 high, the top moves from 700 to 524 and the bottom to
    // 676, the parent's top edge.
    if (m_rectWindow.bottom > cyScreen)
    {
        CRect rectParent;
        m_pParent->GetWindowRect(&rectParent);
        m_rectWindow.OffsetRect(0, -(rectParent.Height() + m_rectWindow.Height()));
    }
    MoveWindow(&m_rectWindow, TRUE);
}

// Inverse of the grid part of HitTest, in client pixels; an index that is no colour gives an empty
// rectangle. With margin 2, box size 18 and a default box 25 high, cell 9 is row 1, column 1, so
// its top left corner is (20, 47).
CRect CColourPopup::GetCellRect(int nIndex) const
{
    if (!IsColourCell(nIndex))
        return CRect(0, 0, 0, 0);
    CRect rect;
    rect.left = GetColumn(nIndex) * m_nBoxSize + m_nMargin;
    rect.top = GetRow(nIndex) * m_nBoxSize + m_nMargin;
    if (!m_strDefaultText.IsEmpty())
        rect.top += m_rectDefaultText.Height() + m_nMargin;
    rect.right = rect.left + m_nBoxSize;
    rect.bottom = rect.top + m_nBoxSize;
    return rect;
}

void CColourPopup::CreateToolTips()
{
    m_hToolTip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                   AfxGetInstanceHandle(), nullptr);
    if (!m_hToolTip)
        return; // the popup works without tooltips
    for (int i = 0; i < m_nNumColours; ++i)
    {
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        // With this flag the tooltip control subclasses the popup and watches its mouse messages.
        // The text is not copied here; it points into the static table, which outlives the popup.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = m_hWnd;
        ti.uId = UINT_PTR(i + 1);
        ti.rect = GetCellRect(i);
        ti.lpszText = const_cast<LPSTR>(kColours[i].szName);
        ::SendMessageA(m_hToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// Sets the mark for the colour the popup was opened with and leaves the current cell alone, so
// nothing is highlighted until the pointer or a key moves. A colour outside the table marks the
// custom box if there is one. The first match in the table wins.
void CColourPopup::FindCellFromColour(COLORREF crColour)
{
    if (crColour == CLR_DEFAULT && !m_strDefaultText.IsEmpty())
    {
        m_nChosenColourSel = kDefaultBox;
        return;
    }
    for (int i = 0; i < m_nNumColours; ++i)
    {
        if (kColours[i].crColour == crColour)
        {
            m_nChosenColourSel = i;
            return;
        }
    }
    m_nChosenColourSel = m_strCustomText.IsEmpty() ? kNoCell : kCustomBox;
}

// The negative codes pass through unchanged, so that OnKeyDown can call this and GetColumn before
// it knows what kind of cell is current. For colour 13 the row is 1 and the column 5.
int CColourPopup::GetRow(int nIndex) const
{
    if (nIndex == kCustomBox || nIndex == kDefaultBox || nIndex == kNoCell)
        return nIndex;
    return nIndex / m_nNumColumns;
}

int CColourPopup::GetColumn(int nIndex) const
{
    if (nIndex == kCustomBox || nIndex == kDefaultBox || nIndex == kNoCell)
        return nIndex;
    return nIndex % m_nNumColumns;
}

int CColourPopup::GetIndex(int nRow, int nColumn) const
{
    // Negative rows must be stopped here and not left to the arithmetic: row -1, column 5 would
    // give -3, which is the code of the default box. A column past the end would likewise run on
    // into the next row.
    if (nRow < 0 || nColumn < 0 || nColumn >= m_nNumColumns)
        return kNoCell;
    const int n = nRow * m_nNumColumns + nColumn;
    return n < m_nNumColours ? n : kNoCell;
}

int CColourPopup::ForwardFallback() const
{
    if (!m_strCustomText.IsEmpty())
        return kCustomBox;
    if (!m_strDefaultText.IsEmpty())
        return kDefaultBox;
    return 0;
}

int CColourPopup::BackwardFallback() const
{
    if (!m_strDefaultText.IsEmpty())
        return kDefaultBox;
    if (!m_strCustomText.IsEmpty())
        return kCustomBox;
    return m_nNumColours - 1;
}

// The boxes are tested before the grid, because a point in them would otherwise be turned into
// some row. With margin 2 and a default box 25 high, the point (30, 50) becomes (28, 23) in the
// grid, hence row 1, column 1, cell 9.
int CColourPopup::HitTest(CPoint point) const
{
    point.x -= m_nMargin;
    point.y -= m_nMargin;
    if (!m_strCustomText.IsEmpty() && m_rectCustomText.PtInRect(point))
        return kCustomBox;
    if (!m_strDefaultText.IsEmpty() && m_rectDefaultText.PtInRect(point))
        return kDefaultBox;
    if (!m_strDefaultText.IsEmpty())
        point.y -= m_rectDefaultText.Height();
    if (point.x < 0 || point.y < 0)
        return kNoCell; // division toward zero would fold the first negative strip onto row or column 0
    return GetIndex(point.y / m_nBoxSize, point.x / m_nBoxSize);
}

void CColourPopup::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    const int nNew = HitTest(point);
    // Over the border or outside the popup the last cell stays current, and its colour stays the
    // running choice.
    if (nNew == kNoCell)
        return;
    if (nNew != m_nCurrentSel)
        ChangeSelection(nNew);
}

void CColourPopup::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    // Under capture the release may come from anywhere on the screen, so the point is compared
    // with the window in screen coordinates. A release inside takes the current choice, even if
    // the pointer is not on a cell at that moment.
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    CRect rect;
    GetWindowRect(&rect);
    EndSelection(rect.PtInRect(ptScreen) ? CPM_COLOURCHOSEN : CPM_CHOICECANCELLED);
}

// Arrow keys walk a ring of default box, grid and custom box, skipping a box that has no text.
// Down from cell 37 would be index 45, which does not exist, so it goes to the custom box, the
// default box or cell 0, whichever is there first.
void CColourPopup::OnKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    const BOOL bDefault = !m_strDefaultText.IsEmpty();
    const BOOL bCustom = !m_strCustomText.IsEmpty();
    const int cur = m_nCurrentSel;
    const int row = GetRow(cur);
    const int col = GetColumn(cur);
    const int nLast = m_nNumColours - 1;
    int nNew = cur;
    switch (nChar)
    {
    case VK_DOWN:
        if (cur == kDefaultBox)
            nNew = 0;
        else if (cur == kCustomBox)
            nNew = bDefault ? kDefaultBox : 0;
        else
        {
            nNew = cur == kNoCell ? kNoCell : GetIndex(row + 1, col);
            if (!IsColourCell(nNew))
                nNew = ForwardFallback();
        }
        break;
    case VK_UP:
        if (cur == kDefaultBox)
            nNew = bCustom ? kCustomBox : nLast;
        else if (cur == kCustomBox)
            nNew = nLast;
        else if (IsColourCell(cur) && row > 0)
            nNew = GetIndex(row - 1, col);
        else
            nNew = BackwardFallback();
        break;
    case VK_RIGHT:
        if (cur == kDefaultBox)
            nNew = 0;
        else if (cur == kCustomBox)
            nNew = bDefault ? kDefaultBox : 0;
        else
        {
            nNew = kNoCell;
            // At the end of a row the move goes on at the start of the next: from cell 7 to cell
            // 8. From cell 39 the next row does not exist and the fallback applies. Left does the
            // reverse.
            if (IsColourCell(cur))
                nNew = col < m_nNumColumns - 1 ? GetIndex(row, col + 1) : GetIndex(row + 1, 0);
            if (!IsColourCell(nNew))
                nNew = ForwardFallback();
        }
        break;
    case VK_LEFT:
        if (cur == kDefaultBox)
            nNew = bCustom ? kCustomBox : nLast;
        else if (cur == kCustomBox)
            nNew = nLast;
        else
        {
            nNew = kNoCell;
            if (IsColourCell(cur))
                nNew = col > 0 ? GetIndex(row, col - 1) : GetIndex(row - 1, m_nNumColumns - 1);
            if (!IsColourCell(nNew))
                nNew = BackwardFallback();
        }
        break;
    case VK_RETURN:
    case VK_SPACE:
        // EndSelection can delete this object, so the handler must return without going on to
        // ChangeSelection.
        EndSelection(CPM_COLOURCHOSEN);
        return;
    case VK_ESCAPE:
        m_crColour = m_crInitialColour;
        EndSelection(CPM_CHOICECANCELLED);
        return;
    default:
        Default();
        return;
    }
    ChangeSelection(nNew);
}

void CColourPopup::ChangeSelection(int nIndex)
{
    HDC hdc = ::GetDC(m_hWnd);
    CDC* pDC = CDC::FromHandle(hdc);
    const int nOld = m_nCurrentSel;
    // Set before any drawing, because DrawCell and DrawBox compare against it to decide whether a
    // cell gets the raised edge.
    m_nCurrentSel = nIndex;
    // Redraw the old cell without the current mark, then the new one with it.
    if (nOld == kCustomBox || nOld == kDefaultBox)
        DrawBox(pDC, nOld == kDefaultBox);
    else if (IsColourCell(nOld))
        DrawCell(pDC, nOld);
    if (nIndex == kCustomBox || nIndex == kDefaultBox)
        DrawBox(pDC, nIndex == kDefaultBox);
    else if (IsColourCell(nIndex))
        DrawCell(pDC, nIndex);
    ::ReleaseDC(m_hWnd, hdc);

    // The custom box has no colour of its own yet, so the parent is shown the starting colour and
    // m_crColour keeps its value until the dialog is confirmed. kNoCell sends nothing.
    if (nIndex == kCustomBox)
        m_pParent->SendMessage(CPM_COLOURCHANGED, WPARAM(m_crInitialColour), 0);
    else if (nIndex == kDefaultBox)
    {
        m_crColour = CLR_DEFAULT;
        m_pParent->SendMessage(CPM_COLOURCHANGED, WPARAM(CLR_DEFAULT), 0);
    }
    else if (IsColourCell(nIndex))
    {
        m_crColour = kColours[nIndex].crColour;
        m_pParent->SendMessage(CPM_COLOURCHANGED, WPARAM(m_crColour), 0);
    }
}

// The capture is released first so that the colour dialog can receive the mouse. The parent is
// told while the window still exists, and destruction comes last because it deletes the object.
void CColourPopup::EndSelection(UINT nMessage)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();

    if (nMessage != CPM_CHOICECANCELLED && m_nCurrentSel == kCustomBox)
    {
        // While this flag is set, OnActivateApp does not cancel the popup and PreTranslateMessage
        // does not take the capture back from the dialog. It is cleared before the final test
        // below, which otherwise would leave the window open.
        m_bChildWindowVisible = TRUE;
        CColorDialog dlg(m_crInitialColour, CC_FULLOPEN | CC_ANYCOLOR, this);
        dlg.m_cc.Flags |= CC_RGBINIT;
        dlg.m_cc.rgbResult = m_crInitialColour;
        if (dlg.DoModal() == IDOK)
            m_crColour = dlg.GetColor();
        else
            nMessage = CPM_CHOICECANCELLED;
        m_bChildWindowVisible = FALSE;
    }
    if (nMessage == CPM_CHOICECANCELLED)
        m_crColour = m_crInitialColour;

    m_pParent->SendMessage(nMessage, WPARAM(m_crColour), 0);

    if (!m_bChildWindowVisible && m_hWnd)
    {
        // Hidden first: a shown top-level window can be slow to go on some window systems.
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
}

void CColourPopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CColourPopup::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    // The base call has to come first, since EndSelection may delete this object.
    CWnd::OnActivateApp(bActive, dwThreadID);
    if (!bActive && !m_bChildWindowVisible)
        EndSelection(CPM_CHOICECANCELLED);
}

BOOL CColourPopup::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CColourPopup::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    // A change made by this window's own painting is ignored; repainting for it would realize the
    // palette again and could go round in a loop.
    if (pFocusWnd && pFocusWnd->GetSafeHwnd() != m_hWnd)
        Invalidate();
}

BOOL CColourPopup::PreTranslateMessage(MSG* pMsg)
{
    if (m_hToolTip)
    {
        MSG msg = *pMsg;
        ::SendMessageA(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // Takes the capture back at the next message if it was lost, for example through OnKillFocus,
    // so that clicks outside still arrive.
    if (::GetCapture() != m_hWnd && !m_bChildWindowVisible)
        SetCapture();
    return CWnd::PreTranslateMessage(pMsg);
}

void CColourPopup::OnPaint()
{
    CPaintDC dc(this);
    if (!m_strDefaultText.IsEmpty())
        DrawBox(&dc, TRUE);
    for (int i = 0; i < m_nNumColours; ++i)
        DrawCell(&dc, i);
    if (!m_strCustomText.IsEmpty())
        DrawBox(&dc, FALSE);
    // The raised frame is drawn last, over anything the cells and boxes left at the window's
    // border.
    CRect rect;
    GetClientRect(&rect);
    dc.DrawEdge(&rect, EDGE_RAISED, BF_RECT);
}

// Expects a colour index, as the table is read without a check. The current mark wins over the
// chosen one when both fall on the same cell.
void CColourPopup::DrawCell(CDC* pDC, int nIndex)
{
    HDC hdc = pDC->GetSafeHdc();
    HPALETTE hOldPal = nullptr;
    // Only devices with a palette need this. The palette must be selected and realized before the
    // fill, since PALETTERGB picks the nearest entry of the palette in the context.
    if (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE)
    {
        hOldPal = ::SelectPalette(hdc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
        ::RealizePalette(hdc);
    }
    CRect rect = GetCellRect(nIndex);
    const BOOL bCurrent = nIndex == m_nCurrentSel;
    const BOOL bChosen = nIndex == m_nChosenColourSel;
    ::FillRect(hdc, &rect, ::GetSysColorBrush(bChosen && !bCurrent ? COLOR_3DHILIGHT : COLOR_3DFACE));
    if (bCurrent)
        ::DrawEdge(hdc, &rect, BDR_RAISEDINNER, BF_RECT);
    else if (bChosen)
        ::DrawEdge(hdc, &rect, BDR_SUNKENOUTER, BF_RECT);

    const COLORREF c = kColours[nIndex].crColour;
    HBRUSH hBrush = ::CreateSolidBrush(PALETTERGB(GetRValue(c), GetGValue(c), GetBValue(c)));
    rect.DeflateRect(m_nMargin + 1, m_nMargin + 1);
    OutlineRect(hdc, rect, ::GetSysColor(COLOR_3DSHADOW), hBrush);
    ::DeleteObject(hBrush);
    if (hOldPal)
        ::SelectPalette(hdc, hOldPal, FALSE);
}

void CColourPopup::DrawBox(CDC* pDC, BOOL bDefault)
{
    HDC hdc = pDC->GetSafeHdc();
    const int m = m_nMargin;
    const int nCell = bDefault ? kDefaultBox : kCustomBox;
    const BOOL bCurrent = nCell == m_nCurrentSel;
    const BOOL bChosen = nCell == m_nChosenColourSel;
    CRect rect = bDefault ? m_rectDefaultText : m_rectCustomText;
    if (bDefault)
    {
        ::FillRect(hdc, &rect, ::GetSysColorBrush(COLOR_3DFACE));
    }
    else
    {
        // Leaves the top of the custom box free for the separator: a shadow line with a highlight
        // line under it, which together look engraved. With margin 2 and a box from 2 to 146 the
        // lines run from 6 to 142.
        rect.top += 2 * m;
        ::FillRect(hdc, &rect, ::GetSysColorBrush(COLOR_3DFACE));
        const CRect& box = m_rectCustomText;
        FillColour(hdc, CRect(box.left + 2 * m, box.top, box.left + 2 * m + box.Width() - 4 * m, box.top + 1),
                   ::GetSysColor(COLOR_3DSHADOW));
        FillColour(hdc, CRect(box.left + 2 * m, box.top + 1, box.left + 2 * m + box.Width() - 4 * m, box.top + 2),
                   ::GetSysColor(COLOR_3DHILIGHT));
    }
    rect.DeflateRect(1, 1);
    ::FillRect(hdc, &rect, ::GetSysColorBrush(bChosen && !bCurrent ? COLOR_3DLIGHT : COLOR_3DFACE));
    if (bDefault)
    {
        CRect inner = rect;
        inner.DeflateRect(2 * m, 2 * m);
        OutlineRect(hdc, inner, ::GetSysColor(COLOR_3DSHADOW), nullptr);
    }
    if (bCurrent)
        ::DrawEdge(hdc, &rect, BDR_RAISEDINNER, BF_RECT);
    else if (bChosen)
        ::DrawEdge(hdc, &rect, BDR_SUNKENOUTER, BF_RECT);

    HGDIOBJ hOldFont = ::SelectObject(hdc, m_font.GetSafeHandle());
    const int nOldBk = ::SetBkMode(hdc, TRANSPARENT);
    const CString& str = bDefault ? m_strDefaultText : m_strCustomText;
    ::DrawTextA(hdc, str, str.GetLength(), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetBkMode(hdc, nOldBk);
    ::SelectObject(hdc, hOldFont);
}
