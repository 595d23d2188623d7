// Every road of the open (a local file, http:, DWF, bytes in memory, a database made elsewhere) starts from the
// same resets: nothing armed or drawn on the previous drawing reaches the next one.
#include "support/LoopbackServer.h"

#include "SnapDrawing.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "markup/KVRectangle.h"

namespace {

using snapdrawing::Square;

std::string ReadFile(const char* pszPath)
{
    std::ifstream in(pszPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString FullPath(const char* pszPath)
{
    char path[MAX_PATH];
    GetFullPathNameA(pszPath, MAX_PATH, path, nullptr);
    return path;
}

int AnswerOk(LPCTSTR, UINT)
{
    return IDOK;
}

class OpenRoad : public snapdrawing::ViewWindow
{
protected:
    void SetUp() override
    {
        ViewWindow::SetUp();
        m_previousHook = AfxSetMessageBoxHook(AnswerOk);
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(m_previousHook);
        ViewWindow::TearDown();
    }

    // A drawing with a running tool of the given kind after two clicks, a markup, other dimension settings and an
    // error text left from before.
    void ArmOnPreviousDrawing(bool bArea)
    {
        ASSERT_EQ(m_view.OpenDatabase(Square::Make(6)), 1);
        SetFourPixelsPerUnit();
        if (bArea)
            m_view.StartArea();
        else
            m_view.StartMeasure();
        Click(Pixel(Square::Corner(0)));
        if (bArea)
            Click(Pixel(Square::Corner(1)));
        else
            Send(WM_MOUSEMOVE, 0, Pixel(Square::Corner(1)));
        ASSERT_TRUE(m_view.m_bToolBusy);
        ASSERT_TRUE(m_view.m_bRubberLine);
        m_view.m_markups.AddTail(std::make_unique<CKVMarkerRect>());
        m_view.m_drawMarker.m_bArmed = TRUE;
        m_view.m_drawMarker.m_nKind = kKindRect;
        m_view.m_drawMarkDim.m_dDimArrowLen = 7;
        m_view.m_drawMarkDim.m_dDimExtend = 8;
        m_view.m_drawMarkDim.m_dDimTextHei = 9;
        m_view.m_strLastError = "left over";
        m_view.m_tiffDraw.m_strPath = "C:\\previous.dxf";
    }

    void ExpectNothingCarriedOver(const std::string& how)
    {
        EXPECT_FALSE(m_view.m_bToolBusy) << how;
        EXPECT_FALSE(m_view.m_bAreaActive) << how;
        EXPECT_FALSE(m_view.m_bRubberLine) << how;
        EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 0) << how;
        EXPECT_EQ(m_view.m_nOperation, -1) << how;
        EXPECT_EQ(m_view.m_nMeasureMode, -1) << how;
        EXPECT_TRUE(m_view.m_markups.IsEmpty()) << how;
        EXPECT_FALSE(m_view.m_drawMarker.m_bArmed) << how;
        EXPECT_EQ(m_view.m_drawMarker.m_nKind, kKindNone) << how;
        EXPECT_DOUBLE_EQ(m_view.m_drawMarkDim.m_dDimArrowLen, CKVDrawMarkDim::kDefaultArrowLen) << how;
        EXPECT_DOUBLE_EQ(m_view.m_drawMarkDim.m_dDimExtend, CKVDrawMarkDim::kDefaultExtend) << how;
        EXPECT_DOUBLE_EQ(m_view.m_drawMarkDim.m_dDimTextHei, CKVDrawMarkDim::kDefaultTextHei) << how;
        // A click on the new drawing goes to no tool: no dialog, no vertex.
        Click(POINT{100, 100});
        EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 0) << how;
        EXPECT_FALSE(m_view.m_bRubberLine) << how;
    }

    AFX_MESSAGEBOX_HOOK m_previousHook = nullptr;
};

struct Road
{
    const char* how;
    // Opens; true when the road's own result says the drawing is open.
    std::function<bool(CDwgCtrl&)> open;
    // The raster-image step's path after the open: the local file read, or empty.
    std::function<CString()> localPath;
};

std::vector<Road> Roads(loopback::LoopbackServer& server)
{
    static const std::string dxf = ReadFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
    static const CString plan = FullPath(QUILLON_SOURCE_DIR "/samples/plan.dxf");
    static const CString dwf = FullPath(QUILLON_CORPUS_DIR "/dwf/underlay.dwf");
    std::vector<Road> roads = {
        {"a local file", [](CDwgCtrl& v) { return v.OpenDrawing(plan) == 1; }, [] { return plan; }},
        {"an http: address",
         [&server](CDwgCtrl& v) { return v.OpenDrawing(server.Url("/drawing").c_str()) == 1; },
         [] {
             char temp[MAX_PATH] = "";
             GetTempPathA(MAX_PATH, temp);
             return CString(temp) + "zudIrerUd23.dwg";
         }},
        {"bytes in memory",
         [](CDwgCtrl& v) { return v.OpenFromBuffer(reinterpret_cast<const BYTE*>(dxf.data()), dxf.size()) == 0; },
         [] { return CString(); }},
        {"a database made elsewhere", [](CDwgCtrl& v) { return v.OpenDatabase(Square::Make(4)) == 1; },
         [] { return CString(); }},
    };
    // The DWF road needs a package of the corpus.
    if (GetFileAttributesA(dwf) != INVALID_FILE_ATTRIBUTES)
        roads.push_back({"a DWF file", [](CDwgCtrl& v) { return v.OpenDrawing(dwf) == 1; }, [] { return dwf; }});
    return roads;
}

} // namespace

