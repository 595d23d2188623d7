// Printing: the settings round trip, the printer choice, one job on a second kit device bound to the printer's
// context, the print area and scale, the print-window pick and the pen widths.
#include "view/DwgCtrl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "control/QuillonApp.h"
#include "framework/DeferredImports.h"
#include "kit/OdError.h"
#include "kit/db/DbAnnotations.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsModule.h"
#include "kit/gs/GsPalette.h"
#include "kit/gs/GsView.h"
#include "ui/DlgSetting.h"
#include "ui/PrintSettingDlg.h"
#include "ui/ViewPrintPreview.h"
#include "view/KVOpenDwg.h"

namespace {

// Process-wide. While its pfnPrinterDC is set, ChoosePrinter takes the context from it before it
// looks at any other source; its bNoSpooler counts only together with that function.
PrinterHook g_printerHook;

const char kPrintPortInvalid[] = "The print port is invalid.";
const char kPrintCancelled[] = "Printing was cancelled.";
const char kPageFailed[] = "The page could not be printed: %s";
const char kPageNotFinished[] = "The printer did not take the page.";
// A notice rather than a failure: PrintPage stores it without setting m_bPrintPageFailed, so
// PrintJob can return TRUE with this text in m_strLastError.
const char kPageInPart[] = "The page holds the drawing in part: it exceeds the memory or work limit of its display";

// The largest page side in printer pixels that a fixed scale may ask for (some 14 m at 600 dpi).
const double kMaxPagePixels = 1 << 25;

// The system print dialog's settings; frees its device mode and names on the way out.
struct PrintDialogData
{
    PRINTDLGA pd = {};
    explicit PrintDialogData(HWND hOwner)
    {
        // PD_RETURNDC asks the dialog for a context in pd.hDC. The destructor leaves that context
        // alone, so it belongs to whoever reads it.
        pd.lStructSize = sizeof(pd);
        pd.hwndOwner = hOwner;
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
    // A copy would free the same two global handles a second time.
    PrintDialogData(const PrintDialogData&) = delete;
    PrintDialogData& operator=(const PrintDialogData&) = delete;

    // The default printer's settings with the orientation set (1 portrait, else landscape); FALSE without one.
    BOOL LoadDefaultsWithOrientation(int nLandscape)
    {
        PRINTDLGA def = {};
        def.lStructSize = sizeof(def);
        // PD_RETURNDEFAULT fills in the default printer's handles without showing a dialog; it
        // needs both handles null on entry, hence the fresh structure.
        def.Flags = PD_RETURNDEFAULT;
        if (!deferred::PrintDlgA(&def) || !def.hDevMode)
        {
            if (def.hDevNames)
                ::GlobalFree(def.hDevNames);
            return FALSE;
        }
        // Both handles now belong to pd and go with its destructor. pd must hold none before this
        // call, as they would be overwritten.
        pd.hDevMode = def.hDevMode;
        pd.hDevNames = def.hDevNames;
        if (auto* pMode = static_cast<DEVMODEA*>(::GlobalLock(pd.hDevMode)))
        {
            pMode->dmOrientation = nLandscape == 1 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            // A driver heeds only the members flagged in dmFields, so setting dmOrientation alone
            // could go unnoticed.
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
        // The offsets in DEVNAMES count characters from the start of the structure. In the ANSI
        // form a character is one byte, so a char pointer as base gives the right addresses.
        const char* base = reinterpret_cast<const char*>(pNames);
        auto* pMode = pd.hDevMode ? static_cast<DEVMODEA*>(::GlobalLock(pd.hDevMode)) : nullptr;
        // Without a device mode pMode is null and the driver's own defaults apply. Both blocks
        // must stay locked until the context exists, since the names and the mode are read
        // straight from them.
        HDC hdc = ::CreateDCA(base + pNames->wDriverOffset, base + pNames->wDeviceOffset, nullptr, pMode);
        if (pMode)
            ::GlobalUnlock(pd.hDevMode);
        ::GlobalUnlock(pd.hDevNames);
        return hdc;
    }
    // The settings become the application's current printer, which later dialogs start from.
    void MakeCurrentPrinter()
    {
        if (CWinApp* pApp = AfxGetApp())
        {
            pApp->SelectPrinter(pd.hDevNames, pd.hDevMode);
            // The application holds the handles from here on; clearing them keeps the destructor
            // from freeing what it still uses. Without an application object they stay in pd.
            pd.hDevNames = pd.hDevMode = nullptr;
        }
    }
};

// The system print dialog from the application's current printer, with the orientation preset when one is asked
// for: its context, or null on Cancel.
HDC ChoosePrinterByDialog(HWND hOwner, int nLandscape)
{
    PrintDialogData data(hOwner);
    // Zero means no wish about orientation, so the dialog starts from the current printer as it
    // is. Otherwise the default printer with that orientation becomes the current one first.
    if (nLandscape != 0 && data.LoadDefaultsWithOrientation(nLandscape))
        data.MakeCurrentPrinter();
    CWinApp* pApp = AfxGetApp();
    // Without an application object the system dialog runs directly on data.pd, which then still
    // holds any settings loaded above.
    if (pApp ? pApp->DoPrintDialog(&data.pd) != IDOK : !deferred::PrintDlgA(&data.pd))
        return nullptr;
    // The context outlives data, whose destructor frees only the device mode and the names. The
    // caller has to delete it or pass it to SetPrinterDC as owned.
    return data.pd.hDC;
}

// The rectangle's width and height as this file uses them: right - left and bottom - top.
long PageWidth(const CRect& rc) { return rc.right - rc.left; }
// Signed on purpose: an upside-down rectangle gives a negative side, which the fitting functions
// turn away together with zero.
long PageHeight(const CRect& rc) { return rc.bottom - rc.top; }

// Sets the flag for the life of the guard and puts its former value back, also when an exception passes.
class FlagScope
{
public:
    // Keeping the old value instead of assuming FALSE lets scopes nest: an inner one that ends
    // leaves the flag TRUE for the outer one.
    explicit FlagScope(BOOL& flag) : m_flag(flag), m_old(flag) { m_flag = TRUE; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    BOOL& m_flag;
    BOOL m_old;
};

// Page-loop steps of one document, through the spooler or (for a hooked context) taken as done.
struct DocumentCalls
{
    HDC hdc;
    bool bNoSpooler;
    int StartDoc() const
    {
        // A null context fails in both modes, so PrintJob stops before its first page even when no
        // spooler is involved.
        if (bNoSpooler)
            return hdc ? 1 : -1;
        DOCINFOA di = {};
        di.cbSize = sizeof(di);
        di.lpszDocName = "";
        return hdc ? ::StartDocA(hdc, &di) : -1;
    }
    // The 1 returned without a spooler satisfies the "above zero" tests in PrintJob, which
    // therefore runs the same loop for both kinds of context.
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
    // Static storage keeps the returned pointer valid after the call and starts all 256 entries at
    // zero, which is black; only entry 0 needs setting.
    static ODCOLORREF palette[256] = {};
    palette[0] = 0xFFFFFF;
    return palette;
}

// A page side in pixels from a length that may be anything: at least one pixel, at most kMaxPagePixels.
LONG PageSide(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 1. A length of 0.4 gives 1 and 1200.9 gives 1200.
    if (!(v >= 1))
        return 1;
    // The cap is applied before the cast because converting a double beyond the range of LONG is
    // undefined.
    return static_cast<LONG>(v < kMaxPagePixels ? v : kMaxPagePixels);
}

} // namespace

// Returns the hook that was in force, so that a caller can put it back afterwards.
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
    return RunPrintSettings(TRUE);
}

LRESULT CDwgCtrl::OnPrintSettingsMessage(WPARAM, LPARAM)
{
    // FALSE brings up the dialog even when m_bPrintNoWindow is set, unlike the route through
    // PrintWithSettings.
    if (m_pDb)
        RunPrintSettings(FALSE);
    return 0;
}

// Copies the print members into the dialog and, after OK, back again, then goes on to one of three
// things: the area pick, the preview or the job. Returns 1 only for a job that succeeded after OK;
// cancel, pick, preview and the route without a window all return 0.
int CDwgCtrl::RunPrintSettings(BOOL bHonourNoWindow)
{
    g_bToolActive = 0;
    // Modal to the control's window, wherever the call came from.
    CPrintSettingDlg dlg(GetSafeHwnd() ? this : nullptr);
    CPringScalePage& page = dlg.m_scalePage;
    // m_dPrintScale is held in drawing units per millimetre. The page shows it per inch when
    // m_bPrintInMM is off: 2 units per millimetre appear as 50.8.
    page.m_dDrawingUnits = m_bPrintInMM ? m_dPrintScale : m_dPrintScale * 25.4;
    page.m_bScaleToFit = m_bPrintScaleToFit;
    page.m_bBlackAndWhite = m_bPrintBlackAndWhite;
    page.m_bPrintMarkup = m_bPrintMarkup;
    page.m_nPrintType = m_nPrintType;
    page.m_bInMM = m_bPrintInMM;
    dlg.m_hPrinterDC = m_hPrinterDC;
    dlg.m_bPrinterChosen = m_bPrinterChosen;
    dlg.m_nFromPage = m_nPrintFromPage;
    dlg.m_nToPage = m_nPrintToPage;
    dlg.m_dPrintScale = m_dPrintScale;
    dlg.m_penWidthPage.m_pPenTable = &theApp.m_openDwg;
    if (m_nPrintType == 2)
    {
        // The area is kept in screen pixels, so the coordinates shown are worked out through the
        // view as it stands now.
        CKVGePoint from, to;
        TransPtPixToPaper(m_rcPrintArea.left, m_rcPrintArea.top, from);
        TransPtPixToPaper(m_rcPrintArea.right, m_rcPrintArea.bottom, to);
        page.m_dFromX = from.m_dPtx;
        page.m_dFromY = from.m_dPty;
        page.m_dToX = to.m_dPtx;
        page.m_dToY = to.m_dPty;
    }
    if (bHonourNoWindow && m_bPrintNoWindow)
    {
        // No dialog has run, so the job uses the members exactly as they were set before the call.
        ApplyPenWidths();
        PrintJob();
        return 0;
    }
    INT_PTR nResult;
    {
        // The inner scope ends dialogUp as soon as the dialog closes, before an area pick, a
        // preview or a job can start.
        CDlgSetting dialogUp(this);
        nResult = dlg.DoModal();
    }
    if (nResult != IDOK)
        return 0;
    ApplyPenWidths();
    m_bPrintScaleToFit = page.m_bScaleToFit;
    m_dPrintScale = dlg.m_dPrintScale;
    m_bPrintBlackAndWhite = page.m_bBlackAndWhite;
    m_bPrintMarkup = page.m_bPrintMarkup;
    m_nPrintType = page.m_nPrintType;
    m_bPrintInMM = page.m_bInMM;
    if (dlg.m_bSelectPrintArea)
    {
        // The pick only gets armed here and this call returns. PrintAreaClick takes the two
        // corners later and then enters PrintWithSettings again; with m_bPrintNoWindow set, that
        // second pass prints at once.
        m_bPrintAreaPick = TRUE;
        m_nPrintAreaClicks = 0;
        return 0;
    }
    if (dlg.SetupChosePrinter())
    {
        // Done before the preview branch, because PrintPreview draws on m_hPrinterDC and asks for
        // a printer when none is chosen.
        SetPrinterDC(dlg.TakePrinterDC(), TRUE);
        m_bPrinterChosen = TRUE;
        m_nPrintFromPage = dlg.m_nFromPage;
        m_nPrintToPage = dlg.m_nToPage;
    }
    if (dlg.m_bPrintPreview)
    {
        PrintPreview();
        return 0;
    }
    return PrintJob() ? 1 : 0;
}

void CDwgCtrl::PrintAreaClick(POINT pt)
{
    ++m_nPrintAreaClicks;
    if (m_nPrintAreaClicks == 1)
    {
        // Each corner is stored twice. The pixels serve the rubber band and the window's aspect
        // ratio; the drawing coordinates serve ZoomPrintViewToCorners, since the printer's pixels
        // differ from the screen's.
        m_rcPrintArea.left = pt.x;
        m_rcPrintArea.top = pt.y;
        m_ptLastRubber = pt;
        TransPtPixToPaper(pt.x, pt.y, m_ptPrintFrom);
        return;
    }
    POINT from = {m_rcPrintArea.left, m_rcPrintArea.top};
    // Drawing in XOR a second time over the same rectangle removes it, so it must go to the last
    // position drawn and not to pt.
    DrawXorPickRect(from, m_ptLastRubber);
    // The pick is closed before the settings come up. They may arm a new pick, and clearing the
    // flag afterwards would cancel it.
    m_bPrintAreaPick = FALSE;
    m_nPrintAreaClicks = 0;
    m_rcPrintArea.right = pt.x;
    m_rcPrintArea.bottom = pt.y;
    TransPtPixToPaper(pt.x, pt.y, m_ptPrintTo);
    PrintWithSettings(0);
}

void CDwgCtrl::PrintAreaMove(POINT pt)
{
    // Only between the two corners is there a rectangle to move; before the first click its start
    // is not set.
    if (m_nPrintAreaClicks != 1)
        return;
    POINT from = {m_rcPrintArea.left, m_rcPrintArea.top};
    DrawXorPickRect(from, m_ptLastRubber);
    DrawXorPickRect(from, pt);
    m_ptLastRubber = pt;
}

void CDwgCtrl::SetPrinterDC(HDC hdc, BOOL bOwned)
{
    // Replaces the remembered context and deletes the former one if it was owned. Passing the same
    // handle again keeps it alive and only updates the ownership.
    if (m_hPrinterDC && m_hPrinterDC != hdc && m_bOwnPrinterDC)
        ::DeleteDC(m_hPrinterDC);
    m_hPrinterDC = hdc;
    m_bOwnPrinterDC = hdc && bOwned;
}

// Sources are tried in order: the hook, the default printer when m_bUseDefaultPrint is set, the
// remembered printer, and last the dialog. A default printer that gives no context falls through
// to the dialog. FALSE means that the dialog gave no context either.
BOOL CDwgCtrl::ChoosePrinter()
{
    HWND hOwner = GetSafeHwnd();
    if (g_printerHook.pfnPrinterDC)
    {
        // Not owned: the context belongs to the hook's supplier, so SetPrinterDC will not delete
        // it when another one replaces it.
        SetPrinterDC(g_printerHook.pfnPrinterDC(), FALSE);
        m_bPrinterChosen = TRUE;
        m_nPrintFromPage = m_nPrintToPage = -1;
        return TRUE;
    }
    if (m_bUseDefaultPrint)
    {
        HDC hdc = nullptr;
        if (m_nPrintLandscape == 0)
            hdc = CreateDefaultPrinterDC();
        else
        {
            PrintDialogData data(hOwner);
            if (data.LoadDefaultsWithOrientation(m_nPrintLandscape))
                hdc = data.CreateDCFromSettings();
        }
        if (hdc)
        {
            // m_bPrinterChosen is left as it is, because the default printer is looked up afresh
            // for each job instead of being remembered.
            SetPrinterDC(hdc, TRUE);
            m_nPrintFromPage = m_nPrintToPage = -1;
            return TRUE;
        }
    }
    else if (m_bPrinterChosen)
    {
        if (m_nPrintLandscape != 0)
        {
            PrintDialogData data(hOwner);
            if (data.LoadDefaultsWithOrientation(m_nPrintLandscape))
            {
                // The context must be made before MakeCurrentPrinter, which gives the handles away
                // and clears them. If it cannot be made, the context remembered so far stays in
                // use.
                if (HDC hdc = data.CreateDCFromSettings())
                    SetPrinterDC(hdc, TRUE);
                data.MakeCurrentPrinter();
            }
            m_nPrintFromPage = m_nPrintToPage = -1;
        }
        return TRUE;
    }
    // No default printer, or none remembered: the user picks one.
    HDC hdc = ChoosePrinterByDialog(hOwner, m_nPrintLandscape);
    if (!hdc)
        return FALSE;
    SetPrinterDC(hdc, TRUE);
    m_bPrinterChosen = TRUE;
    m_nPrintFromPage = m_nPrintToPage = -1;
    return TRUE;
}

// Runs one document: printer, StartDoc, BeginPrinting, the pages, EndPrinting, then EndDoc or
// AbortDoc. TRUE needs both a document the spooler took and no page that failed while being drawn.
BOOL CDwgCtrl::PrintJob()
{
    // One printing pass at a time: an open preview ends before the job.
    if (m_pPreview)
        m_pPreview->ClosePreview();
    m_strLastError.Empty();
    if (!ChoosePrinter())
    {
        m_strLastError = kPrintCancelled;
        return FALSE;
    }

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
        // Declared after dc, so it is destroyed before it on each way out, exceptions included;
        // otherwise the destructor of CDC would still find the handle and delete it.
        ~Release() { dc.m_hDC = dc.m_hAttribDC = nullptr; }
    } release{dc};
    DocumentCalls doc{m_hPrinterDC, g_printerHook.pfnPrinterDC && g_printerHook.bNoSpooler};
    if (doc.StartDoc() <= 0)
    {
        m_strLastError = kPrintPortInvalid;
        // Forgetting the choice makes the next job ask for a printer again, unless a hook or the
        // default printer supplies one.
        m_bPrinterChosen = FALSE;
        return FALSE;
    }
    // HORZRES and VERTRES give the printable area in printer pixels. The origin at 0,0 matters:
    // the fitting functions set right and bottom as if they were the width and height.
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    m_bPrintPageFailed = FALSE;
    BeginPrinting(&dc, &info);
    bool bPageOk = true;
    for (UINT page = info.GetMinPage(); page <= info.GetMaxPage() && bPageOk && info.m_bContinuePrinting; ++page)
    {
        if (doc.StartPage() <= 0)
        {
            // A page that did not start needs no EndPage; leaving bPageOk false sends the whole
            // document to AbortDoc.
            bPageOk = false;
            break;
        }
        info.m_nCurPage = page;
        try
        {
            PrintPage(&dc, &info);
        }
        catch (const std::exception& e)
        {
            m_strLastError.Format(kPageFailed, e.what());
            // bPageOk stays true here, so the document is still closed with EndDoc and earlier
            // pages reach the printer; this flag alone makes the job return FALSE.
            m_bPrintPageFailed = TRUE;
            doc.EndPage();
            break;
        }
        bPageOk = doc.EndPage() > 0;
    }
    EndPrinting(&dc, &info);
    if (bPageOk)
        doc.EndDoc();
    else
    {
        doc.AbortDoc();
        // A more precise message stored while a page was drawn is kept.
        if (m_strLastError.IsEmpty())
            m_strLastError = kPageNotFinished;
    }
    return bPageOk && !m_bPrintPageFailed;
}

void CDwgCtrl::BeginPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    if (!m_pDb)
        return;
    // The pen widths show in print; the drawing's own setting comes back at the end of the pass.
    if (m_pLwDisplayDb != m_pDb.get())
    {
        // m_pLwDisplayDb records whose setting was saved. Without that test a second call before
        // EndPrinting would save the forced 1 as if it were the drawing's own value.
        m_nLwDisplayBeforePrint = m_pDb->header().lwDisplay;
        m_pLwDisplayDb = m_pDb.get();
    }
    m_pDb->header().lwDisplay = 1;
}

