// The control's window: its toolbar, and the layout bar showing an opened drawing's layouts in tab order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"
#include "TestFiles.h"
#include "WindowPixels.h"

#include <commctrl.h>

namespace {

// The control with its window made directly in a parent window, as in-place activation makes it.
class WindowedCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
    CCustomTabCtrl& LayoutBar() { return m_layoutTab; }
    // Opens a drawing from memory. The cast is needed because ReadFileBuffer takes a pointer to
    // non-const bytes; the tests take a result of 0 as success.
    short OpenBytes(const std::vector<BYTE>& bytes)
    {
        return ReadFileBuffer(const_cast<BYTE*>(bytes.data()), static_cast<long>(bytes.size()));
    }
};

// Owns one reference to the COM object; the last release deletes it.
struct ComHolder
{
    WindowedCtrl* p;
    ComHolder() : p(new WindowedCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~ComHolder() { p->GetControllingUnknown()->Release(); }
};

// Copies the tab texts in bar order, so an index into the result can be compared with GetCurSel.
std::vector<CString> Tabs(CCustomTabCtrl& bar)
{
    std::vector<CString> names;
    for (int i = 0; i < bar.GetItemCount(); ++i)
    {
        CString s;
        bar.GetItemText(i, s);
        names.push_back(s);
    }
    return names;
}

// The module starts once for the whole suite, while every test gets a new control and parent
// window. The control's object is a member, so it outlives the windows that TearDown destroys.
class LayoutBar : public ::testing::Test
{
protected:
    // The kit and its display module run from the module's start, as when a container loads it.
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }
    void SetUp() override
    {
        OleInitialize(nullptr);
        // The parent is not shown. These tests read texts, selection and styles, none of which
        // needs a painted window.
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_TRUE(m_ctrl.p->CreateIn(m_hParent, CRect(0, 0, 600, 400)));
    }
    void TearDown() override
    {
        // The control's window goes before its parent, so it is not destroyed as a side effect of
        // DestroyWindow on the parent.
        m_ctrl.p->DestroyWindow();
        DestroyWindow(m_hParent);
        OleUninitialize();
    }
    HWND m_hParent = nullptr;
    ComHolder m_ctrl;
};

} // namespace

TEST_F(LayoutBar, StartsWithModelSelected)
{
    std::vector<CString> tabs = Tabs(m_ctrl.p->LayoutBar());
    // With no drawing open the bar already has its one tab.
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(tabs[0]), "Model");
    EXPECT_EQ(m_ctrl.p->LayoutBar().GetCurSel(), 0);
    EXPECT_TRUE(m_ctrl.p->m_bShowLayoutBar);
}

TEST_F(LayoutBar, ShowsTheLayoutsInTabOrderWithTheActiveOneSelected)
{
    std::vector<BYTE> dxf = ReadWholeFile(QUILLON_SOURCE_DIR "/tests/control/fixtures/layouts.dxf");
    ASSERT_FALSE(dxf.empty());
    ASSERT_EQ(m_ctrl.p->OpenBytes(dxf), 0);
    std::vector<CString> tabs = Tabs(m_ctrl.p->LayoutBar());
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_STREQ(static_cast<const char*>(tabs[0]), "Model");
    EXPECT_STREQ(static_cast<const char*>(tabs[1]), "Layout1");
    EXPECT_STREQ(static_cast<const char*>(tabs[2]), "Layout2");
    // Index 2 is "Layout2": the drawing's active layout gets selected, not the first tab.
    EXPECT_EQ(m_ctrl.p->LayoutBar().GetCurSel(), 2);
    EXPECT_TRUE(m_ctrl.p->HasLayout("Layout1"));
    // The lookup respects upper and lower case.
    EXPECT_FALSE(m_ctrl.p->HasLayout("layout1"));
}

TEST_F(LayoutBar, SelectLayoutTabMatchesTheNameExactly)
{
    std::vector<BYTE> dxf = ReadWholeFile(QUILLON_SOURCE_DIR "/tests/control/fixtures/layouts.dxf");
    ASSERT_EQ(m_ctrl.p->OpenBytes(dxf), 0);
    m_ctrl.p->SelectLayoutTab("Layout1");
    EXPECT_EQ(m_ctrl.p->LayoutBar().GetCurSel(), 1);
    // A name that differs in case alone matches nothing and leaves the selection where it was. A
    // match that ignored case would have moved it from 1 to 2.
    m_ctrl.p->SelectLayoutTab("LAYOUT2");
    EXPECT_EQ(m_ctrl.p->LayoutBar().GetCurSel(), 1);
}

