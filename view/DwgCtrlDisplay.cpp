// The view's display: device and palette for the current layout, painting, layouts, background and zoom.
#include "view/DwgCtrl.h"

#include "control/QuillonApp.h"
#include "kit/OdError.h"
#include "kit/gdi/GsGdiDevice.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsModule.h"
#include "kit/gs/GsPalette.h"
#include "markup/KVPixelCanvas.h"
#include "view/KitStrings.h"

namespace {

// Paints the markups into the display device's back buffer, so that they reach the window with the drawing in one
// copy and with no GDI call per shape.
class MarkupOverlay : public OdGsGdiOverlay
{
public:
    explicit MarkupOverlay(CDwgCtrl& view) : m_view(view) {}
    void drawOverlay(const OdGsGdiBackBuffer& buffer) override
    {
        try
        {
            CKVPixelCanvas canvas(KVPixels{buffer.bits, static_cast<int>(buffer.width),
                                           static_cast<int>(buffer.height)},
                                  static_cast<HDC>(buffer.dc), &m_view.m_gdiCache, &m_view.m_glyphCache,
                                  &m_view.m_stampCache);
            m_view.DrawMarkupsOn(canvas, FALSE);
            m_bDrawn = true;
        }
        catch (...)
        {
            // Left to the window's device context after the frame.
        }
    }
    bool IsDrawn() const noexcept { return m_bDrawn; }

private:
    CDwgCtrl& m_view;
    bool m_bDrawn = false;
};

} // namespace

// Builds a kit device for the window and the current layout, then paints, resizes and zooms
// through it. A layout or background change replaces the device, so a view pointer taken before
// SetupDevice must not be used after it. ResizeDevice has to follow, because setup passes on no
// window size. The zoom and pan commands also set g_bToolActive and g_nToolKind, which the mouse
// and cursor handlers read.
void CDwgCtrl::SetupDevice(const CString& /*unused*/)
{
    m_pDevice = OdGsDevicePtr();
    m_pGiCtx = OdGiContextForDbDatabasePtr();
    if (!m_pDb)
        return;
    m_pGiCtx = odMake<OdGiContextForDbDatabase>();
    m_pGiCtx->setDatabase(m_pDb.get(), true);

    OdGsModulePtr pModule = odgsLoadModule(OdString(L"WinGDI.txv"), true);
    OdGsDevicePtr pDevice = pModule ? pModule->createDevice() : OdGsDevicePtr();
    if (!pDevice)
        return;
    pDevice->properties().putAt(L"WindowHWND", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(m_hWnd))));
    if (pDevice->properties().has(L"DoubleBufferEnabled"))
        pDevice->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(true));
    m_pGiCtx->enableGsModel(true);
    // The returned device is the one to keep: later sizing, painting and view lookups go through
    // it.
    m_pDevice = OdDbGsManager::setupActiveLayoutViews(pDevice.get(), m_pGiCtx.get());
    if (!m_pDevice)
        return;
    m_pGiCtx->setPaletteBackground(m_nBackground);
    if (!m_bBlackAndWhite)
    {
        m_pDevice->setBackgroundColor(m_nBackground);
        m_pDevice->setLogicalPalette(odcmAcadPalette(m_nBackground), 256);
    }
    else
    {
        // Black and white replaces the background set on the context above with white;
        // m_nBackground keeps the chosen colour for the next device.
        m_pDevice->setLogicalPalette(odcmMonochromePalette(), 256);
        m_pDevice->setBackgroundColor(0xFFFFFF);
        m_pGiCtx->setPaletteBackground(0xFFFFFF);
    }
}

void CDwgCtrl::ResizeDevice()
{
    if (!m_pDevice || !GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    // An empty client area, as in a minimised window, leaves the device at its last size.
    if (rc.Width() == 0 || rc.Height() == 0)
        return;
    // An 800 by 600 client area gives (0, 800, 600, 0): bottom comes before top, since pixel rows
    // count downwards.
    m_pDevice->onSize(OdGsDCRect(rc.left, rc.right, rc.bottom, rc.top));
}

void CDwgCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_pDevice && cx != 0 && cy != 0)
        ResizeDevice();
}