void CDwgCtrl::EndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    // The saved value goes back only to the drawing it came from; if another one has been opened
    // meanwhile, its header is left alone.
    if (m_pDb && m_pLwDisplayDb == m_pDb.get())
        m_pDb->header().lwDisplay = m_nLwDisplayBeforePrint;
    m_pLwDisplayDb = nullptr;
    if (!m_pPrintDevice)
        return;
    // Dropping the device makes the first page of the next pass build a new one, with the page
    // shape and zoom worked out afresh.
    m_pPrintDevice = OdGsDevicePtr();
    // PrintPage turned the palette background of m_pGiCtx white. The context outlives the print
    // device, so the screen's colour is put back.
    if (m_pGiCtx)
        m_pGiCtx->setPaletteBackground(m_bBlackAndWhite ? 0xFFFFFF : m_nBackground);
}

OdGsView* CDwgCtrl::GetPrintView() const
{
    // Null outside a printing pass, since the device exists only from the first PrintPage to
    // EndPrinting; callers check for it.
    return m_pPrintDevice ? m_pPrintDevice->viewAt(0) : nullptr;
}

// Shrinks one side of the page to the client's proportions and expects left and top to be 0. A
// page of 2000 x 3000 for a client of 800 x 400 keeps its width and becomes 1000 high. A page of
// 3000 x 2000 for a square client becomes 2000 wide.
void CDwgCtrl::FitPageToAspect(CRect& rcPage, long nClientWidth, long nClientHeight)
{
    if (nClientWidth <= 0 || nClientHeight <= 0 || PageWidth(rcPage) <= 0 || PageHeight(rcPage) <= 0)
        return;
    const double c = static_cast<double>(nClientWidth) / nClientHeight;
    const double p = static_cast<double>(PageWidth(rcPage)) / PageHeight(rcPage);
    if (p < c)
        rcPage.bottom = static_cast<LONG>(std::floor(PageWidth(rcPage) / c + 0.5));
    else
    {
        long w = static_cast<long>(std::floor(PageHeight(rcPage) * c));
        // The surplus is taken off in two equal whole halves, so an odd surplus leaves one pixel
        // more: width 3001 with a target of 2000 gives 2001.
        rcPage.right -= 2 * static_cast<long>(std::floor((PageWidth(rcPage) - w) / 2.0));
    }
}