TEST_F(LayoutBar, ToolTipsKeepTheirBlanksAndUnknownIdsGetNone)
{
    // The blanks at the start and end belong to the texts, and EXPECT_STREQ compares them too. 999
    // stands for an id without a tooltip.
    struct Case
    {
        UINT id;
        const char* text;
    } cases[] = {{1144, "Zoom All (A)"}, {1152, "Layers "}, {1161, "Round Rectang Markup  "},
                 {1163, " Cloud Markup "}, {999, nullptr}};
    for (const Case& c : cases)
    {
        // Zeroed so that lpszText starts as null: for the unknown id, null afterwards means that
        // the handler left it alone or cleared it.
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = nullptr;
        info.hdr.idFrom = c.id;
        info.hdr.code = TTN_GETDISPINFOA;
        // Sent straight to the control, as a tooltip would do it, so no mouse movement is needed.
        // SendMessage returns after the handler, and the answer can be read from info at once.
        SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        if (c.text)
            EXPECT_STREQ(info.lpszText, c.text) << c.id;
        else
            EXPECT_EQ(info.lpszText, nullptr) << c.id;
    }
}

TEST_F(LayoutBar, TheToolbarHidesPrintViewAndPrintSetting)
{
    // Finds the toolbar by its window class among the control's direct children.
    HWND hBar = FindWindowExA(m_ctrl.p->GetSafeHwnd(), nullptr, TOOLBARCLASSNAMEA, nullptr);
    ASSERT_NE(hBar, nullptr);
    // The count includes hidden buttons, so the two checked next are among the 11: they are
    // hidden, not removed.
    EXPECT_EQ(SendMessageA(hBar, TB_BUTTONCOUNT, 0, 0), 11);
    // These messages take the button's command id, not its position.
    EXPECT_TRUE(SendMessageA(hBar, TB_ISBUTTONHIDDEN, 1150, 0));
    EXPECT_TRUE(SendMessageA(hBar, TB_ISBUTTONHIDDEN, 1151, 0));
    // A neighbouring button that stays visible, so the two results above can't come from a bar
    // whose buttons are all hidden.
    EXPECT_FALSE(SendMessageA(hBar, TB_ISBUTTONHIDDEN, 1149, 0));
}

namespace {

// Sets a property the way a script does, by name through IDispatch, so the name the control
// publishes is tested too. Returns the first failing HRESULT, or that of Invoke.
HRESULT PutBool(CQuillonCtrl& ctrl, const wchar_t* name, bool value)
{
    IDispatch* pDisp = nullptr;
    HRESULT hr = ctrl.GetControllingUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
    if (FAILED(hr))
        return hr;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    hr = pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr))
    {
        VARIANT v;
        v.vt = VT_BOOL;
        // Automation's true is VARIANT_TRUE, which is -1, and not the C++ value 1.
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        // A property put must pass its new value as an argument named DISPID_PROPERTYPUT; this is
        // the one named argument in params.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&v, &named, 1, 1};
        hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                           nullptr);
    }
    // Reached after a failed name lookup as well, so the reference from QueryInterface is given
    // back on both paths.
    pDisp->Release();
    return hr;
}

} // namespace

TEST(ControlBars, BothBarsAreShownByDefaultBeforeTheWindowExists)
{
    OleInitialize(nullptr);
    {
        ComHolder ctrl;
        EXPECT_TRUE(ctrl.p->m_bShowToobar);
        EXPECT_TRUE(ctrl.p->m_bShowLayoutBar);
    }
    OleUninitialize();
}

// Goes through all four combinations. One control gets the settings and saves them to a stream, a
// second loads them and then makes its window, and the bars' styles and the view's position must
// agree with what was saved.
TEST(ControlBars, PersistedBarsAreShownOrHiddenWhenTheWindowIsCreated)
{
    OleInitialize(nullptr);
    HWND hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
    for (bool toolbar : {true, false})
        for (bool layoutBar : {true, false})
        {
            std::string how = std::string("toolbar ") + (toolbar ? "shown" : "hidden") + ", layout bar " +
                              (layoutBar ? "shown" : "hidden");
            // Saved by one control, whose setters run before it has a window.
            IStream* pStream = nullptr;
            // TRUE hands the memory to the stream, which frees it on its last Release.
            ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &pStream), S_OK);
            {
                // The inner block ends this control before the other one loads, so the settings
                // can pass through the stream alone.
                ComHolder saved;
                ASSERT_EQ(PutBool(*saved.p, L"ShowToobar", toolbar), S_OK) << how;
                ASSERT_EQ(PutBool(*saved.p, L"ShowLayoutBar", layoutBar), S_OK) << how;
                IPersistStreamInit* pPersist = nullptr;
                ASSERT_EQ(saved.p->GetControllingUnknown()->QueryInterface(IID_IPersistStreamInit,
                                                                           reinterpret_cast<void**>(&pPersist)),
                          S_OK);
                EXPECT_EQ(pPersist->Save(pStream, TRUE), S_OK) << how;
                pPersist->Release();
            }
            // Loaded by another before its window is made.
            ComHolder loaded;
            IPersistStreamInit* pPersist = nullptr;
            ASSERT_EQ(loaded.p->GetControllingUnknown()->QueryInterface(IID_IPersistStreamInit,
                                                                        reinterpret_cast<void**>(&pPersist)),
                      S_OK);
            LARGE_INTEGER zero = {};
            // Saving leaves the position behind the written data; without going back to the start,
            // Load would find nothing to read.
            pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
            EXPECT_EQ(pPersist->Load(pStream), S_OK) << how;
            pPersist->Release();
            pStream->Release();
            // Created after Load, because the test is about a new window taking over settings that
            // are already there.
            ASSERT_TRUE(loaded.p->CreateIn(hParent, CRect(0, 0, 600, 400))) << how;
            EXPECT_EQ(loaded.p->m_bShowToobar != FALSE, toolbar) << how;
            EXPECT_EQ(loaded.p->m_bShowLayoutBar != FALSE, layoutBar) << how;
            // Reads the bar's own style bit. IsWindowVisible would also ask the parent, which is
            // not shown here, and would give false for every bar.
            auto shown = [](HWND h) { return (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0; };
            EXPECT_EQ(shown(loaded.p->m_toolBar.GetSafeHwnd()), toolbar) << how;
            EXPECT_EQ(shown(loaded.p->LayoutBar().GetSafeHwnd()), layoutBar) << how;
            // The view takes the room of a hidden bar.
            CRect rcView;
            loaded.p->m_dwgCtrl.GetWindowRect(&rcView);
            loaded.p->ScreenToClient(&rcView);
            // Each equality must hold exactly when its bar is hidden. The control is 400 high:
            // with no toolbar the view starts at 0, with no layout bar it ends at 400.
            EXPECT_EQ(rcView.top == 0, !toolbar) << how;
            EXPECT_EQ(rcView.bottom == 400, !layoutBar) << how;
            loaded.p->DestroyWindow();
        }
    DestroyWindow(hParent);
    OleUninitialize();
}