void CDwgCtrl::RedrawNow()
{
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int CDwgCtrl::RedrawAll(int /*nUnused*/)
{
    RedrawNow();
    ResizeDevice();
    return 0;
}

void CDwgCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Every paint covers the whole client area, and with it the exclusive-or feedback drawn before: what would
    // erase it next would draw it again instead.
    ForgetXorFeedback();
    if (!m_pDevice)
    {
        dc.FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
        return;
    }
    // The markups go into the frame's back buffer when the device has one; else onto the window after it.
    MarkupOverlay markups(*this);
    OdGsGdiDevice* pGdiDevice = dynamic_cast<OdGsGdiDevice*>(m_pDevice.get());
    if (pGdiDevice)
        pGdiDevice->setOverlay(&markups);
    try
    {
        m_pDevice->update();
    }
    catch (...)
    {
        // The kit's failure leaves the window as the kit left it; the overlays still follow.
    }
    if (pGdiDevice)
        pGdiDevice->setOverlay(nullptr);
    if (!markups.IsDrawn())
    {
        CClientDC overlay(this);
        DrawMarkups(&overlay, FALSE);
    }
    DrawAreaPolygon();
}

void CDwgCtrl::SwitchLayout(const CString& strName)
{
    if (!m_pDb)
        return;
    m_strCurLayout = strName;
    // A dimension the tool holds belongs to the layout left behind: its grips are not on this one.
    m_drawMarkDim.Reset();
    m_nDimMode = -1;
    m_pDb->setCurrentLayout(ToKitString(strName));
    SetupDevice(CString());
    ResizeDevice();
    // Another layout has another scale: the snap tolerance follows it.
    UpdateSnapTolerance();
    RedrawNow();
}

void CDwgCtrl::SetBackgroundColor(int nIndex)
{
    if (nIndex < 0 || nIndex > 255)
        return;
    COLORREF color = odcmColorOfIndex(nIndex);
    if (color == m_nBackground)
        return;
    ApplyBackground(color);
    RedrawNow();
}

void CDwgCtrl::ApplyBackground(COLORREF color)
{
    m_nBackground = color;
    if (!m_pDevice)
        return;
    // The visible window stays in view across the new device.
    OdGsView* pView = GetActiveView();
    OdGePoint3d target, position;
    OdGeVector3d up;
    double fieldWidth = 0, fieldHeight = 0;
    if (pView)
    {
        // Copied out now because SetupDevice releases the device that owns pView; below, pView is
        // only tested for null.
        target = pView->target();
        position = pView->position();
        up = pView->upVector();
        fieldWidth = pView->fieldWidth();
        fieldHeight = pView->fieldHeight();
    }
    SetupDevice(CString());
    ResizeDevice();
    if (OdGsView* pNew = GetActiveView())
        if (pView && fieldWidth > 0 && fieldHeight > 0)
            pNew->setView(position, target, up, fieldWidth, fieldHeight);
}

COLORREF CDwgCtrl::GetBackgroundColor() const
{
    return m_nBackground;
}

OdGsView* CDwgCtrl::GetActiveView() const
{
    return m_pDevice ? m_pDevice->viewAt(0) : nullptr;
}

void CDwgCtrl::ZoomExtents()
{
    if (ZoomToExtents())
        RedrawNow();
}

bool CDwgCtrl::ZoomToExtents()
{
    OdGsView* pView = GetActiveView();
    if (!pView)
        return false;
    try
    {
        return OdAbstractViewPEPtr(pView)->zoomExtents(pView, nullptr, 1.02);
    }
    catch (const std::exception&)
    {
        // Extents the kit cannot work out leave the view where it is.
        return false;
    }
}

void CDwgCtrl::ZoomAll()
{
    if (!m_pDb)
        return;
    g_bToolActive = 1;
    g_nToolKind = 4;
    // One frame: the zoom itself draws nothing, the redraw shows it.
    ZoomToExtents();
    RedrawNow();
    AfterViewChange();
}

void CDwgCtrl::ZoomBy(double dFactor, int nKind)
{
    if (!m_pDb)
        return;
    g_bToolActive = 1;
    g_nToolKind = nKind;
    if (OdGsView* pView = GetActiveView())
        pView->zoom(dFactor);
    RedrawNow();
    AfterViewChange();
}

void CDwgCtrl::ZoomIn()
{
    // 1.33 and 0.75 multiply to 0.9975, so a step in and a step out nearly cancel.
    ZoomBy(1.33, 1);
}

void CDwgCtrl::ZoomOut()
{
    ZoomBy(0.75, 2);
}

void CDwgCtrl::PanByMouse()
{
    if (!m_pDb)
        return;
    // Only arms the tool; the view moves later, when the mouse handlers see the drag. Kind 0 also
    // selects the pan cursor.
    g_bToolActive = 1;
    g_nToolKind = 0;
}

void CDwgCtrl::ZoomWindowByMouse()
{
    if (!m_pDb)
        return;
    // Kind 3 gives the zoom cursor; the window itself comes from the next left-button drag.
    g_bToolActive = 1;
    g_nToolKind = 3;
}