void CDwgCtrl::FitPageToWindow(CRect& rcPage, const RECT& rcArea)
{
    // Absolute differences, because the two corners may have been picked in any order.
    const double h = std::fabs(static_cast<double>(rcArea.top) - rcArea.bottom);
    const double w = std::fabs(static_cast<double>(rcArea.right) - rcArea.left);
    if (h < 0.001 || w < 0.001 || PageWidth(rcPage) <= 0 || PageHeight(rcPage) <= 0)
        return;
    const double a = w / h;
    // A page of 3000 x 2000 for a window of 400 x 100 has ratio 1.5 against 4, so the height drops
    // to 750. For a window of 100 x 200 the width drops to 1000 instead.
    if (static_cast<double>(PageWidth(rcPage)) / PageHeight(rcPage) < a)
        rcPage.bottom = PageSide(std::floor(PageWidth(rcPage) / a));
    else
        rcPage.right = PageSide(std::floor(PageHeight(rcPage) * a));
}

BOOL CDwgCtrl::ScalePageToExtents(CRect& rcPage, double dx, double dy, double dPixelsPerMM, double dPrintScale)
{
    // The negated comparisons also reject NaN. On FALSE the page keeps the shape it had.
    if (!(dPrintScale > 0) || !(dPixelsPerMM > 0) || !std::isfinite(dPrintScale) || !std::isfinite(dPixelsPerMM) ||
        !(dx >= 0) || !(dy >= 0) || !std::isfinite(dx) || !std::isfinite(dy))
        return FALSE;
    // Pixels per drawing unit: at 10 pixels per millimetre and 2 units per millimetre this is 5,
    // so extents of 420 x 297 give a page of 2100 x 1485.
    const double k = dPixelsPerMM / dPrintScale;
    rcPage.SetRect(0, 0, PageSide(dx * k), PageSide(dy * k));
    return TRUE;
}