// A container may destroy the control's window on deactivation and make it again later: the new window gets its
// bars and its view again, the open drawing is drawn on the new view, and a bar hidden in between stays hidden.
namespace {

// RDW_UPDATENOW paints before the call returns, so the pixels counted next belong to the present
// state.
int Redrawn(CWnd& wnd)
{
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return DrawnPixels(wnd.GetSafeHwnd());
}

} // namespace

TEST(ControlBars, AWindowMadeAgainHasItsBarsAndShowsTheOpenDrawing)
{
    OleInitialize(nullptr);
    theApp.InitInstance();
    // Shown, unlike the parents in the tests above, because this test counts drawn pixels.
    HWND hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
    {
        ComHolder ctrl;
        ASSERT_TRUE(ctrl.p->CreateIn(hParent, CRect(0, 0, 600, 400)));
        std::vector<BYTE> dxf = ReadWholeFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
        ASSERT_EQ(ctrl.p->OpenBytes(dxf), 0) << static_cast<const char*>(ctrl.p->m_dwgCtrl.m_strLastError);
        const int drawnBefore = Redrawn(ctrl.p->m_dwgCtrl);
        // The comparison at the end needs a count above zero, or half of it would prove nothing.
        ASSERT_GT(drawnBefore, 0);
        const size_t tabsBefore = Tabs(ctrl.p->LayoutBar()).size();

        const int selectedBefore = ctrl.p->LayoutBar().GetCurSel();
        // Destroys the window alone: the object lives on through the holder, together with the
        // open drawing.
        ctrl.p->DestroyWindow();
        EXPECT_EQ(ctrl.p->m_dwgCtrl.GetSafeHwnd(), nullptr);
        // The container paints where the control was: a new view that draws nothing would show this.
        RedrawWindow(hParent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // Without a window the bars' settings are only remembered.
        EXPECT_EQ(PutBool(*ctrl.p, L"ShowToobar", false), S_OK);

        // The same object makes its window a second time. The drawing is not opened again, so
        // tabs, selection and picture must come from what the control kept.
        ASSERT_TRUE(ctrl.p->CreateIn(hParent, CRect(0, 0, 600, 400)));
        // The null check makes a bar without a window count as hidden.
        auto shown = [](HWND h) { return h && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0; };
        EXPECT_FALSE(shown(ctrl.p->m_toolBar.GetSafeHwnd()));
        EXPECT_TRUE(shown(ctrl.p->LayoutBar().GetSafeHwnd()));
        EXPECT_EQ(Tabs(ctrl.p->LayoutBar()).size(), tabsBefore) << "the open drawing's layouts";
        EXPECT_EQ(ctrl.p->LayoutBar().GetCurSel(), selectedBefore);
        CRect rcView;
        ctrl.p->m_dwgCtrl.GetWindowRect(&rcView);
        ctrl.p->ScreenToClient(&rcView);
        EXPECT_EQ(rcView.top, 0) << "the view takes the hidden toolbar's room";
        // The view now has the toolbar's room as well, so the picture may come out in another
        // size. Half of the first count is the floor, which leaves room for that.
        EXPECT_GT(Redrawn(ctrl.p->m_dwgCtrl), drawnBefore / 2) << "the drawing on the new view";
        // The window is destroyed and the control released at the end of this block, before the
        // module and OLE are shut down.
        ctrl.p->DestroyWindow();
    }
    DestroyWindow(hParent);
    theApp.ExitInstance();
    OleUninitialize();
}
