// The view's markup controller: arming the creation tool, finishing shapes and text boxes, selecting, grips, the
// context-menu tests, deleting, Esc's share and drawing the markups of the current layout.
#include "view/DwgCtrl.h"

#include <vector>

#include "control/QuillonApp.h"
#include "markup/KVGdiCanvas.h"
#include "markup/KVInPlaceEdit.h"
#include "markup/KVMarker.h"
#include "markup/KVRedLine.h"

namespace {

const int kTextBoxWidth = 220;
const int kTextBoxHeight = 60;
const int kPickPixels = 5;
// What a boxed markup or a red line may draw beyond its bounds: grips, pen widths.
const int kDrawMargin = 8;

CKVMarker* AsMarker(CKVEntity* p)
{
    return DYNAMIC_DOWNCAST(CKVMarker, p);
}

CKVRedLine* AsRedLine(CKVEntity* p)
{
    return DYNAMIC_DOWNCAST(CKVRedLine, p);
}

// Strictly inside the normalised bounds of GetDeviceBounds.
BOOL InsideDeviceBounds(CKVEntity* p, int x, int y)
{
    POINT first = {0, 0}, second = {0, 0};
    p->GetDeviceBounds(first, second);
    return x > first.x && x < second.x && y > second.y && y < first.y;
}

} // namespace

BOOL CDwgCtrl::IsOnCurrentLayout(const CKVEntity* pEntity) const
{
    // The same bytes first: the case-blind comparison goes through the system's locale, for every markup of every
    // frame.
    return pEntity->m_strLayout == m_strCurLayout || pEntity->m_strLayout.CompareNoCase(m_strCurLayout) == 0;
}

double CDwgCtrl::DeviceLengthToWorld(int nPixels) const
{
    if (!GetActiveView())
        return 0.0;
    CKVGePoint a, b;
    TransPtPixToPaper(0, 0, a);
    TransPtPixToPaper(nPixels, 0, b);
    return a.DistanceTo(b);
}

void CDwgCtrl::DeleteAllMarkups(BOOL bReleaseDevice)
{
    EndTextEdit();
    // Nothing may keep pointing into the list once it is freed.
    m_drawMarker.ForgetMarkups();
    m_pCurRedLine = nullptr;
    m_pCurDimMarkup = nullptr;
    m_markups.RemoveAll(); // also forgets the context-menu markup
    m_drawMarkDim.Reset();
    if (bReleaseDevice)
        m_pDevice = OdGsDevicePtr();
}