void CDwgCtrl::FitPageToClientAspect(CRect& rcPage) const
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    FitPageToAspect(rcPage, client.Width(), client.Height());
}

void CDwgCtrl::FitPageToWindowAspect(CRect& rcPage) const
{
    // Screen pixels will do here, because only the ratio of the two sides is used.
    FitPageToWindow(rcPage, m_rcPrintArea);
}

void CDwgCtrl::ApplyPrintScale(CRect& rcPage, double dPixelsPerMM) const
{
    // The extents of the layout being printed (its paper space, or model space), as the printer's view sees them.
    OdGsView* pView = GetPrintView();
    OdGeExtents3d eye;
    if (!pView || !OdAbstractViewPE().viewExtents(pView, eye))
        return;
    // This sets the page anew from 0,0, so any earlier fit to the client or the window is
    // replaced. When no extents can be had, that fit stays.
    ScalePageToExtents(rcPage, eye.maxPoint().x - eye.minPoint().x, eye.maxPoint().y - eye.minPoint().y,
                       dPixelsPerMM, m_dPrintScale);
}

void CDwgCtrl::ZoomPrintViewExtents()
{
    // A scale that is not above zero counts as fitted here, in keeping with ScalePageToExtents,
    // which refuses it and leaves the page shape alone.
    OdGsView* pView = GetPrintView();
    if (!pView)
        return;
    // At a fixed scale the page holds the extents exactly; fitted prints keep a margin.
    const double margin = m_bPrintScaleToFit || !(m_dPrintScale > 0) ? 1.02 : 1.0;
    if (OdAbstractViewPEPtr(pView)->zoomExtents(pView, nullptr, margin))
        RedrawNow();
}

