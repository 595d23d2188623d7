// Printing: the settings round trip, the printer choice, one job on a second kit device bound to the printer's
// context, the print area and scale, the print-window pick and the pen widths.
#include "view/DwgCtrl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "control/QuillonApp.h"
#include "kit/OdError.h"
#include "kit/db/DbAnnotations.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsModule.h"
#include "kit/gs/GsPalette.h"
#include "kit/gs/GsView.h"
#include "view/KVOpenDwg.h"

namespace {

PrinterHook g_printerHook;

const char kPrintPortInvalid[] = "The print port is invalid.";

// What the settings dialog shows and hands back.
struct PrintSettingsFields
{
    double dDrawingUnits = 1;   // drawing units per plotted length
    double dPlottedLength = 1;  // in millimetres, or inches without bInMM
    BOOL bScaleToFit = TRUE;
    BOOL bBlackAndWhite = FALSE;
    BOOL bMarkup = FALSE;
    int nPrintType = 1;
    BOOL bInMM = TRUE;
    HDC hPrinterDC = nullptr;
    BOOL bPrinterChosen = FALSE;
    int nFromPage = 0;
    int nToPage = 0;
    CKVGePoint ptFrom, ptTo;
    // Set by the dialog on its way out.
    BOOL bPickWindow = FALSE;
    BOOL bPreview = FALSE;
    BOOL bSetupChosePrinter = FALSE;

    // Drawing units per plotted millimetre.
    double PrintScale() const
    {
        double mm = bInMM ? dPlottedLength : dPlottedLength * 25.4;
        return mm > 0 ? dDrawingUnits / mm : dDrawingUnits;
    }
};

// The settings dialog's place: until the dialog exists the settings stand as they are, as after OK.
INT_PTR RunPrintSettingsDialog(PrintSettingsFields& /*fields*/, CWnd* /*pParent*/)
{
    return IDOK;
}

// The preview frame's place: nothing is shown until the preview exists.
void RunPrintPreviewFrame(CDwgCtrl& /*view*/)
{
}

// The system print dialog's settings; frees its device mode and names on the way out.
struct PrintDialogData
{
    PRINTDLGA pd = {};
    PrintDialogData()
    {
        pd.lStructSize = sizeof(pd);
        pd.Flags = PD_RETURNDC | PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE |
                   PD_USEDEVMODECOPIESANDCOLLATE;
    }
    ~PrintDialogData()
    {
        if (pd.hDevMode)
            ::GlobalFree(pd.hDevMode);
        if (pd.hDevNames)
            ::GlobalFree(pd.hDevNames);
    }
    PrintDialogData(const PrintDialogData&) = delete;
    PrintDialogData& operator=(const PrintDialogData&) = delete;