void CDwgCtrl::EndTextEdit()
{
    if (!m_drawMarker.m_pEdit)
        return;
    m_drawMarker.EndEdit();
    m_bDialogUp = FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

void CDwgCtrl::ArmMarkupTool(int nKind)
{
    if (!m_pDb)
        return;
    m_drawMarker.m_bArmed = TRUE;
    m_drawMarker.m_nKind = nKind;
    // The red-line operation ends with its tool: left on, it would keep markup selection and the dimension menu off
    // with no "End Redline" menu left to end it.
    if (m_nOperation == 1)
        m_nOperation = -1;
    g_bToolActive = 0;
    g_nToolKind = 6;
    m_bToolBusy = FALSE;
}

void CDwgCtrl::BeginMarkupText()
{
    ArmMarkupTool(kKindText);
}

void CDwgCtrl::BeginMarkupRect()
{
    ArmMarkupTool(kKindRect);
}

void CDwgCtrl::BeginMarkupCirRect()
{
    ArmMarkupTool(kKindCirRect);
}

void CDwgCtrl::BeginMarkupEllipse()
{
    ArmMarkupTool(kKindEllipse);
}

void CDwgCtrl::BeginMarkupCloud()
{
    ArmMarkupTool(kKindCloud);
}

void CDwgCtrl::StartRedLine()
{
    if (!m_pDb)
        return;
    m_drawMarker.m_bArmed = FALSE;
    m_drawMarker.m_nKind = kKindRedLine;
    g_bToolActive = 0;
    m_nOperation = 1;
}

void CDwgCtrl::EndRedLine()
{
    m_drawMarker.m_nKind = kKindNone;
    m_nOperation = -1;
}

CKVMarker* CDwgCtrl::AppendNewMarker(std::unique_ptr<CKVMarker> pMarker, const KVMarkupStyle& style)
{
    CKVMarker* p = pMarker.get();
    p->m_nTextHeightPx = style.nTextHeight;
    p->m_dTextHeight = p->DeviceLengthToWorld(style.nTextHeight);
    p->m_strFontName = style.strFontName;
    p->m_crText = style.crText;
    p->m_crLine = style.crLine;
    p->m_crFill = style.crFill;
    p->m_bTransparent = style.bTransparent;
    p->BuildLogFont();
    m_markups.AddTail(std::move(pMarker));
    return p;
}

void CDwgCtrl::OpenTextEditor(CKVMarker* pMarker)
{
    if (CKVInPlaceEdit* pEdit = pMarker->OpenInPlaceEditor(this, TRUE))
    {
        pEdit->m_crBack = pMarker->m_crFill;
        m_drawMarker.m_pEdit = pEdit;
        // Hot keys are off while the editor is open.
        m_bDialogUp = TRUE;
    }
    m_drawMarker.m_bArmed = FALSE;
    m_drawMarker.m_bGripEdit = FALSE;
}

void CDwgCtrl::AddTextMarkupAt(int x, int y)
{
    if (!m_pDb)
        return;
    std::unique_ptr<CKVEntity> made = KVCreateMarkupOfKind(kKindText);
    if (!AsMarker(made.get()))
        return;
    std::unique_ptr<CKVMarker> text(static_cast<CKVMarker*>(made.release()));
    text->m_pView = this;
    text->SetBoxFromDevice(x, y, x + kTextBoxWidth, y + kTextBoxHeight);
    text->m_strLayout = m_strCurLayout;
    text->m_strAuthor.Empty();
    text->m_bTextMark = TRUE;
    CKVMarker* p = AppendNewMarker(std::move(text), m_defTextStyle);
    EndTextEdit();
    if (GetSafeHwnd())
    {
        CClientDC dc(this);
        DrawMarkups(&dc, FALSE);
    }
    m_drawMarker.m_ptAnchor = {x, y};
    m_drawMarker.m_ptCurrent = {x + kTextBoxWidth, y + kTextBoxHeight};
    OpenTextEditor(p);
}

void CDwgCtrl::FinishMarkerShape(int x, int y)
{
    if (!m_pDb || !m_drawMarker.m_bArmed)
        return;
    m_drawMarker.m_ptCurrent = {x, y};
    if (m_drawMarker.m_bDragging && GetSafeHwnd())
    {
        CClientDC dc(this);
        m_drawMarker.EraseRubberBand(&dc);
    }
    // A click without a drag gives no box that could be drawn, picked or laid out: the tool stays armed.
    if (m_drawMarker.m_ptAnchor.x == x || m_drawMarker.m_ptAnchor.y == y)
    {
        m_drawMarker.m_bDragging = FALSE;
        return;
    }
    std::unique_ptr<CKVMarker> shape = m_drawMarker.CreateMarker(this);
    if (!shape)
        return;
    m_drawMarker.m_bArmed = FALSE;
    m_drawMarker.m_bDragging = FALSE;
    shape->m_strContent.Empty();
    CKVMarker* p = AppendNewMarker(std::move(shape), m_defShapeStyle);
    if (GetSafeHwnd())
    {
        CClientDC dc(this);
        DrawMarkups(&dc, FALSE);
    }
    p->m_strTitle.Format("Marker %d", p->GetEntityID());
    p->SetTimeNow();
    EndTextEdit();
    OpenTextEditor(p);
}

void CDwgCtrl::EndMarkerRubberBand()
{
    if (!m_drawMarker.m_bGripEdit)
        return;
    if (GetSafeHwnd())
    {
        CClientDC dc(this);
        m_drawMarker.ApplyGripDrag(&dc);
    }
    m_drawMarker.m_bGripEdit = FALSE;
    m_drawMarker.m_bDragging = FALSE;
    m_drawMarker.m_bFirstDraw = FALSE;
    m_drawMarker.m_nKind = kKindNone;
    RedrawNow();
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and grips

BOOL CDwgCtrl::SelectMarkupsAtButtonDown(int x, int y)
{
    const TransformScope transforms(*this);
    if (m_nOperation != -1 || !GetSafeHwnd())
        return FALSE;
    const double dTolerance = DeviceLengthToWorld(kPickPixels);
    CClientDC dc(this);
    BOOL bResult = FALSE;
    for (CKVEntity* p : m_markups)
    {
        if (p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        if (const int nState = CKVDrawMarkDim::EditStateOf(p))
        {
            CKVGePoint pt;
            TransPtPixToPaper(x, y, pt);
            if (p->HitTestPoint(pt, dTolerance))
            {
                p->m_bSelected = TRUE;
                m_drawMarkDim.Reset();
                m_drawMarkDim.m_pEntity = p;
                m_drawMarkDim.m_nState = nState;
            }
            else
                p->m_bSelected = FALSE;
            p->Draw(&dc, TRUE);
            bResult = TRUE;
        }
        else if ((AsMarker(p) || AsRedLine(p)) && InsideDeviceBounds(p, x, y))
        {
            if (CKVMarker* pMarker = AsMarker(p))
                pMarker->SetSelected(TRUE);
            else
                p->m_bSelected = TRUE;
            p->Draw(&dc, TRUE);
            bResult = TRUE;
        }
    }
    return bResult;
}

BOOL CDwgCtrl::IsPointInMarkerBox(CKVMarker* pMarker, int x, int y) const
{
    POINT lo = {0, 0}, hi = {0, 0};
    pMarker->WorldToDevice(pMarker->m_ptBoxMin, lo);
    pMarker->WorldToDevice(pMarker->m_ptBoxMax, hi);
    const LONG left = std::min(lo.x, hi.x), right = std::max(lo.x, hi.x);
    const LONG top = std::min(lo.y, hi.y), bottom = std::max(lo.y, hi.y);
    return x > left + 2 && x < right - 2 && y > top + 2 && y < bottom - 2;
}

BOOL CDwgCtrl::BeginGripDrag(int x, int y)
{
    const TransformScope transforms(*this);
    BOOL bHit = FALSE;
    for (CKVEntity* p : m_markups)
    {
        CKVMarker* pMarker = AsMarker(p);
        if (!pMarker || p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        for (int i = 0; i < static_cast<int>(pMarker->m_grips.size()); ++i)
        {
            CKVGridPoint& grip = pMarker->m_grips[i];
            const BOOL bGrip = i == kGripCentre ? IsPointInMarkerBox(pMarker, x, y) : grip.HitTest(x, y);
            if (!bGrip)
                continue;
            m_drawMarker.m_bGripEdit = TRUE;
            m_drawMarker.m_nGripIndex = i;
            m_drawMarker.m_gripEdit = grip;
            m_drawMarker.m_bDragging = TRUE;
            m_drawMarker.m_bFirstDraw = TRUE;
            m_drawMarker.m_nKind = kKindGripDrag;
            grip.SetHit(TRUE);
            if (GetSafeHwnd())
            {
                CClientDC dc(this);
                grip.Draw(&dc, TRUE);
            }
            bHit = TRUE;
        }
    }
    return bHit;
}

void CDwgCtrl::SelectMarkupAt(int x, int y)
{
    m_pCurRedLine = nullptr;
    if (!GetSafeHwnd())
        return;
    const TransformScope transforms(*this);
    CClientDC dc(this);
    for (CKVEntity* p : m_markups)
    {
        if (p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        if (CKVRedLine* pLine = AsRedLine(p))
            pLine->HitTest(x, y);
        else if (CKVMarker* pMarker = AsMarker(p))
        {
            pMarker->SetSelected(InsideDeviceBounds(p, x, y));
            pMarker->Draw(&dc, TRUE);
        }
    }
}

int CDwgCtrl::HitTestMarkupGrips(int x, int y)
{
    // A dimension grip drag keeps its markup while Shift or Ctrl joins the button.
    if (m_drawMarkDim.IsDragging())
        return m_nDimMode;
    const TransformScope transforms(*this);
    for (CKVEntity* p : m_markups)
    {
        if (p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        if (CKVMarker* pMarker = AsMarker(p))
        {
            if (IsPointInMarkerBox(pMarker, x, y))
                return kGripCentre;
            for (int i = 0; i < static_cast<int>(pMarker->m_grips.size()); ++i)
                if (pMarker->m_grips[i].HitTest(x, y))
                    return i;
        }
        else if (const int nState = CKVDrawMarkDim::EditStateOf(p))
        {
            m_drawMarkDim.Reset();
            m_drawMarkDim.m_pEntity = p;
            m_drawMarkDim.m_nState = nState;
            const int nGrip = m_drawMarkDim.PickGrip(x, y);
            if (nGrip != -1)
                return nGrip;
        }
    }
    return -1;
}

BOOL CDwgCtrl::IsMarkupAt(int x, int y)
{
    const TransformScope transforms(*this);
    for (CKVEntity* p : m_markups)
    {
        if (AsMarker(p) && !p->IsDeleted() && IsOnCurrentLayout(p) && InsideDeviceBounds(p, x, y))
        {
            m_markups.SetCurMarkup(p);
            return TRUE;
        }
    }
    return FALSE;
}

CKVEntity* CDwgCtrl::PickMarkupAt(int x, int y)
{
    if (m_nOperation != -1)
        return nullptr;
    const TransformScope transforms(*this);
    const double dTolerance = DeviceLengthToWorld(kPickPixels);
    CKVGePoint pt;
    TransPtPixToPaper(x, y, pt);
    for (CKVEntity* p : m_markups)
        if (!p->IsDeleted() && IsOnCurrentLayout(p) && CKVDrawMarkDim::EditStateOf(p) &&
            p->HitTestPoint(pt, dTolerance))
            return p;
    return nullptr;
}

CKVRedLine* CDwgCtrl::CurrentRedLine() const
{
    return m_pCurRedLine && !m_pCurRedLine->IsDeleted() && IsOnCurrentLayout(m_pCurRedLine) ? m_pCurRedLine : nullptr;
}

void CDwgCtrl::DeleteSelectedMarkups()
{
    EndTextEdit();
    BOOL bDeleted = FALSE;
    for (CKVEntity* p : m_markups)
    {
        if (!p->IsSelected() || p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        p->SetDeleted(TRUE);
        bDeleted = TRUE;
        if (p == m_pCurRedLine)
            m_pCurRedLine = nullptr;
        if (p == m_drawMarkDim.m_pEntity)
            m_drawMarkDim.Reset();
    }
    if (bDeleted)
        RedrawNow();
}

BOOL CDwgCtrl::EditTextAt(int x, int y)
{
    EndTextEdit();
    for (CKVEntity* p : m_markups)
    {
        CKVMarker* pMarker = AsMarker(p);
        if (pMarker && !p->IsDeleted() && IsOnCurrentLayout(p) && pMarker->IsPointInBox(x, y))
        {
            OpenTextEditor(pMarker);
            return TRUE;
        }
    }
    return FALSE;
}

void CDwgCtrl::EditDimensionProperties(CKVEntity* pEntity)
{
    if (pEntity)
        m_drawMarkDim.EditDimensionProperties(pEntity);
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void CDwgCtrl::DrawMarkups(CDC* pDC, BOOL bMonochrome)
{
    CKVGdiCanvas canvas(pDC, &m_gdiCache);
    DrawMarkupsOn(canvas, bMonochrome);
}

void CDwgCtrl::DrawMarkupsOn(CKVCanvas& canvas, BOOL bMonochrome)
{
    const TransformScope transforms(*this);
    RECT clip = {0, 0, 0, 0};
    const bool bClip = canvas.GetClipBox(clip) != FALSE;
    struct Item
    {
        CKVEntity* p;
        bool bBounded;
        RECT bounds; // with the margin, when bounded
    };
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(m_markups.GetCount()));
    for (CKVEntity* p : m_markups)
    {
        if (p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        Item item = {p, AsMarker(p) || AsRedLine(p), {0, 0, 0, 0}};
        // Boxed markups and red lines draw within their bounds: those wholly outside the clip box are left out.
        if (item.bBounded)
        {
            POINT first = {0, 0}, second = {0, 0};
            p->GetDeviceBounds(first, second);
            // The margin goes on the bounds: far markups have pixels at the ends of the range.
            item.bounds = {first.x - kDrawMargin, second.y - kDrawMargin, second.x + kDrawMargin,
                           first.y + kDrawMargin};
            if (bClip && (item.bounds.right < clip.left || item.bounds.left > clip.right ||
                          item.bounds.bottom < clip.top || item.bounds.top > clip.bottom))
                continue;
        }
        items.push_back(item);
    }
    if (canvas.KeepsCovers())
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            RECT rc;
            if (const CKVMarker* pMarker = AsMarker(items[i].p); pMarker && pMarker->GetCoverRect(rc))
                canvas.AddCover(rc, static_cast<int>(i));
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        CKVEntity* p = items[i].p;
        // A markup wholly under later ones is not drawn; a selected one is, for its grips are placed as it draws.
        if (canvas.BeginItem(static_cast<int>(i), p, items[i].bBounded ? &items[i].bounds : nullptr) &&
            !p->IsSelected())
            continue;
        if (!bMonochrome)
        {
            p->DrawOn(canvas, TRUE);
        }
        else if (CKVMarker* pMarker = AsMarker(p))
        {
            const COLORREF crText = pMarker->m_crText, crLine = pMarker->m_crLine;
            pMarker->m_crText = pMarker->m_crLine = RGB(0, 0, 0);
            p->DrawOn(canvas, TRUE);
            pMarker->m_crText = crText;
            pMarker->m_crLine = crLine;
        }
        else if (CKVRedLine* pLine = AsRedLine(p))
        {
            pLine->m_bBlack = TRUE;
            p->DrawOn(canvas, TRUE);
            pLine->m_bBlack = FALSE;
        }
        else
        {
            p->m_bMonochrome = TRUE;
            p->DrawOn(canvas, TRUE);
            p->m_bMonochrome = FALSE;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Menus and double click

void CDwgCtrl::TrackMenu(UINT nMenuId, int x, int y, UINT nRemoveCommand)
{
    CMenu menu;
    if (!menu.LoadMenu(nMenuId))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    if (nRemoveCommand)
        pPopup->RemoveMenu(nRemoveCommand, MF_BYCOMMAND);
    POINT pt = {x, y};
    ::ClientToScreen(m_hWnd, &pt);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CDwgCtrl::OnMarkupMenuCommand(UINT nID)
{
    switch (nID)
    {
    case kMenuEndRedline:
        EndRedLine();
        break;
    case kMenuDimProperty:
        EditDimensionProperties(m_pCurDimMarkup);
        break;
    case kMenuDimDelete:
        if (m_pCurDimMarkup && !m_pCurDimMarkup->IsDeleted())
        {
            m_pCurDimMarkup->SetDeleted(TRUE);
            if (m_pCurDimMarkup == m_drawMarkDim.m_pEntity)
                m_drawMarkDim.Reset();
            RedrawNow();
        }
        break;
    case kMenuMarkupDelete:
        DeleteSelectedMarkups();
        break;
    case kMenuMarkupProperty:
        EditMarkupProperties();
        break;
    default:
        break;
    }
}

void CDwgCtrl::OnLButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    Default();
    if (!m_pDb)
        return;
    if (!EditTextAt(point.x, point.y))
        EditDimensionProperties(PickMarkupAt(point.x, point.y));
}