void CDwgCtrl::ZoomPrintViewToCorners()
{
    POINT a = {0, 0}, b = {0, 0};
    {
        // The corners are turned into pixels while m_bPrinting is set; the scope puts the flag
        // back before the zoom starts.
        FlagScope printing(m_bPrinting);
        TransPtPaperToPix(m_ptPrintFrom, a);
        TransPtPaperToPix(m_ptPrintTo, b);
    }
    ZoomPrintViewToRect(CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
}

void CDwgCtrl::ZoomPrintViewToWindow()
{
    ZoomPrintViewToCorners();
}

void CDwgCtrl::ZoomPrintViewToRect(CRect rc)
{
    OdGsView* pView = GetPrintView();
    rc.NormalizeRect();
    // A rectangle of three pixels or less on either side is ignored and the view stays as it was,
    // which also keeps the divisions below away from zero.
    if (!pView || rc.Width() <= 3 || rc.Height() <= 3)
        return;
    CRect vp = GetViewportRect(pView);
    vp.NormalizeRect();
    if (vp.Width() <= 0 || vp.Height() <= 0)
        return;
    CPoint vc = vp.CenterPoint(), rcCentre = rc.CenterPoint();
    // The pan brings the rectangle's centre to the viewport's centre. It has to come before the
    // zoom, as its distances are measured in pixels of the present scale.
    PanViewByPixels(vc.x - rcCentre.x, vc.y - rcCentre.y, TRUE);
    double fx = static_cast<double>(vp.Width()) / rc.Width(), fy = static_cast<double>(vp.Height()) / rc.Height();
    // The smaller factor keeps the whole rectangle visible: a viewport of 2000 x 1000 and a
    // rectangle of 500 x 500 give 4 and 2, so the zoom is 2.
    pView->zoom(fx < fy ? fx : fy);
}

// Draws one page. The first page of a pass also builds the device, its palette, the page shape and
// the zoom; later pages reuse them until EndPrinting drops the device.
void CDwgCtrl::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pDb || !pDC || !pInfo)
        return;
    const int nWidthMM = pDC->GetDeviceCaps(HORZSIZE);
    CRect page = pInfo->m_rectDraw;
    HDC hdc = pDC->GetSafeHdc();
    // TrueType texts print filled; the screen's setting comes back with the page, also when it fails.
    struct TextFill
    {
        BOOL bScreen;
        explicit TextFill(BOOL b) : bScreen(b) { theApp.m_openDwg.m_services.setTEXTFILL(true); }
        // Puts back this control's own setting, not whatever the application-wide services held
        // before the page.
        ~TextFill() { theApp.m_openDwg.m_services.setTEXTFILL(bScreen != FALSE); }
    } textFill(m_bFillTrueTypeFont);
    if (!m_pPrintDevice)
    {
        if (!m_pGiCtx)
            return;
        OdGsModulePtr pModule = odgsLoadModule(OdString(L"WinGDI.txv"), true);
        OdGsDevicePtr pDevice = pModule ? pModule->createDevice() : OdGsDevicePtr();
        if (!pDevice)
            return;
        // The printer device knows the page's context only, never a window.
        pDevice->properties().putAt(L"WindowHWND", OdGsVariant(0LL));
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
        // Pen widths and the scale in the printer's own pixels, whatever shape the page takes below.
        const double pixelsPerMM = nWidthMM > 0 ? static_cast<double>(PageWidth(pInfo->m_rectDraw)) / nWidthMM : 0;
        // 4800 pixels across 200 mm give 24. A printer that reports no width gives 0, with which
        // ScalePageToExtents refuses a fixed scale and the page keeps its shape.
        m_pPrintDevice->setPixelsPerMillimetre(pixelsPerMM);
        // Type 0 takes the proportions of the client area and type 2 those of the picked window;
        // any other type starts from the full printable area.
        if (m_nPrintType == 0)
            FitPageToClientAspect(page);
        else if (m_nPrintType == 2)
            FitPageToWindowAspect(page);
        if (!m_bPrintScaleToFit)
            ApplyPrintScale(page, pixelsPerMM);
        // The size must be final by now, because the zooms that follow measure the print view's
        // viewport.
        m_pPrintDevice->onSize(OdGsDCRect(page.left, page.right, page.bottom, page.top));
        ZoomPrintViewExtents();
        if (m_nPrintType == 0)
        {
            if (GetSafeHwnd())
            {
                CRect client;
                GetClientRect(&client);
                // Type 0 prints what the window shows: the client corners become drawing
                // coordinates here, and the print view then zooms to the same two points.
                TransPtPixToPaper(client.left, client.top, m_ptPrintFrom);
                TransPtPixToPaper(client.right, client.bottom, m_ptPrintTo);
            }
            ZoomPrintViewToCorners();
        }
        else if (m_nPrintType == 2)
            ZoomPrintViewToWindow();
    }
    // Set for every page, since the device is kept between pages while the context comes with each
    // call.
    m_pPrintDevice->properties().putAt(L"WindowHDC",
                                       OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(hdc))));
    // Vectors straight onto the page: a page-sized picture would be blurred on the printer and fill the spooler.
    if (m_pPrintDevice->properties().has(L"DoubleBufferEnabled"))
        m_pPrintDevice->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(false));
    try
    {
        m_pPrintDevice->update();
    }
    catch (const std::exception& e)
    {
        // The error is recorded instead of passed on, so the caller ends the page normally and
        // learns of it from the flag. Markups are skipped for this page.
        m_strLastError.Format(kPageFailed, e.what());
        m_bPrintPageFailed = TRUE;
        return;
    }
    // The kit draws what fits in a display's limits; the paper holds no more than the screen, and says so.
    for (int i = 0; i < m_pPrintDevice->numViews(); ++i)
        if (OdGsView* pView = m_pPrintDevice->viewAt(i))
            if (m_pGiCtx && !pView->block().isNull() && m_pGiCtx->displayList(pView->block()).truncated)
                m_strLastError = kPageInPart;
    if (m_bPrintMarkup)
    {
        // Markups come after the update so that they lie on top of the drawing, and m_bPrinting is
        // set only while they are drawn.
        FlagScope printing(m_bPrinting);
        DrawMarkups(pDC, m_bPrintBlackAndWhite);
    }
}