    // The default printer's settings with the orientation set (1 portrait, else landscape); FALSE without one.
    BOOL LoadDefaultsWithOrientation(int nLandscape)
    {
        PRINTDLGA def = {};
        def.lStructSize = sizeof(def);
        def.Flags = PD_RETURNDEFAULT;
        if (!::PrintDlgA(&def) || !def.hDevMode)
            return FALSE;
        pd.hDevMode = def.hDevMode;
        pd.hDevNames = def.hDevNames;
        if (auto* pMode = static_cast<DEVMODEA*>(::GlobalLock(pd.hDevMode)))
        {
            pMode->dmOrientation = nLandscape == 1 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            pMode->dmFields |= DM_ORIENTATION;
            ::GlobalUnlock(pd.hDevMode);
        }
        return TRUE;
    }
    // A context for the loaded settings, or null.
    HDC CreateDCFromSettings() const
    {
        if (!pd.hDevNames)
            return nullptr;
        auto* pNames = static_cast<DEVNAMES*>(::GlobalLock(pd.hDevNames));
        if (!pNames)
            return nullptr;
        const char* base = reinterpret_cast<const char*>(pNames);
        auto* pMode = pd.hDevMode ? static_cast<DEVMODEA*>(::GlobalLock(pd.hDevMode)) : nullptr;
        HDC hdc = ::CreateDCA(base + pNames->wDriverOffset, base + pNames->wDeviceOffset, nullptr, pMode);
        if (pMode)
            ::GlobalUnlock(pd.hDevMode);
        ::GlobalUnlock(pd.hDevNames);
        return hdc;
    }
};

// The system print dialog with the orientation preset when one is asked for: its context, or null on Cancel.
HDC ChoosePrinterByDialog(int nLandscape)
{
    PrintDialogData data;
    if (nLandscape != 0)
        data.LoadDefaultsWithOrientation(nLandscape);
    if (!::PrintDlgA(&data.pd))
        return nullptr;
    return data.pd.hDC;
}

// The rectangle's width and height as this file uses them: right - left and bottom - top.
long PageWidth(const CRect& rc) { return rc.right - rc.left; }
long PageHeight(const CRect& rc) { return rc.bottom - rc.top; }

// Moves the view so that the drawing point under pixel p comes to p + (dx, dy).
void PanPrintView(OdGsView* pView, double dx, double dy)
{
    OdGeMatrix3d toWorld = pView->deviceToWorldMatrix();
    OdGeMatrix3d toEye = pView->viewingMatrix();
    OdGePoint3d e0 = toEye * (toWorld * OdGePoint3d(0, 0, 0));
    OdGePoint3d e1 = toEye * (toWorld * OdGePoint3d(dx, dy, 0));
    pView->dolly(OdGeVector3d(e0.x - e1.x, e0.y - e1.y, 0));
}

// Sets the flag for the life of the guard.
class FlagScope
{
public:
    explicit FlagScope(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
    ~FlagScope() { m_flag = FALSE; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    BOOL& m_flag;
};

// Page-loop steps of one document, through the spooler or (for a hooked context) taken as done.
struct DocumentCalls
{
    HDC hdc;
    bool bNoSpooler;
    int StartDoc() const
    {
        if (bNoSpooler)
            return hdc ? 1 : -1;
        DOCINFOA di = {};
        di.cbSize = sizeof(di);
        di.lpszDocName = "";
        return hdc ? ::StartDocA(hdc, &di) : -1;
    }
    int StartPage() const { return bNoSpooler ? 1 : ::StartPage(hdc); }
    int EndPage() const { return bNoSpooler ? 1 : ::EndPage(hdc); }
    void EndDoc() const
    {
        if (!bNoSpooler)
            ::EndDoc(hdc);
    }
    void AbortDoc() const
    {
        if (!bNoSpooler)
            ::AbortDoc(hdc);
    }
};

// The black-and-white palette: entry 0 white, every other entry black.
const ODCOLORREF* BlackAndWhitePalette()
{
    static ODCOLORREF palette[256] = {};
    palette[0] = 0xFFFFFF;
    return palette;
}

} // namespace

PrinterHook SetPrinterHook(const PrinterHook& hook)
{
    PrinterHook old = g_printerHook;
    g_printerHook = hook;
    return old;
}

void CDwgCtrl::Print()
{
    if (!m_pDb)
        return;
    PrintWithSettings(0);
}

int CDwgCtrl::PrintWithSettings(int /*nUnused*/)
{
    g_bToolActive = 0;
    PrintSettingsFields fields;
    fields.dDrawingUnits = m_bPrintInMM ? m_dPrintScale : m_dPrintScale * 25.4;
    fields.bScaleToFit = m_bPrintScaleToFit;
    fields.bBlackAndWhite = m_bPrintBlackAndWhite;
    fields.bMarkup = m_bPrintMarkup;
    fields.nPrintType = m_nPrintType;
    fields.bInMM = m_bPrintInMM;
    fields.hPrinterDC = m_hPrinterDC;
    fields.bPrinterChosen = m_bPrinterChosen;
    fields.nFromPage = m_nPrintFromPage;
    fields.nToPage = m_nPrintToPage;
    if (m_nPrintType == 2)
    {
        TransPtPixToPaper(m_rcPrintArea.left, m_rcPrintArea.top, fields.ptFrom);
        TransPtPixToPaper(m_rcPrintArea.right, m_rcPrintArea.bottom, fields.ptTo);
    }
    if (m_bPrintNoWindow)
    {
        ApplyPenWidths();
        PrintJob();
        return 0;
    }
    if (RunPrintSettingsDialog(fields, nullptr) != IDOK)
        return 0;
    ApplyPenWidths();
    m_bPrintScaleToFit = fields.bScaleToFit;
    m_dPrintScale = fields.PrintScale();
    m_bPrintBlackAndWhite = fields.bBlackAndWhite;
    m_bPrintMarkup = fields.bMarkup;
    m_nPrintType = fields.nPrintType;
    m_bPrintInMM = fields.bInMM;
    if (fields.bPickWindow)
    {
        m_bPrintAreaPick = TRUE;
        m_nPrintAreaClicks = 0;
        return 0;
    }
    if (fields.bSetupChosePrinter)
    {
        m_hPrinterDC = fields.hPrinterDC;
        m_bPrinterChosen = fields.bPrinterChosen;
        m_nPrintFromPage = fields.nFromPage;
        m_nPrintToPage = fields.nToPage;
    }
    if (fields.bPreview)
    {
        PrintPreview();
        return 0;
    }
    PrintJob();
    return 1;
}

void CDwgCtrl::PrintAreaClick(POINT pt)
{
    ++m_nPrintAreaClicks;
    if (m_nPrintAreaClicks == 1)
    {
        m_rcPrintArea.left = pt.x;
        m_rcPrintArea.top = pt.y;
        m_ptLastRubber = pt;
        TransPtPixToPaper(pt.x, pt.y, m_ptPrintFrom);
        return;
    }
    POINT from = {m_rcPrintArea.left, m_rcPrintArea.top};
    DrawXorPickRect(from, m_ptLastRubber);
    m_bPrintAreaPick = FALSE;
    m_nPrintAreaClicks = 0;
    m_rcPrintArea.right = pt.x;
    m_rcPrintArea.bottom = pt.y;
    TransPtPixToPaper(pt.x, pt.y, m_ptPrintTo);
    PrintWithSettings(0);
}

void CDwgCtrl::PrintAreaMove(POINT pt)
{
    if (m_nPrintAreaClicks != 1)
        return;
    POINT from = {m_rcPrintArea.left, m_rcPrintArea.top};
    DrawXorPickRect(from, m_ptLastRubber);
    DrawXorPickRect(from, pt);
    m_ptLastRubber = pt;
}

void CDwgCtrl::PrintJob()
{
    // The printer.
    if (g_printerHook.pfnPrinterDC)
    {
        m_hPrinterDC = g_printerHook.pfnPrinterDC();
        m_bPrinterChosen = TRUE;
        m_nPrintFromPage = m_nPrintToPage = -1;
    }
    else if (m_bUseDefaultPrint)
    {
        HDC hdc = nullptr;
        if (m_nPrintLandscape == 0)
            hdc = CreateDefaultPrinterDC();
        else
        {
            PrintDialogData data;
            if (data.LoadDefaultsWithOrientation(m_nPrintLandscape))
                hdc = data.CreateDCFromSettings();
        }
        m_hPrinterDC = hdc;
        m_nPrintFromPage = m_nPrintToPage = -1;
        if (!hdc)
        {
            hdc = ChoosePrinterByDialog(m_nPrintLandscape);
            if (!hdc)
                return;
            m_hPrinterDC = hdc;
            m_bPrinterChosen = TRUE;
        }
    }
    else if (!m_bPrinterChosen)
    {
        HDC hdc = ChoosePrinterByDialog(m_nPrintLandscape);
        if (!hdc)
            return;
        m_hPrinterDC = hdc;
        m_bPrinterChosen = TRUE;
        m_nPrintFromPage = m_nPrintToPage = -1;
    }
    else if (m_nPrintLandscape != 0)
    {
        PrintDialogData data;
        if (data.LoadDefaultsWithOrientation(m_nPrintLandscape))
            m_hPrinterDC = data.CreateDCFromSettings();
        m_bPrinterChosen = TRUE;
        m_nPrintFromPage = m_nPrintToPage = -1;
    }

    // The job.
    CPrintInfo info;
    info.SetMinPage(static_cast<UINT>(m_nPrintFromPage));
    info.SetMaxPage(static_cast<UINT>(m_nPrintToPage));
    CDC dc;
    dc.m_hDC = dc.m_hAttribDC = m_hPrinterDC;
    dc.m_bPrinting = TRUE;
    // The wrapper lets the context go without deleting it: the remembered printer stays usable.
    struct Release
    {
        CDC& dc;
        ~Release() { dc.m_hDC = dc.m_hAttribDC = nullptr; }
    } release{dc};
    DocumentCalls doc{m_hPrinterDC, g_printerHook.pfnPrinterDC && g_printerHook.bNoSpooler};
    if (doc.StartDoc() <= 0)
    {
        m_strLastError = kPrintPortInvalid;
        m_bPrinterChosen = FALSE;
        return;
    }
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    BeginPrinting(&dc, &info);
    bool bPageOk = true;
    for (UINT page = info.GetMinPage(); page <= info.GetMaxPage() && bPageOk && info.m_bContinuePrinting; ++page)
    {
        doc.StartPage();
        info.m_nCurPage = page;
        try
        {
            PrintPage(&dc, &info);
        }
        catch (...)
        {
            break;
        }
        bPageOk = doc.EndPage() > 0;
    }
    EndPrinting(&dc, &info);
    if (bPageOk)
        doc.EndDoc();
    else
        doc.AbortDoc();
}

void CDwgCtrl::BeginPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    if (!m_pDb)
        return;
    m_pDb->header().lwDisplay = 1;
}

void CDwgCtrl::EndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    if (!m_pPrintDevice)
        return;
    m_pPrintDevice = OdGsDevicePtr();
    if (m_pGiCtx)
        m_pGiCtx->setPaletteBackground(m_bBlackAndWhite ? 0xFFFFFF : m_nBackground);
    if (m_pDb)
        m_pDb->header().lwDisplay = 0;
}