TEST_F(OpenRoad, NothingArmedOnThePreviousDrawingCarriesOverOnAnyRoad)
{
    ASSERT_TRUE(loopback::Winsock::Get().Ready());
    loopback::LoopbackServer server;
    ASSERT_TRUE(server.Ready());
    server.m_drawing = ReadFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
    for (const Road& road : Roads(server))
        for (bool bArea : {false, true})
        {
            std::string how = std::string(road.how) + (bArea ? ", after an area with two clicks"
                                                             : ", after a measure with its first point");
            ArmOnPreviousDrawing(bArea);
            ASSERT_TRUE(road.open(m_view)) << how << ": " << static_cast<const char*>(m_view.m_strLastError);
            EXPECT_TRUE(m_view.m_strLastError.IsEmpty()) << how << ": success leaves no error";
            EXPECT_STREQ(static_cast<const char*>(m_view.m_tiffDraw.m_strPath),
                         static_cast<const char*>(road.localPath()))
                << how;
            ExpectNothingCarriedOver(how);
        }
}

TEST_F(OpenRoad, AFailedOpenStillResetsAndReportsWhy)
{
    const Road failures[] = {
        {"a missing file", [](CDwgCtrl& v) { return v.OpenDrawing("C:\\no\\such\\drawing.dwg") == 1; }, nullptr},
        {"a missing DWF file", [](CDwgCtrl& v) { return v.OpenDrawing("C:\\no\\such\\sheet.dwf") == 1; }, nullptr},
        {"bytes of no drawing",
         [](CDwgCtrl& v) {
             static const BYTE junk[] = "this is no drawing at all";
             return v.OpenFromBuffer(junk, sizeof junk) == 0;
         },
         nullptr},
    };
    for (const Road& road : failures)
        for (bool bArea : {false, true})
        {
            std::string how = std::string(road.how) + (bArea ? " after an area" : " after a measure");
            ArmOnPreviousDrawing(bArea);
            EXPECT_FALSE(road.open(m_view)) << how;
            EXPECT_FALSE(m_view.m_strLastError.IsEmpty()) << how;
            EXPECT_STRNE(static_cast<const char*>(m_view.m_strLastError), "left over") << how;
            EXPECT_TRUE(m_view.m_tiffDraw.m_strPath.IsEmpty()) << how;
            if (m_view.m_pDb)
                ExpectNothingCarriedOver(how);
            else
            {
                EXPECT_FALSE(m_view.m_bToolBusy) << how;
                EXPECT_FALSE(m_view.m_bAreaActive) << how;
                EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 0) << how;
                EXPECT_TRUE(m_view.m_markups.IsEmpty()) << how;
            }
        }
}