void CDwgCtrl::PrintPreview()
{
    if (!m_pDb)
        return;
    if (!m_pPreview)
        m_pPreview = std::make_unique<CViewPrintPreview>();
    if (m_pPreview->IsShown())
        return;
    // Unlike ChoosePrinter this consults neither the hook nor the default printer: without a
    // chosen printer the user is asked, and Cancel leaves everything as it was.
    if (!m_bPrinterChosen || !m_hPrinterDC)
    {
        HDC hdc = ChoosePrinterByDialog(GetSafeHwnd(), m_nPrintLandscape);
        if (!hdc)
            return;
        SetPrinterDC(hdc, TRUE);
        m_bPrinterChosen = TRUE;
        m_nPrintFromPage = m_nPrintToPage = -1;
    }
    m_pPreview->m_pDwgCtrl = this;
    m_pPreview->m_pHiddenWnd = nullptr;
    if (CWinApp* pApp = AfxGetApp())
        if (CWnd* pMain = pApp->m_pMainWnd)
            if (pMain->GetSafeHwnd() && pMain->IsWindowVisible())
            {
                pMain->ShowWindow(SW_HIDE);
                // Only a window that was visible is hidden and remembered, so one that was hidden
                // already is not brought up later.
                m_pPreview->m_pHiddenWnd = pMain;
            }
    if (!m_pPreview->StartPreview(m_hPrinterDC, m_nPrintFromPage, m_nPrintToPage))
    {
        // The preview did not start, so the main window has to be shown again here.
        if (m_pPreview->m_pHiddenWnd)
            m_pPreview->m_pHiddenWnd->ShowWindow(SW_SHOWNORMAL);
        m_pPreview->m_pHiddenWnd = nullptr;
    }
}