OdGsView* CDwgCtrl::GetPrintView() const
{
    return m_pPrintDevice ? m_pPrintDevice->viewAt(0) : nullptr;
}

namespace {

// The page keeps its top-left corner and takes the shape of the view window's client area.
void FitPageToAspect(CRect& page, double aspect)
{
    if (aspect <= 0 || PageHeight(page) <= 0)
        return;
    double p = static_cast<double>(PageWidth(page)) / PageHeight(page);
    if (p < aspect)
        page.bottom = static_cast<LONG>(std::floor(PageWidth(page) / aspect + 0.5));
    else
    {
        long w = static_cast<long>(std::floor(PageHeight(page) * aspect));
        page.right -= 2 * static_cast<long>(std::floor((PageWidth(page) - w) / 2.0));
    }
}

// The page takes the shape of the print window.
void FitPageToWindow(CRect& page, const RECT& area)
{
    double h = std::fabs(static_cast<double>(area.top - area.bottom));
    if (h < 0.001 || PageHeight(page) <= 0)
        return;
    double a = std::fabs(static_cast<double>(area.right - area.left)) / h;
    if (static_cast<double>(PageWidth(page)) / PageHeight(page) < a)
        page.bottom = static_cast<LONG>(std::floor(PageWidth(page) / a));
    else
        page.right = static_cast<LONG>(std::floor(PageHeight(page) * a));
}

// At a fixed scale the page covers the drawing's extents at k pixels per millimetre.
void ApplyPrintScale(CRect& page, OdDbDatabase* pDb, OdGsView* pView, double k, double dScale)
{
    if (!pDb || !pView || dScale <= 0)
        return;
    OdGePoint3d mn = pDb->getEXTMIN(), mx = pDb->getEXTMAX();
    if (mn.x > mx.x || mn.y > mx.y)
        return;
    OdGeMatrix3d toEye = pView->viewingMatrix();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < 8; ++i)
    {
        OdGePoint3d c((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        OdGePoint3d e = toEye * c;
        x0 = std::fmin(x0, e.x);
        y0 = std::fmin(y0, e.y);
        x1 = std::fmax(x1, e.x);
        y1 = std::fmax(y1, e.y);
    }
    double dx = x1 - x0, dy = y1 - y0;
    page.left = 0;
    page.top = 0;
    page.right = static_cast<LONG>(dx * k / dScale);
    page.bottom = static_cast<LONG>(dy * k / dScale);
}

// Pans and zooms the view so that the pixel rectangle fills its viewport; thin rectangles change nothing.
void ZoomViewToRect(OdGsView* pView, CRect rc)
{
    rc.NormalizeRect();
    if (!pView || rc.Width() <= 3 || rc.Height() <= 3)
        return;
    OdGsDCRect vp;
    pView->getViewport(vp);
    double vw = vp.width(), vh = vp.height();
    double vcx = (vp.m_min.x + vp.m_max.x) / 2.0, vcy = (vp.m_min.y + vp.m_max.y) / 2.0;
    double rcx = (rc.left + rc.right) / 2.0, rcy = (rc.top + rc.bottom) / 2.0;
    PanPrintView(pView, vcx - rcx, vcy - rcy);
    double fx = vw / rc.Width(), fy = vh / rc.Height();
    pView->zoom(fx < fy ? fx : fy);
}

} // namespace

void CDwgCtrl::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pDb || !pDC || !pInfo)
        return;
    int nWidthMM = pDC->GetDeviceCaps(HORZSIZE);
    CRect page = pInfo->m_rectDraw;
    HDC hdc = pDC->GetSafeHdc();
    if (!m_pPrintDevice)
    {
        if (!m_pGiCtx)
            return;
        OdGsModulePtr pModule = odgsLoadModule(OdString(L"WinGDI.txv"), true);
        OdGsDevicePtr pDevice = pModule ? pModule->createDevice() : OdGsDevicePtr();
        if (!pDevice)
            return;
        pDevice->properties().putAt(L"WindowHDC", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(hdc))));
        m_pPrintDevice = OdDbGsManager::setupActiveLayoutViews(pDevice.get(), m_pGiCtx.get());
        if (!m_pPrintDevice)
            return;
        m_pGiCtx->setPaletteBackground(0xFFFFFF);
        m_pPrintDevice->setBackgroundColor(0xFFFFFF);
        if (!m_bPrintBlackAndWhite)
            m_pPrintDevice->setLogicalPalette(odcmAcadPalette(0xFFFFFF), 256);
        else
        {
            m_pPrintDevice->setLogicalPalette(BlackAndWhitePalette(), 256);
            m_pPrintDevice->setBackgroundColor(0xFFFFFF);
            m_pGiCtx->setPaletteBackground(0xFFFFFF);
        }
        if (m_nPrintType == 0 && GetSafeHwnd())
        {
            CRect client;
            GetClientRect(&client);
            if (client.Height() > 0)
                FitPageToAspect(page, static_cast<double>(client.Width()) / client.Height());
        }
        else if (m_nPrintType == 2)
            FitPageToWindow(page, m_rcPrintArea);
        if (!m_bPrintScaleToFit && nWidthMM > 0)
            ApplyPrintScale(page, m_pDb.get(), GetPrintView(), static_cast<double>(PageWidth(page)) / nWidthMM,
                            m_dPrintScale);
        m_pPrintDevice->onSize(OdGsDCRect(page.left, page.right, page.bottom, page.top));
        if (OdGsView* pView = GetPrintView())
            if (OdAbstractViewPEPtr(pView)->zoomExtents(pView, nullptr, 1.02))
                RedrawNow();
        if (m_nPrintType == 0 && GetSafeHwnd())
        {
            CRect client;
            GetClientRect(&client);
            TransPtPixToPaper(client.left, client.top, m_ptPrintFrom);
            TransPtPixToPaper(client.right, client.bottom, m_ptPrintTo);
        }
        if (m_nPrintType == 0 || m_nPrintType == 2)
        {
            // The corners in printer pixels, through the printer's view.
            FlagScope printing(m_bPrinting);
            if (OdGsView* pView = GetPrintView())
            {
                OdGeMatrix3d toDevice = pView->worldToDeviceMatrix();
                OdGePoint3d a = toDevice * OdGePoint3d(m_ptPrintFrom.m_dPtx, m_ptPrintFrom.m_dPty, m_ptPrintFrom.m_dPtz);
                OdGePoint3d b = toDevice * OdGePoint3d(m_ptPrintTo.m_dPtx, m_ptPrintTo.m_dPty, m_ptPrintTo.m_dPtz);
                CRect rc(static_cast<LONG>(std::fmin(a.x, b.x) + 0.5), static_cast<LONG>(std::fmin(a.y, b.y) + 0.5),
                         static_cast<LONG>(std::fmax(a.x, b.x) + 0.5), static_cast<LONG>(std::fmax(a.y, b.y) + 0.5));
                ZoomViewToRect(pView, rc);
            }
        }
    }
    m_pPrintDevice->properties().putAt(L"WindowHDC",
                                       OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(hdc))));
    if (m_pPrintDevice->properties().has(L"DoubleBufferEnabled"))
        m_pPrintDevice->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(true));
    try
    {
        m_pPrintDevice->update();
    }
    catch (const OdError&)
    {
        return;
    }
    if (m_bPrintMarkup)
    {
        FlagScope printing(m_bPrinting);
        DrawMarkups(pDC, m_bPrintBlackAndWhite);
    }
}

