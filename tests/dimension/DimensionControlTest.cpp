// Dimension markups in a real control window: a markup file with the three kinds is loaded through the automation
// interface and painted; a grip is dragged with posted mouse messages; the properties dialog is opened from the
// dimension's context menu and changes the text height; the file saved again carries both changes.
#include "view/PickFixture.h"

#include <cstdio>
#include <string>

#include "dimension.h"
#include "dimension/KVMDAngler.h"
#include "dimension/KVMDLinear.h"
#include "dimension/KVMDRadius.h"
#include "support/ModalScript.h"

namespace {

using testsupport::ModalScript;

// The markup file sets no colour, so this is the colour the pixel checks expect a loaded dimension
// to be painted in.
const COLORREF kRed = RGB(0xFF, 0, 0);

// Each char becomes one wide character with no code page conversion, so only plain ASCII text
// keeps its meaning.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The caller owns the string in the result and has to release it with VariantClear once the call
// that takes it has returned.
VARIANT Bstr(const std::string& s)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(Wide(s).c_str());
    return v;
}

std::string TempPath(const char* pszName)
{
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    // GetTempPathA ends its result with a backslash, so the name is appended directly.
    return std::string(dir) + pszName;
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper, not the test that called it; the load that follows
    // then has to report the missing file.
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A file that cannot be opened reads as an empty string, which is why the caller asserts that the
// text is not empty before searching it.
std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Chooses the first item of the popup menu that is up, with the keyboard, from inside the menu's loop.
void CALLBACK ChooseFirstMenuItem(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    HWND hMenuWnd = ::FindWindowA("#32768", nullptr);
    // The timer has already been killed, so there is no second attempt: without a visible menu no
    // key is posted and the test's bounded wait runs out instead.
    if (!hMenuWnd || !::IsWindowVisible(hMenuWnd))
        return;
    ::PostMessageA(hMenuWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(hMenuWnd, WM_KEYDOWN, VK_RETURN, 0);
}

} // namespace

// Places its dimensions by the pixels of the live view and converts them to drawing units, so the
// tests can press and probe known pixels whatever scale the drawing is shown at.
class DimensionControl : public pickfixture::PickControl
{
protected:
    // The drawing has to be open before a test calls MarkupFile, because Point and Length convert
    // through the view that shows it.
    void SetUp() override
    {
        PickControl::SetUp();
        char path[MAX_PATH];
        GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
        VARIANT name = Bstr(path);
        EXPECT_EQ(Method(26, {name}), S_OK);
        ::VariantClear(&name);
        ASSERT_TRUE(View().m_pDb);
        ::UpdateWindow(View().m_hWnd);
    }
    void TearDown() override
    {
        ::DeleteFileA(m_strIn.c_str());
        ::DeleteFileA(m_strOut.c_str());
        PickControl::TearDown();
    }

    // Gives a pixel's position as the text a markup file holds. It serves both to write the input
    // and to predict the saved value, so the view's mapping must not change between the two.
    std::string Point(int x, int y)
    {
        CKVGePoint w;
        View().TransPtPixToPaper(x, y, w);
        CString text;
        w.ToString(text);
        return static_cast<LPCSTR>(text);
    }
    // The probe is never added to the view's markups; it only needs the view for its scale. The
    // factor makes the result a hair longer than nPixels: at 2 units a pixel, 10 pixels give
    // 20.002.
    std::string Length(int nPixels)
    {
        CKVMDLinear probe;
        probe.m_pView = &View();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", probe.DeviceLengthToWorld(nPixels) * 1.0001);
        return buf;
    }
    // Nothing is escaped, so a value must not contain characters that have a meaning in the
    // markup.
    std::string Field(const char* name, const std::string& value)
    {
        return std::string("<") + name + ">" + value + "</" + name + ">\t\t";
    }
    // A linear dimension at y 100, an angular one about (470, 300) and a radius one about (200, 300), in the
    // view's drawing units.
    std::string MarkupFile()
    {
        // The tests fetch the dimensions by index, so the order written here matters: the linear
        // one is 0 and the radius one is 2.
        const std::string style = Field("ArrowLen", Length(10)) + Field("ExtendLen", Length(6));
        const std::string text = Field("TextHeight", Length(14)) + "<strFontName>Arial</strFontName>\t\t";
        std::string s = "<KVHead>plan.dxf</KVHead><KVEntitys>";
        s += "<KVMDLinear>" + Field("LeadFirPoint", Point(100, 160)) + Field("LeadSecPoint", Point(300, 160)) +
             Field("PosFirPoint", Point(100, 100)) + Field("PosSecPoint", Point(300, 100)) +
             Field("TextPoint", Point(200, 95)) + Field("TextContent", "200") + style + Field("TextAngle", "0.000") +
             text + Field("LinerType", "1") + "<strLayout>Model</strLayout></KVMDLinear>";
        // The edges meet at (470, 300), one running right and one up, which makes the 90 degrees.
        // Both arc ends lie 100 pixels from that corner, so the arc has a radius of 100 pixels.
        s += "<KVMDAnguar>" + Field("FirEdgeStart", Point(490, 300)) + Field("FirEdgeEnd", Point(620, 300)) +
             Field("SecEdgeStart", Point(470, 280)) + Field("SecEdgeEnd", Point(470, 170)) +
             Field("InterPt", Point(470, 300)) + Field("FirstPos", Point(570, 300)) +
             Field("SectPos", Point(470, 200)) + Field("TextPos", Point(550, 220)) + Field("TextContent", "90") +
             style + Field("TextAngle", "315.000") + text + "<strLayout>Model</strLayout></KVMDAnguar>";
        // Arrow start and knee lie on one 45 degree line from the centre: 42 pixels across and up
        // is about 59.4, close to the radius of 60. The landing then runs level from x 280 to 330.
        // "R old" is a text no measurement gives, so it shows whether the value was written again.
        s += "<KVMDRadius>" + Field("CenterPt", Point(200, 320)) + Field("ArrowStart", Point(242, 278)) +
             Field("PostionPt", Point(280, 240)) + Field("EndArrowPt", Point(330, 240)) +
             Field("TextPt", Point(334, 240)) + Field("StartAngle", "0.000") + Field("EndAngle", "6.283") +
             Field("Radius", Length(60)) + Field("TextContent", "R old") + style + text +
             "<strLayout>Model</strLayout></KVMDRadius>";
        s += "</KVEntitys>";
        return s;
    }
    // The queue is emptied after each message, so the caller can check the view's state right
    // after the call.
    void Post(UINT msg, WPARAM flags, int x, int y)
    {
        ::PostMessageA(View().m_hWnd, msg, flags, MAKELPARAM(x, y));
        pickfixture::Pump();
    }
    COLORREF Shown(int x, int y)
    {
        ::RedrawWindow(View().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC hdc = ::GetDC(View().m_hWnd);
        const COLORREF cr = ::GetPixel(hdc, x, y);
        ::ReleaseDC(View().m_hWnd, hdc);
        return cr;
    }
    // Repaints the whole view first, then looks at a square of 2n + 1 pixels a side, 9 pixels for
    // n = 1, which allows for rounding in the mapping. It stops at the first match.
    bool RedNear(int x, int y, int n = 1)
    {
        ::RedrawWindow(View().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC hdc = ::GetDC(View().m_hWnd);
        bool found = false;
        for (int j = y - n; j <= y + n && !found; ++j)
            for (int i = x - n; i <= x + n && !found; ++i)
                found = ::GetPixel(hdc, i, j) == kRed;
        ::ReleaseDC(View().m_hWnd, hdc);
        return found;
    }
    POINT PixelOf(const CKVGePoint& w)
    {
        // Starts outside the client area, so a conversion that wrote nothing could not pass for a
        // real pixel.
        POINT p = {-1, -1};
        View().TransPtPaperToPix(w, p);
        return p;
    }

    std::string m_strIn = TempPath("quillon-dimensions-in.mrk");
    std::string m_strOut = TempPath("quillon-dimensions-out.mrk");
};

TEST_F(DimensionControl, LoadedDimensionsArePaintedGripDraggedEditedAndSaved)
{
    WriteText(m_strIn, MarkupFile());
    VARIANT in = Bstr(m_strIn);
    ASSERT_EQ(Method(43, {in}), S_OK);
    ::VariantClear(&in);
    ASSERT_EQ(View().m_markups.GetCount(), 3) << static_cast<LPCSTR>(View().m_strLastError);
    auto* pRadius = DYNAMIC_DOWNCAST(CKVMDRadius, View().m_markups.GetAt(2));
    ASSERT_NE(pRadius, nullptr);

    // Painted after the drawing: the linear's dimension line, the angular's arc, the radius's landing.
    EXPECT_TRUE(RedNear(150, 100));
    // The middle of the arc: 100 pixels at 45 degrees is about 71 across and 71 up, giving (541,
    // 229). The wider square takes up the rounding.
    EXPECT_TRUE(RedNear(470 + 71, 300 - 71, 2));
    EXPECT_TRUE(RedNear(305, 240));

    // The knee grip: the cursor over it is the arrow; a drag moves it and writes the value again.
    Post(WM_MOUSEMOVE, 0, 280, 240);
    EXPECT_EQ(View().m_nDimMode, 5);
    ::SetCursor(nullptr);
    ::SendMessageA(View().m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(View().m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The cursor was cleared just before, so an arrow left over from earlier cannot satisfy this.
    EXPECT_EQ(::GetCursor(), View().m_hCurArrow);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 280, 240);
    EXPECT_EQ(::GetCapture(), View().m_hWnd);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 270, 220);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 260, 200);
    Post(WM_LBUTTONUP, 0, 260, 200);
    EXPECT_EQ(::GetCapture(), nullptr);
    const POINT knee = PixelOf(pRadius->PostionPt);
    EXPECT_EQ(knee.x, 260);
    EXPECT_EQ(knee.y, 200);
    // The drag has to replace the loaded text with the value formatted from the dimension's
    // present geometry.
    EXPECT_EQ(pRadius->TextContent, pRadius->FormatValue());
    EXPECT_NE(pRadius->TextContent, "R old");
    EXPECT_TRUE(RedNear(295, 200)) << "the landing follows the knee";
    EXPECT_FALSE(RedNear(305, 240)) << "and is no longer where it was";

    // The context menu on the linear dimension, its "Property", and the dialog's text height.
    std::string oldHeight;
    // Set up before the menu is opened, because the dialog holds up the test's own code while it
    // is shown; the steps run from within it.
    ModalScript script({[&](HWND hDlg) {
                            HWND hPage = ::FindWindowExA(hDlg, nullptr, "#32770", nullptr);
                            char buf[64] = {};
                            ::GetDlgItemTextA(hPage, IDC_DIM_TEXT_HEIGHT, buf, sizeof buf);
                            oldHeight = buf;
                            ::SetDlgItemTextA(hPage, IDC_DIM_TEXT_HEIGHT, "3");
                        },
                        testsupport::Click(IDOK)});
    ::SetTimer(nullptr, 0, 200, ChooseFirstMenuItem);
    ::PostMessageA(View().m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 100));
    ::PostMessageA(View().m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(200, 100));
    // Gives up after 100 rounds, at least two seconds of sleep, so a menu or dialog that never
    // appears fails the check below instead of hanging the test.
    for (int i = 0; i < 100 && !script.AllStepsRan(); ++i)
    {
        pickfixture::Pump();
        ::Sleep(20);
    }
    pickfixture::Pump();
    EXPECT_TRUE(script.AllStepsRan()) << "the dialog did not come up from the menu";
    auto* pLinear = DYNAMIC_DOWNCAST(CKVMDLinear, View().m_markups.GetAt(0));
    ASSERT_NE(pLinear, nullptr);
    EXPECT_EQ(pLinear->TextHeight, 3.0);
    // Only the first four characters are compared, so the dialog may show fewer decimals than the
    // three Length writes.
    EXPECT_EQ(oldHeight.substr(0, 4), Length(14).substr(0, 4));

    // Saved: the linear dimension with its new height, the radius with its new knee and value.
    VARIANT out = Bstr(m_strOut);
    ASSERT_EQ(Method(44, {out}), S_OK);
    ::VariantClear(&out);
    const std::string saved = ReadText(m_strOut);
    ASSERT_FALSE(saved.empty()) << static_cast<LPCSTR>(View().m_strLastError);
    // The other dimensions have a TextHeight field too, so the search is limited to the text up to
    // the end of the linear one.
    const std::string linear = saved.substr(0, saved.find("</KVMDLinear>"));
    EXPECT_NE(linear.find("<TextHeight>3.000</TextHeight>"), std::string::npos) << linear;
    EXPECT_NE(saved.find("<PostionPt>" + Point(260, 200) + "</PostionPt>"), std::string::npos);
    EXPECT_NE(saved.find("<TextContent>" + std::string(static_cast<LPCSTR>(pRadius->TextContent)) + "</TextContent>"),
              std::string::npos);
    EXPECT_EQ(saved.find("R old"), std::string::npos);
}

TEST_F(DimensionControl, AGripOfALayoutLeftBehindIsNotDragged)
{
    WriteText(m_strIn, MarkupFile());
    VARIANT in = Bstr(m_strIn);
    ASSERT_EQ(Method(43, {in}), S_OK);
    ::VariantClear(&in);
    auto* pRadius = DYNAMIC_DOWNCAST(CKVMDRadius, View().m_markups.GetAt(2));
    ASSERT_NE(pRadius, nullptr);
    // A copy taken before any mouse message, to compare with at the end.
    const CKVGePoint knee = pRadius->PostionPt;

    // The cursor over the knee grip gives the dimension to the tool; then another layout is shown, where the
    // dimension is not drawn, and the pixel its knee has there is pressed and dragged.
    Post(WM_MOUSEMOVE, 0, 280, 240);
    // Without this the test would prove nothing: the tool must already hold the dimension when the
    // layout changes.
    ASSERT_EQ(View().m_nDimMode, 5);
    View().SwitchLayout("Layout1");
    ASSERT_STREQ(View().m_strCurLayout, "Layout1");
    // The same drawing point mapped through the new layout, so the press lands exactly where a
    // stale grip would be hit.
    const POINT there = PixelOf(knee);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, there.x, there.y);
    EXPECT_FALSE(View().m_drawMarkDim.IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
    Post(WM_MOUSEMOVE, MK_LBUTTON, there.x - 30, there.y - 40);
    Post(WM_LBUTTONUP, 0, there.x - 30, there.y - 40);
    // Compared exactly, without a tolerance, since the knee must not have been written at all.
    EXPECT_EQ(pRadius->PostionPt.m_dPtx, knee.m_dPtx);
    EXPECT_EQ(pRadius->PostionPt.m_dPty, knee.m_dPty);
}