// The caller owns the returned context. Null, for want of a printer name or a device mode from its
// driver, sends ChoosePrinter on to the dialog.
HDC CDwgCtrl::CreateDefaultPrinterDC()
{
    char name[512] = {};
    // The documented lookup first; the registry and win.ini entries of older systems after it.
    DWORD nName = sizeof(name);
    if (!deferred::GetDefaultPrinterA(name, &nName))
        name[0] = 0;
    // The high bit of GetVersion marks the Windows 9x family, for which the registry lookup is
    // skipped.
    if (!name[0] && !(::GetVersion() & 0x80000000u))
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_CONFIG, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0,
                            KEY_READ, &key) == ERROR_SUCCESS)
        {
            // One byte is held back because a registry string need not end in a null; the last
            // byte is set to zero after the query.
            DWORD type = 0, size = sizeof(name) - 1;
            if (::RegQueryValueExA(key, "Default", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
                    ERROR_SUCCESS ||
                size <= 1 || type != REG_SZ)
                name[0] = 0;
            name[sizeof(name) - 1] = 0;
            ::RegCloseKey(key);
        }
    }
    if (!name[0])
    {
        ::GetProfileStringA("windows", "device", "", name, sizeof(name) - 1);
        // The entry has the form name,driver,port, and only the name is wanted:
        // "Laser,winspool,LPT1:" becomes "Laser".
        if (char* comma = std::strchr(name, ','))
            *comma = 0;
    }
    if (!name[0])
        return nullptr;
    // The printer's default device mode, from its driver.
    HDC hdc = nullptr;
    HANDLE hPrinter = nullptr;
    if (deferred::OpenPrinterA(name, &hPrinter, nullptr) && hPrinter)
    {
        // Called with no output buffer and mode 0, this returns the number of bytes needed. A
        // driver may append private data to the DEVMODEA, hence a byte buffer of that size instead
        // of a plain structure.
        LONG size = deferred::DocumentPropertiesA(nullptr, hPrinter, name, nullptr, nullptr, 0);
        if (size > 0)
        {
            std::vector<BYTE> buffer(static_cast<size_t>(size));
            auto* pMode = reinterpret_cast<DEVMODEA*>(buffer.data());
            if (deferred::DocumentPropertiesA(nullptr, hPrinter, name, pMode, nullptr, DM_OUT_BUFFER) == IDOK)
                hdc = ::CreateDCA(nullptr, name, nullptr, pMode);
        }
        deferred::ClosePrinter(hPrinter);
    }
    return hdc;
}