void CDwgCtrl::PrintPreview()
{
    RunPrintPreviewFrame(*this);
}

HDC CDwgCtrl::CreateDefaultPrinterDC()
{
    char name[512] = {};
    if (!(::GetVersion() & 0x80000000u))
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_CONFIG, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0,
                            KEY_READ, &key) == ERROR_SUCCESS)
        {
            DWORD type = 0, size = sizeof(name) - 1;
            if (::RegQueryValueExA(key, "Default", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
                    ERROR_SUCCESS ||
                size <= 1 || type != REG_SZ)
                name[0] = 0;
            ::RegCloseKey(key);
        }
    }
    else
    {
        ::GetProfileStringA("windows", "device", "", name, sizeof(name) - 1);
        if (char* comma = std::strchr(name, ','))
            *comma = 0;
    }
    if (!name[0])
        return nullptr;
    // The printer's default device mode, from the spooler's driver interface.
    HMODULE spool = ::LoadLibraryA("winspool.drv");
    if (!spool)
        return nullptr;
    using OpenFn = BOOL(WINAPI*)(LPSTR, LPHANDLE, LPPRINTER_DEFAULTSA);
    using CloseFn = BOOL(WINAPI*)(HANDLE);
    using PropsFn = LONG(WINAPI*)(HWND, HANDLE, LPSTR, PDEVMODEA, PDEVMODEA, DWORD);
    auto pOpen = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(::GetProcAddress(spool, "OpenPrinterA")));
    auto pClose = reinterpret_cast<CloseFn>(reinterpret_cast<void*>(::GetProcAddress(spool, "ClosePrinter")));
    auto pProps = reinterpret_cast<PropsFn>(reinterpret_cast<void*>(::GetProcAddress(spool, "DocumentPropertiesA")));
    HDC hdc = nullptr;
    HANDLE hPrinter = nullptr;
    if (pOpen && pClose && pProps && pOpen(name, &hPrinter, nullptr) && hPrinter)
    {
        LONG size = pProps(nullptr, hPrinter, name, nullptr, nullptr, 0);
        if (size > 0)
        {
            std::vector<BYTE> buffer(static_cast<size_t>(size));
            auto* pMode = reinterpret_cast<DEVMODEA*>(buffer.data());
            if (pProps(nullptr, hPrinter, name, pMode, nullptr, DM_OUT_BUFFER) == IDOK)
                hdc = ::CreateDCA(nullptr, name, nullptr, pMode);
        }
        pClose(hPrinter);
    }
    ::FreeLibrary(spool);
    return hdc;
}

