// A drawing far larger than the corpus in the 32-bit control: a generated plan of more than 60 MB opens,
// is drawn, and zooms and pans afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"
#include "kit/gs/GiContextForDbDatabase.h"
#include "kit/gs/GsDevice.h"
#include "tools/bench/BenchPlan.h"
#include "WindowPixels.h"

namespace {

class BigDrawingCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
    CDwgCtrl& View() { return m_dwgCtrl; }
    // The automation methods a script calls.
    using CQuillonCtrl::GetLastError;
    using CQuillonCtrl::Pan;
    using CQuillonCtrl::SetDwgFile;
    using CQuillonCtrl::ZoomIn;
};

struct ComHolder
{
    BigDrawingCtrl* p;
    ComHolder() : p(new BigDrawingCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~ComHolder() { p->GetControllingUnknown()->Release(); }
};

CKVGePoint PaperAt(CDwgCtrl& view, int x, int y)
{
    CKVGePoint p;
    view.TransPtPixToPaper(x, y, p);
    return p;
}

} // namespace

TEST(BigDrawing, APlanOfMoreThanSixtyMegabytesOpensDrawsZoomsAndPans)
{
    // QUILLON_BIG_PLAN_MB asks for another size (the 200 MB plan, say).
    char sizeText[16] = {};
    double megabytes = GetEnvironmentVariableA("QUILLON_BIG_PLAN_MB", sizeText, sizeof sizeText) ? atof(sizeText) : 64;
    if (megabytes < 60)
        megabytes = 64;
    // The read needs about five times the file at its peak; a machine without that room skips.
    const DWORDLONG needed = DWORDLONG(megabytes * 5) << 20;
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    if (status.ullAvailPhys < needed || status.ullAvailVirtual < needed)
        GTEST_SKIP() << "needs " << (needed >> 20) << " MB of free memory and address space; the machine has "
                     << (status.ullAvailPhys >> 20) << " MB free and " << (status.ullAvailVirtual >> 20)
                     << " MB of address space";

    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    CString path = CString(folder) + "quillon_big_plan.dxf";
    ASSERT_TRUE(benchplan::writePlan(path, megabytes)) << static_cast<const char*>(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    ASSERT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &attributes));
    EXPECT_GE((DWORDLONG(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow, 60ull << 20);

    // The kit starts with the module, as when a container loads it (and the display module with it).
    theApp.InitInstance();
    OleInitialize(nullptr);
    HWND hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 640, nullptr,
                                 nullptr, nullptr, nullptr);
    {
        ComHolder ctrl;
        ASSERT_TRUE(ctrl.p->CreateIn(hParent, CRect(0, 0, 800, 600)));
        CDwgCtrl& view = ctrl.p->View();

        ctrl.p->SetDwgFile(path);
        BSTR error = ctrl.p->GetLastError();
        EXPECT_EQ(SysStringLen(error), 0u);
        SysFreeString(error);
        ASSERT_TRUE(view.m_pDb);
        ASSERT_TRUE(view.m_pDevice);
        EXPECT_GT(DrawnPixels(view.m_hWnd), 100) << "the plan is drawn";
        OdGsView* pView = view.m_pDevice->viewAt(0);
        ASSERT_TRUE(pView);
        EXPECT_FALSE(view.m_pGiCtx->displayList(pView->block()).truncated) << "the plan is drawn whole";

        RECT rc;
        view.GetClientRect(&rc);
        const int cx = rc.right / 2, cy = rc.bottom / 2;
        const double before = PaperAt(view, 0, cy).DistanceTo(PaperAt(view, cx, cy));
        ctrl.p->ZoomIn();
        const double zoomed = PaperAt(view, 0, cy).DistanceTo(PaperAt(view, cx, cy));
        EXPECT_NEAR(zoomed, before / 1.33, before * 0.01) << "zoom in by 1.33";
        EXPECT_GT(DrawnPixels(view.m_hWnd), 100);

        CKVGePoint centre = PaperAt(view, cx, cy);
        ctrl.p->Pan(100, 0);
        CKVGePoint panned = PaperAt(view, cx, cy);
        EXPECT_GT(centre.DistanceTo(panned), zoomed / 1000) << "the pan moved the view";
        EXPECT_GT(DrawnPixels(view.m_hWnd), 100);

        ctrl.p->DestroyWindow();
    }
    DestroyWindow(hParent);
    OleUninitialize();
    theApp.ExitInstance();
    DeleteFileA(path);
}