int CDwgCtrl::PenWidthToLineWeight(double dWidthMM)
{
    static const int kWeights[] = {0,   5,   9,   13,  15,  18,  20,  25,  30,  35,  40,  50,
                                   53,  60,  70,  80,  90,  100, 106, 120, 140, 158, 200, 211};
    // The table holds the permitted weights in hundredths of a millimetre, and a width matches
    // within 0.01 mm. So 0.25 gives 25 and 0.137 gives 13, while 0.45 lies too far from both 0.40
    // and 0.50 and gives 0.
    for (int w : kWeights)
        if (std::fabs(dWidthMM - w / 100.0) < 0.01)
            return w;
    return 0;
}

void CDwgCtrl::SetEntityLineWeight(OdDbEntity* pEntity)
{
    // A reference's block is weighted by the pass over every block: entering it again for each reference would
    // multiply the work by the references (a large block placed many times).
    if (!pEntity || dynamic_cast<OdDbDimension*>(pEntity) || dynamic_cast<OdDbBlockReference*>(pEntity))
        return;
    int nIndex = pEntity->colorIndex();
    // Indexes above 255, such as 256 for ByLayer, name no pen of their own, so the colour of the
    // entity's layer decides.
    if (nIndex > 255)
    {
        OdSmartPtr<OdDbLayerTableRecord> pLayer = pEntity->layerId().openAs<OdDbLayerTableRecord>();
        if (!pLayer)
            return;
        // The cast turns a negative layer index into a large number, -7 into 65529, which the
        // range test below rejects.
        nIndex = static_cast<uint16_t>(pLayer->color.colorIndex());
    }
    if (nIndex < 0 || nIndex >= 256)
        return;
    // This overwrites the weight stored in the entity itself, not merely the one used for this
    // print.
    pEntity->setLineWeight(static_cast<OdDb::LineWeight>(PenWidthToLineWeight(g_dPenWidths[nIndex])));
}

void CDwgCtrl::ApplyPenWidths()
{
    // With default pen widths in force the drawing keeps its own line weights and nothing is
    // opened for writing.
    if (!m_pDb || g_bUseDefaultPenWidth)
        return;
    OdDbSymbolTablePtr pBlocks = m_pDb->table(m_pDb->getBlockTableId());
    if (!pBlocks)
        return;
    // Each entity once, in the block that holds it: the work is what the file holds, however blocks nest.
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
            // SetEntityLineWeight skips the reference itself, but its attributes are listed by the
            // reference and carry their own colours, so they are weighted from here.
            if (auto* pRef = dynamic_cast<OdDbBlockReference*>(pEntity.get()))
                for (const OdDbObjectId& attId : pRef->attributeIds)
                    if (OdSmartPtr<OdDbEntity> pAtt = attId.openAs<OdDbEntity>(OdDb::kForWrite))
                        SetEntityLineWeight(pAtt.get());
        }
    }
    // The display lists carry the line weights: they are vectorised again.
    if (m_pGiCtx)
        m_pGiCtx->invalidate();
}
