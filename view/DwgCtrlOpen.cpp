// The view's open road: local, relative and http: names, DWG and DXF through the kit with recovery, and DWF.
#include "view/DwgCtrl.h"
#include "ui/ViewPrintPreview.h"

#include <new>

#include "control/DownloadWaitDlg.h"
#include "control/QuillonApp.h"
#include "kit/DbImporter.h"
#include "kit/OdError.h"
#include "kit/RxModule.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/gs/GiContextForDbDatabase.h"
#include "kit/gs/GsView.h"
#include "view/AuditInfo.h"
#include "view/KitStrings.h"
#include "view/OpenPaths.h"

namespace {

const char kTempDrawing[] = "zudIrerUd23.dwg";
const char kTempDwf[] = "zudIrerUd23.dwf";
const char kShownInPart[] = "the drawing is shown in part: it exceeds the memory or work limit of its display";

CString TempPath(const char* pszName)
{
    char folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(MAX_PATH, folder);
    if (n == 0 || n > MAX_PATH)
        folder[0] = '\0';
    return CString(folder) + pszName;
}

bool FileExists(const CString& strPath)
{
    DWORD attrs = GetFileAttributesA(strPath);
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// Runs a step when the scope ends, however it ends.
template <class F>
struct ScopeEnd
{
    F f;
    ~ScopeEnd() { f(); }
};
template <class F>
ScopeEnd<F> AtScopeEnd(F f)
{
    return ScopeEnd<F>{f};
}

// The kit's finishing step after a DWF import; a database it cannot finish is shown as it is.
void FinishImportedDatabase(OdDbDatabase& db)
{
    try
    {
        odDwfFinishDatabase(db);
    }
    catch (const std::exception&)
    {
    }
}

} // namespace

void CDwgCtrl::DropDownload(const CString& strPath)
{
    if (m_bTempDownload)
        DeleteFileA(strPath);
    m_bTempDownload = FALSE;
}

int CDwgCtrl::DownloadFile(const CString& strUrl, const CString& strLocalFile, CString* pstrReason)
{
    CRect rc;
    if (GetSafeHwnd())
    {
        GetClientRect(&rc);
        ClientToScreen(&rc);
    }
    return DownloadToFile(nullptr, rc, strUrl, strLocalFile, pstrReason);
}

int CDwgCtrl::DownloadFileOrReport(const CString& strUrl, const CString& strLocalFile)
{
    CString strReason;
    if (DownloadFile(strUrl, strLocalFile, &strReason))
        return 1;
    // The address the page gave, never the local file.
    m_strLastError.Format("download file failed. %s (%s)", static_cast<const char*>(strReason),
                          static_cast<const char*>(strUrl));
    return 0;
}

void CDwgCtrl::ReleaseDrawing()
{
    // The devices draw the database: they go first, so no repaint in a modal loop finds one without the other.
    if (m_pPreview)
        m_pPreview->ClosePreview();
    m_pPrintDevice = OdGsDevicePtr();
    m_pDevice = OdGsDevicePtr();
    m_pGiCtx = OdGiContextForDbDatabasePtr();
    m_pDb = OdDbDatabasePtr();
}

void CDwgCtrl::ResetForNewDrawing()
{
    m_strLastError.Empty();
    m_tiffDraw.m_strPath.Empty();
    // Nothing armed on the previous drawing acts on the next one: the measure and area tools are put down.
    m_bToolBusy = FALSE;
    m_bAreaActive = FALSE;
    m_bRubberLine = FALSE;
    m_area.Clear();
    m_nOperation = -1;
    m_nMeasureMode = -1;
    m_nSnapKind = -1;
    m_editObject.m_nHighlight = CEditObject::kNone;
    // A hover over the previous drawing's link must not make the next click follow it.
    m_bLinkHover = FALSE;
    if (m_titleTip.IsShown())
        m_titleTip.Hide();
    m_drawMarkDim.ResetDimSettings();
    // The markup creation tool is put down; the text edit closes with the markups.
    m_drawMarker.m_bArmed = FALSE;
    m_drawMarker.m_bDragging = FALSE;
    m_drawMarker.m_nKind = kKindNone;
    // The device stays until the database goes with it, so that a failed download leaves the previous drawing
    // shown.
    DeleteAllMarkups(FALSE);
}

int CDwgCtrl::OpenDrawing(const CString& strName)
{
    m_strFileName = strName;
    CString name = strName;
    COpenDwg& services = theApp.m_openDwg.m_services;
    if (name.Find('\\') >= 0)
        services.m_strDrawingFolder = FolderOf(name);
    // Whatever happens later, the previous drawing's markups and tools are gone before anything is read.
    ResetForNewDrawing();

    CString lower = name;
    lower.MakeLower();
    if (lower.Find(".dwf") >= 0)
        return OpenDwf(name);

    m_bTempDownload = FALSE;
    CString requested = name;
    if (lower.Find("http:") >= 0)
    {
        CString temp = TempPath(kTempDrawing);
        DeleteFileA(temp);
        if (!DownloadFileOrReport(name, temp))
            return 0;
        name = temp;
        m_bTempDownload = TRUE;
    }
    else if (name.Find('\\') < 0)
        name = GetModuleFolder() + name;

    if (!FileExists(name))
    {
        CString folder = GetModuleFolder();
        ResolveRelativePath(folder, requested);
        name = folder + requested;
    }

    ReleaseDrawing();
    // A downloaded file is read once: it goes whatever the read gives.
    auto dropDownload = AtScopeEnd([&] { DropDownload(name); });
    CString failure;
    failure.Format("Load file %s failed", static_cast<const char*>(requested));
    try
    {
        m_pDb = services.readFile(ToKitString(name), false, false, Oda::kShareDenyNo, OdString());
    }
    catch (const std::bad_alloc&)
    {
        m_strLastError = failure + ": out of memory";
        ReleaseDrawing();
        return 0;
    }
    catch (const OdError& e)
    {
        m_strLastError = failure;
        // A file that does not fit in memory is not damaged: recovering it would only read it once more.
        if (e.code() == eOutOfMemory)
        {
            m_strLastError += ": out of memory";
            ReleaseDrawing();
            return 0;
        }
        try
        {
            AuditInfo audit;
            OdStreamBufPtr stream =
                services.systemServices()->createFile(ToKitString(name), Oda::kFileRead, Oda::kShareDenyNo,
                                                      Oda::kOpenExisting);
            m_pDb = services.recoverFile(stream, &audit, OdString());
        }
        catch (...)
        {
            ReleaseDrawing();
            return 0;
        }
    }
    catch (const std::exception&)
    {
        // Anything else the reader throws is a failed read too, never a crash of the container.
        m_strLastError = failure;
        ReleaseDrawing();
        return 0;
    }
    if (!m_pDb)
        return 0;
    return AfterRead(name, failure);
}

int CDwgCtrl::OpenDwf(const CString& strName)
{
    ReleaseDrawing();
    CString name = strName;
    if (name.Find('\\') >= 0)
        theApp.m_openDwg.m_services.m_strDrawingFolder = FolderOf(name);
    if (name.Find("http:") >= 0)
    {
        CString temp = TempPath(kTempDwf);
        DeleteFileA(temp);
        if (!DownloadFileOrReport(name, temp))
            return 0;
        name = temp;
        m_bTempDownload = TRUE;
    }
    else if (name.Find('\\') < 0)
        name = GetModuleFolder() + name;
    if (!FileExists(name))
    {
        CString folder = GetModuleFolder();
        ResolveRelativePath(folder, name);
        name = folder + name;
    }
    m_pDb = theApp.m_openDwg.m_services.createDatabase(true, OdDb::kEnglish);
    // The import reads the whole file: a downloaded one goes after it, whatever it gives.
    auto dropDownload = AtScopeEnd([&] { DropDownload(name); });
    // Errors name what the page asked for, not the local copy of a download.
    const CString shown = m_bTempDownload ? strName : name;

    OdRxModulePtr pModule = odrxLoadModule(L"TD_Dwf7Import", true);
    if (!pModule)
        return 0;
    OdDbImporterPtr pImporter = odCast<OdDbImporter>(pModule->create());
    if (!pImporter)
        return 0;
    try
    {
        pImporter->setProperty(L"Database", m_pDb);
        pImporter->setProperty(L"DwfPath", ToKitString(name));
        pImporter->setProperty(L"Password", OdString());
        pImporter->setProperty(L"PaperWidth", 297.0);
        pImporter->setProperty(L"PaperHeight", 210.0);
        pImporter->setProperty(L"PreserveColorIndices", false);
        pImporter->setProperty(L"LayoutNumber", -1);
        pImporter->setProperty(L"ImportW3d", true);
    }
    catch (const OdError&)
    {
        return 0;
    }
    // The reason is the kit's error code alone: its message may quote the file.
    const char* pszReason = nullptr;
    try
    {
        pImporter->import();
    }
    catch (const OdError& e)
    {
        pszReason = e.code() == eOutOfMemory ? ": out of memory" : "";
    }
    catch (const std::bad_alloc&)
    {
        pszReason = ": out of memory";
    }
    catch (...)
    {
        pszReason = "";
    }
    if (pszReason)
    {
        pImporter.release();
        FinishImportedDatabase(*m_pDb);
        m_strLastError.Format("Open file (%s) failed%s", static_cast<const char*>(shown), pszReason);
        // What an import that ran out of memory filled holds most of that memory.
        if (*pszReason)
            ReleaseDrawing();
        return 0;
    }

    pImporter.release();
    FinishImportedDatabase(*m_pDb);
    CString failure;
    failure.Format("Open file (%s) failed", static_cast<const char*>(shown));
    return AfterRead(name, failure);
}

int CDwgCtrl::OpenFromBuffer(const BYTE* pData, size_t nSize)
{
    ResetForNewDrawing();
    if (!pData || nSize == 0)
    {
        m_strLastError = "Load drawing from memory failed: no bytes";
        return -1;
    }
    try
    {
        OdDbDatabasePtr pDb = theApp.m_openDwg.m_services.readBuffer(pData, nSize);
        if (!pDb)
        {
            m_strLastError = "Load drawing from memory failed";
            return -1;
        }
        ReleaseDrawing();
        m_pDb = pDb;
    }
    // The reason never quotes the kit's message: that may carry bytes of the data, which are the caller's memory.
    catch (const OdError& e)
    {
        m_strLastError.Format("Load drawing from memory failed: %s", odResultName(e.code()));
        return -1;
    }
    catch (const std::bad_alloc&)
    {
        m_strLastError = "Load drawing from memory failed: out of memory";
        return -1;
    }
    catch (const std::exception&)
    {
        m_strLastError = "Load drawing from memory failed";
        return -1;
    }
    // A drawing from memory has no name and no folder of its own.
    m_strFileName.Empty();
    return AfterRead(CString(), "Load drawing from memory failed") ? 0 : -1;
}

int CDwgCtrl::OpenDatabase(const OdDbDatabasePtr& pDb)
{
    if (!pDb)
        return 0;
    ResetForNewDrawing();
    ReleaseDrawing();
    m_pDb = pDb;
    m_strFileName.Empty();
    return ShowOpenedDrawing("Show drawing failed");
}

int CDwgCtrl::AfterRead(const CString& strLocalPath, const CString& strFailure)
{
    m_tiffDraw.m_strPath = strLocalPath;
    m_tiffDraw.Collect(m_pDb);
    return ShowOpenedDrawing(strFailure);
}

int CDwgCtrl::ShowOpenedDrawing(const CString& strFailure)
{
    // A drawing that cannot be shown is not open: the view is left empty and says why.
    const char* pszReason = nullptr;
    bool bInPart = false;
    try
    {
        SetupDevice(CString());
        if (!m_pDevice)
            pszReason = "no display device";
        // The first picture's display list is made here, where what it could not hold can still be told; in the
        // first paint it would only leave the view white or the drawing cut.
        else if (OdGsView* pView = GetActiveView())
            bInPart = m_pGiCtx->displayList(pView->block()).truncated;
    }
    catch (const std::bad_alloc&)
    {
        pszReason = "out of memory";
    }
    if (pszReason)
    {
        ReleaseDrawing();
        m_strLastError = strFailure + ": " + pszReason;
        RedrawNow();
        return 0;
    }
    if (bInPart)
    {
        // After a recovery's message, not in place of it.
        if (!m_strLastError.IsEmpty())
            m_strLastError += "; ";
        m_strLastError += kShownInPart;
    }
    // The extents fill the window's shape: the device learns the size before the zoom as well as after it.
    ResizeDevice();
    // The zoom draws nothing itself: the redraw below paints the opened drawing's first picture once.
    if (m_bOpenZoomExtents)
        ZoomToExtents();
    ResizeDevice();
    UpdateSnapTolerance();
    RedrawNow();
    m_strDrawingName = FromKitString(m_pDb->getFilename());
    return 1;
}
