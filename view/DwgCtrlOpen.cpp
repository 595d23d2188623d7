// The view's open road: local, relative and http: names, DWG and DXF through the kit with recovery, and DWF.
#include "view/DwgCtrl.h"
#include "ui/ViewPrintPreview.h"

#include "control/DownloadWaitDlg.h"
#include "control/QuillonApp.h"
#include "kit/DbImporter.h"
#include "kit/OdError.h"
#include "kit/RxModule.h"
#include "kit/dwf/DwfImporter.h"
#include "view/AuditInfo.h"
#include "view/KitStrings.h"
#include "view/OpenPaths.h"

namespace {

const char kTempDrawing[] = "zudIrerUd23.dwg";
const char kTempDwf[] = "zudIrerUd23.dwf";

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

int CDwgCtrl::DownloadFile(const CString& strUrl, const CString& strLocalFile)
{
    CRect rc;
    if (GetSafeHwnd())
    {
        GetClientRect(&rc);
        ClientToScreen(&rc);
    }
    return DownloadToFile(nullptr, rc, strUrl, strLocalFile);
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

int CDwgCtrl::OpenDrawing(const CString& strName)
{
    m_strLastError.Empty();
    m_strFileName = strName;
    CString name = strName;
    COpenDwg& services = theApp.m_openDwg.m_services;
    if (name.Find('\\') >= 0)
        services.m_strDrawingFolder = FolderOf(name);

    // The markups go before anything is read, whatever happens later. The dimension settings, the text edit
    // and the creation tool are reset here too once they exist. The device stays until the database goes with
    // it, so that a failed download leaves the previous drawing shown.
    DeleteAllMarkups(FALSE);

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
        if (!DownloadFile(name, temp))
        {
            m_strLastError = "download file failed.";
            return 0;
        }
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
    try
    {
        m_pDb = services.readFile(ToKitString(name), false, false, Oda::kShareDenyNo, OdString());
    }
    catch (const OdError&)
    {
        m_strLastError.Format("Load file %s failed", static_cast<const char*>(requested));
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
        m_strLastError.Format("Load file %s failed", static_cast<const char*>(requested));
        ReleaseDrawing();
        return 0;
    }
    if (!m_pDb)
        return 0;
    if (m_bTempDownload)
    {
        DeleteFileA(name);
        m_bTempDownload = FALSE;
    }
    m_tiffDraw.m_strPath = name;
    m_tiffDraw.Collect(m_pDb);
    return AfterOpen();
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
        if (!DownloadFile(name, temp))
        {
            m_strLastError = "download file failed.";
            return 0;
        }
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
    try
    {
        pImporter->import();
    }
    catch (...)
    {
        pImporter.release();
        FinishImportedDatabase(*m_pDb);
        m_strLastError.Format("Open file (%s) failed", static_cast<const char*>(name));
        return 0;
    }
    pImporter.release();
    FinishImportedDatabase(*m_pDb);
    m_tiffDraw.m_strPath = name;
    m_tiffDraw.Collect(m_pDb);
    return AfterOpen();
}

int CDwgCtrl::AfterOpen()
{
    SetupDevice(CString());
    // The extents fill the window's shape: the device learns the size before the zoom as well as after it.
    ResizeDevice();
    if (m_bOpenZoomExtents)
        ZoomExtents();
    ResizeDevice();
    UpdateSnapTolerance();
    RedrawNow();
    m_strDrawingName = FromKitString(m_pDb->getFilename());
    return 1;
}