int CDwgCtrl::PenWidthToLineWeight(double dWidthMM)
{
    static const int kWeights[] = {0,   5,   9,   13,  15,  18,  20,  25,  30,  35,  40,  50,
                                   53,  60,  70,  80,  90,  100, 106, 120, 140, 158, 200, 211};
    for (int w : kWeights)
        if (std::fabs(dWidthMM - w / 100.0) < 0.01)
            return w;
    return 0;
}

void CDwgCtrl::SetEntityLineWeight(OdDbEntity* pEntity)
{
    if (!pEntity || dynamic_cast<OdDbDimension*>(pEntity))
        return;
    if (auto* pRef = dynamic_cast<OdDbBlockReference*>(pEntity))
    {
        OdDbBlockTableRecordPtr pBlock = pRef->blockRecord.openAs<OdDbBlockTableRecord>(OdDb::kForWrite);
        if (!pBlock)
            return;
        for (const OdDbObjectId& id : pBlock->entities())
        {
            OdSmartPtr<OdDbEntity> pSub = id.openAs<OdDbEntity>(OdDb::kForWrite);
            if (pSub && !dynamic_cast<OdDbBlockReference*>(pSub.get()))
                SetEntityLineWeight(pSub.get());
        }
        return;
    }
    int nIndex = pEntity->colorIndex();
    if (nIndex > 255)
    {
        OdSmartPtr<OdDbLayerTableRecord> pLayer = pEntity->layerId().openAs<OdDbLayerTableRecord>();
        if (!pLayer)
            return;
        nIndex = static_cast<uint16_t>(pLayer->color.colorIndex());
    }
    if (nIndex < 0 || nIndex >= 256)
        return;
    pEntity->setLineWeight(static_cast<OdDb::LineWeight>(PenWidthToLineWeight(g_dPenWidths[nIndex])));
}

void CDwgCtrl::ApplyPenWidths()
{
    if (!m_pDb || g_bUseDefaultPenWidth)
        return;
    OdDbSymbolTablePtr pBlocks = m_pDb->table(m_pDb->getBlockTableId());
    if (!pBlocks)
        return;
    for (const OdDbObjectId& blockId : pBlocks->ids())
    {
        OdDbBlockTableRecordPtr pBlock = blockId.openAs<OdDbBlockTableRecord>(OdDb::kForWrite);
        if (!pBlock || pBlock->isErased())
            continue;
        for (const OdDbObjectId& id : pBlock->entities())
        {
            OdSmartPtr<OdDbEntity> pEntity = id.openAs<OdDbEntity>(OdDb::kForWrite);
            if (!pEntity || pEntity->isErased())
                continue;
            SetEntityLineWeight(pEntity.get());
            if (auto* pRef = dynamic_cast<OdDbBlockReference*>(pEntity.get()))
                for (const OdDbObjectId& attId : pRef->attributeIds)
                    if (OdSmartPtr<OdDbEntity> pAtt = attId.openAs<OdDbEntity>(OdDb::kForWrite))
                        SetEntityLineWeight(pAtt.get());
        }
    }
}
