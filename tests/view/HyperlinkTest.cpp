// Hyperlinks in a real control window: hovering a linked entity shows the tip and the hand cursor, leaving it
// hides them, and a click follows the link to a layout of the drawing or hands it to the shell.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "SnapDrawing.h"
#include "control/QuillonCtrl.h"
#include "kit/db/DbHyperlink.h"
#include "kit/db/DbViewport.h"
#include "view/KitStrings.h"

namespace {

using snapdrawing::AddBlock;
using snapdrawing::AddLine;
using snapdrawing::ModelSpace;

// Derived from the control so that the tests can create its window without a container's
// activation and can read the layout tabs.
class WindowedCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
    CCustomTabCtrl& LayoutBar() { return m_layoutTab; }
};

// Owns one reference to the COM object; the last release deletes it.
struct ComHolder
{
    WindowedCtrl* p;
    ComHolder() : p(new WindowedCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~ComHolder() { p->GetControllingUnknown()->Release(); }
    // A copy would release the same reference a second time.
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
};

// What the shell was asked to open.
std::vector<CString>& Launched()
{
    // One list for the whole program, so SetUp and the loops over cases clear it before they
    // count.
    static std::vector<CString> launched;
    return launched;
}

// Installed as the shell hook in SetUp, so a followed link is noted here and no browser or other
// program starts during the tests.
void RecordLaunch(const CString& strTarget)
{
    Launched().push_back(strTarget);
}

// Gives the entity a collection with this one link. It serves entities not yet in a block, as in
// AddLinkedLine, and ones already in the drawing, where SetTableLink relies on the earlier link
// being replaced.
void Link(const OdDbEntityPtr& entity, const wchar_t* name, const wchar_t* description,
          const wchar_t* subLocation = L"")
{
    OdDbHyperlink link;
    link.setName(name);
    link.setDescription(description);
    link.setSubLocation(subLocation);
    OdDbHyperlinkCollection links;
    links.addTail(link);
    OdDbEntityHyperlinkPE::instance().setHyperlinkCollection(entity.get(), links);
}

// Files made for one test in a folder of its own, removed with it.
class Documents
{
public:
    Documents()
    {
        char szTemp[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, szTemp);
        // GetTempPathA returns a path that ends in a backslash, so the name follows directly. The
        // tick count keeps the folders of successive runs apart.
        m_strFolder.Format("%squillon_links_%lu", szTemp, static_cast<unsigned long>(::GetTickCount()));
        ::CreateDirectoryA(m_strFolder, nullptr);
    }
    ~Documents()
    {
        // Backwards, because a folder can be removed only when empty and Add records a folder
        // before the file in it. DeleteFileA fails on a folder, which is how the entries that need
        // RemoveDirectoryA are told apart.
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
            if (!::DeleteFileA(*it))
                ::RemoveDirectoryA(*it);
        ::RemoveDirectoryA(m_strFolder);
    }
    // Makes the file (and its folders) under the folder.
    void Add(const char* pszName)
    {
        CString strName = pszName;
        // Makes the folder in front of each backslash in turn: "site\docs\notes.txt" gives "site"
        // and then "site\docs". CreateDirectoryA fails for one that exists, so a folder shared by
        // two files is recorded once.
        for (int at = strName.Find('\\'); at >= 0; at = strName.Find('\\', at + 1))
            if (::CreateDirectoryA(Path(strName.Left(at)), nullptr))
                m_files.push_back(Path(strName.Left(at)));
        HANDLE h = ::CreateFileA(Path(pszName), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            // WriteFile needs somewhere to put the count when no OVERLAPPED is given. One byte is
            // enough, as the tests depend on the file being there and not on its content.
            DWORD written = 0;
            ::WriteFile(h, "x", 1, &written, nullptr);
            ::CloseHandle(h);
            m_files.push_back(Path(pszName));
        }
    }
    CString Path(const char* pszName) const { return m_strFolder + "\\" + pszName; }
    // The path in the form of a file: address after "file:///".
    CString Url(const char* pszName) const
    {
        // Only the slashes change; nothing is percent-encoded, so blanks in the temporary path
        // stay as they are.
        CString strUrl = Path(pszName);
        strUrl.Replace('\\', '/');
        return strUrl;
    }

private:
    CString m_strFolder;
    std::vector<CString> m_files;
};

// The default length of 100 puts the middle at x 50, where LineAt points. The piece inside the
// block is shorter and passes its own length.
void AddLinkedLine(const OdDbBlockTableRecordPtr& block, double y, const wchar_t* name, const wchar_t* description,
                   const wchar_t* subLocation = L"", double length = 100)
{
    auto line = odMake<OdDbLine>();
    line->start = OdGePoint3d(0, y, 0);
    line->end = OdGePoint3d(length, y, 0);
    Link(line, name, description, subLocation);
    block->appendOdDbEntity(line);
}

// Horizontal lines from x 0 to 100, each with its own link, and a block whose upper line is linked.
struct Links
{
    // These constants are heights in model space. The lines lie 40 units apart, so the pointer
    // meets one at a time, and the height also says which link a test is using.
    static constexpr double kWeb = 0;           // "http://example.com/plan" with a sub-location
    static constexpr double kLayout = 40;       // empty name, description ",Layout1"
    static constexpr double kWrongCase = 80;    // description ",layout1", name "http://example.com/c"
    static constexpr double kRelative = 120;    // ".\docs\notes.txt"
    static constexpr double kPadded = 160;      // "  .\padded.txt"
    static constexpr double kPaddedWeb = 200;   // "  http://example.com/padded"
    static constexpr double kPlain = 240;       // no link
    // SetTableLink finds the line by comparing its start height with this value. The exact
    // comparison holds because the same constant was stored in the line.
    static constexpr double kTable = 280;       // changed by the tests
    // The block's pieces, inserted at (150, 0): the linked one from (150, 20) to (170, 20), the plain one from
    // (150, 0) to (170, 0).
    static OdGePoint3d LinkedPiece() { return OdGePoint3d(160, 20, 0); }
    // Belongs to the same insert as the linked piece, so the link must be looked up on the piece
    // under the pointer and not on the block as a whole.
    static OdGePoint3d PlainPiece() { return OdGePoint3d(160, 0, 0); }
    // The layout link again in the paper space of Layout1.
    static OdGePoint3d PaperLink() { return OdGePoint3d(50, 5, 0); }
    // A viewport of Layout1 at paper (270, 75)-(330, 125) onto the model from x 20 to 80 around the web link.
    static OdGePoint3d ViewportCenter() { return OdGePoint3d(300, 100, 0); }

    static OdDbDatabasePtr Make()
    {
        OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
        OdDbBlockTableRecordPtr ms = ModelSpace(db);
        AddLinkedLine(ms, kWeb, L"http://example.com/plan", L"", L"room 2");
        // A description that starts with a comma names a layout. The blanks around it must not
        // matter: the link is still expected to read as Layout1.
        AddLinkedLine(ms, kLayout, L"", L"  ,Layout1  ");
        // Layout names are compared with their case, so "layout1" matches no layout and the click
        // opens the web address in the name instead.
        AddLinkedLine(ms, kWrongCase, L"http://example.com/c", L",layout1");
        AddLinkedLine(ms, kRelative, L".\\docs\\notes.txt", L"");
        AddLinkedLine(ms, kPadded, L"  .\\padded.txt", L"");
        AddLinkedLine(ms, kPaddedWeb, L"  http://example.com/padded", L"");
        AddLine(ms, OdGePoint3d(0, kPlain, 0), OdGePoint3d(100, kPlain, 0));
        AddLinkedLine(ms, kTable, L"http://example.com/table", L"");
        OdDbBlockTableRecordPtr block = AddBlock(db, L"LINKED");
        // Drawn at height 20 in the block and inserted at (150, 0), it appears from (150, 20) to
        // (170, 20), with its middle at LinkedPiece().
        AddLinkedLine(block, 20, L"http://example.com/piece", L"", L"", 20);
        AddLine(block, OdGePoint3d(0, 0, 0), OdGePoint3d(20, 0, 0));
        snapdrawing::AddInsert(ms, block, OdGePoint3d(150, 0, 0));
        OdDbBlockTableRecordPtr ps = db->getPaperSpaceId().openAs<OdDbBlockTableRecord>();
        auto paperLine = odMake<OdDbLine>();
        paperLine->start = OdGePoint3d(0, 5, 0);
        paperLine->end = OdGePoint3d(100, 5, 0);
        Link(paperLine, L"", L",Layout1");
        ps->appendOdDbEntity(paperLine);
        auto viewport = odMake<OdDbViewport>();
        // In the drawing format number 1 stands for the paper-space view itself, so a viewport
        // onto the model takes a higher one.
        viewport->number = 2;
        viewport->centerPoint = ViewportCenter();
        viewport->width = 60;
        viewport->height = 50;
        viewport->viewCenter = OdGePoint2d(50, kWeb);
        // Equal to the height on paper, so the model appears at 1:1. Around (50, 0) the viewport
        // shows x from 50 - 30 = 20 to 80 and y from -25 to 25, which includes the web link but
        // not the layout link at 40.
        viewport->viewHeight = 50;
        ps->appendOdDbEntity(viewport);
        return db;
    }
};

// Fixture with a real container window, the control inside it and the drawing of Links open. Input
// is sent to the view's window, and the tests then read the view's hover state, the tip, the
// cursor and the recorded launches.
class Hyperlink : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        // Comes before the control is created; TearDown calls OleUninitialize after the control
        // has been released.
        OleInitialize(nullptr);
        // These globals outlive a test, so they are set here and again in TearDown, and no test
        // starts with what another one left.
        g_bToolActive = 0;
        g_nToolKind = 6;
        Launched().clear();
        // The hook is global as well; the previous one is kept so that TearDown can put it back.
        m_previousHook = SetHyperlinkShellHook(RecordLaunch);
        m_ctrl = std::make_unique<ComHolder>();
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 560, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_TRUE(Ctrl().CreateIn(m_hParent, CRect(0, 0, 660, 500)));
        ASSERT_EQ(View().OpenDatabase(Links::Make()), 1);
        // After the drawing is opened, because the tabs are filled from its layouts.
        Ctrl().FillLayoutBar();
        // Makes the view paint now. The tests run no message loop that would do it later.
        UpdateWindow(View().m_hWnd);
    }
    void TearDown() override
    {
        View().m_titleTip.Hide();
        // The window goes before the reference, so the object still exists while its window
        // handles the messages of its own destruction.
        if (m_ctrl && Ctrl().GetSafeHwnd())
            Ctrl().DestroyWindow();
        m_ctrl.reset();
        DestroyWindow(m_hParent);
        SetHyperlinkShellHook(m_previousHook);
        g_bToolActive = 0;
        g_nToolKind = 6;
        OleUninitialize();
    }

    WindowedCtrl& Ctrl() { return *m_ctrl->p; }
    CDwgCtrl& View() { return Ctrl().m_dwgCtrl; }
    // SendMessageA returns after the view has handled the message, so the tests can check the
    // outcome on the next line without a message loop.
    void Send(UINT msg, UINT flags, POINT p) { ::SendMessageA(View().m_hWnd, msg, flags, MAKELPARAM(p.x, p.y)); }
    POINT Pixel(const OdGePoint3d& pt)
    {
        // Starts outside the client area, so a point the conversion left unset would hit no
        // entity.
        POINT p = {-1, -1};
        View().TransXyzPaperToPix(pt.x, pt.y, pt.z, p);
        return p;
    }
    // Gives the line of the table cases its link.
    void SetTableLink(const CString& strLink)
    {
        OdDbBlockTableRecordPtr ms = ModelSpace(View().m_pDb);
        for (const OdDbObjectId& id : ms->entities())
        {
            OdSmartPtr<OdDbLine> line = id.openAs<OdDbLine>();
            // The insert in model space is not a line, so opening it as one gives null and it is
            // skipped.
            if (line && line->start.y == Links::kTable)
                Link(line, ToKitString(strLink).c_str(), L"");
        }
    }
    // The middle of the model-space line at height y.
    POINT LineAt(double y) { return Pixel(OdGePoint3d(50, y, 0)); }
    void Hover(POINT p) { Send(WM_MOUSEMOVE, 0, p); }
    // Sends no move first, so the view acts on the state of the last hover. Tests that have
    // already placed the pointer use it directly.
    void Press(POINT p) { Send(WM_LBUTTONDOWN, MK_LBUTTON, p); }
    // The move comes first because a click follows the link that hovering found at that point.
    void Click(POINT p)
    {
        Hover(p);
        Press(p);
        Send(WM_LBUTTONUP, 0, p);
    }
    // The cursor the view keeps when the system asks it for one over its client area.
    BOOL AnswerSetCursor()
    {
        // Sends what the system sends when the pointer is over the client area. A nonzero answer
        // means that the view has set the cursor itself and the default handling stays out.
        return static_cast<BOOL>(::SendMessageA(View().m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(View().m_hWnd),
                                                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    }
    CString SelectedTab()
    {
        CString text;
        Ctrl().LayoutBar().GetItemText(Ctrl().LayoutBar().GetCurSel(), text);
        return text;
    }
    // Sets the property by name through IDispatch, as a container would, so the test covers the
    // automation interface as well as the flag behind it.
    void PutShowHyperlink(BOOL bShow)
    {
        IDispatch* pDisp = nullptr;
        ASSERT_EQ(Ctrl().GetControllingUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp)),
                  S_OK);
        LPOLESTR names[1] = {const_cast<LPOLESTR>(L"ShowHyperlink")};
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BOOL;
        // Automation expects VARIANT_TRUE, which is -1, and not the 1 of a BOOL.
        value.boolVal = bShow ? VARIANT_TRUE : VARIANT_FALSE;
        DISPID put = DISPID_PROPERTYPUT;
        // A property put passes its value as a named argument with the id DISPID_PROPERTYPUT,
        // hence one argument and one name.
        DISPPARAMS params = {&value, &put, 1, 1};
        EXPECT_EQ(pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                nullptr),
                  S_OK);
        // Gives back the reference that QueryInterface added, so the release in TearDown remains
        // the last one.
        pDisp->Release();
    }

    HWND m_hParent = nullptr;
    // Held by pointer so that the control can be created after OleInitialize and deleted before
    // OleUninitialize.
    std::unique_ptr<ComHolder> m_ctrl;
    HyperlinkShellHook m_previousHook = nullptr;
};

} // namespace

TEST_F(Hyperlink, HoveringALinkShowsItsTipAndTheHandCursor)
{
    struct Case
    {
        const char* what;
        OdGePoint3d at;
        // The title of the tip. It equals the name kept for the click; for a layout link both
        // carry the prefix "GotoLayout:", while the text is the bare layout name.
        const char* tip;
        const char* name;
        const char* text;
    } cases[] = {
        {"web link", OdGePoint3d(50, Links::kWeb, 0), "http://example.com/plan", "http://example.com/plan",
         "http://example.com/plan - room 2"},
        {"layout link", OdGePoint3d(50, Links::kLayout, 0), "GotoLayout:Layout1", "GotoLayout:Layout1", "Layout1"},
        {"layout name in another case", OdGePoint3d(50, Links::kWrongCase, 0), "http://example.com/c",
         "http://example.com/c", "layout1"},
        {"linked piece of a block", Links::LinkedPiece(), "http://example.com/piece", "http://example.com/piece",
         "http://example.com/piece"},
    };
    for (const Case& c : cases)
    {
        // Starts from a line without a link, so the tip seen afterwards comes from this case and
        // not from the one before.
        Hover(Pixel(OdGePoint3d(50, Links::kPlain, 0)));
        ASSERT_FALSE(View().m_titleTip.IsShown()) << c.what;
        Hover(Pixel(c.at));
        EXPECT_TRUE(View().m_bLinkHover) << c.what;
        EXPECT_TRUE(View().m_titleTip.IsShown()) << c.what;
        EXPECT_TRUE(::IsWindowVisible(View().m_titleTip.GetSafeHwnd())) << c.what;
        EXPECT_STREQ(View().m_titleTip.GetTitle(), c.tip) << c.what;
        EXPECT_STREQ(View().m_strLinkName, c.name) << c.what;
        EXPECT_STREQ(View().m_strLinkText, c.text) << c.what;
        EXPECT_EQ(::GetCursor(), View().m_hCurLink) << c.what;
        // Mouse moves are followed by WM_SETCURSOR. If the view did not answer it, the default
        // handling would replace the hand with the class cursor.
        EXPECT_TRUE(AnswerSetCursor()) << c.what;
        EXPECT_EQ(::GetCursor(), View().m_hCurLink) << c.what << ": the view keeps the hand";
    }
}

TEST_F(Hyperlink, LeavingTheLinkHidesTheTipAndRestoresThePickCursor)
{
    struct Case
    {
        const char* what;
        // The empty point lies at height 260, midway between the lines at 240 and 280.
        OdGePoint3d at;
    } cases[] = {
        {"empty space", OdGePoint3d(50, Links::kPlain + 20, 0)},
        {"an entity without a link", OdGePoint3d(50, Links::kPlain, 0)},
        {"the unlinked piece of a block with a linked piece", Links::PlainPiece()},
    };
    for (const Case& c : cases)
    {
        // Brings the tip up first; otherwise its absence later would prove nothing.
        Hover(LineAt(Links::kWeb));
        ASSERT_TRUE(View().m_titleTip.IsShown()) << c.what;
        Hover(Pixel(c.at));
        EXPECT_FALSE(View().m_bLinkHover) << c.what;
        EXPECT_FALSE(View().m_titleTip.IsShown()) << c.what;
        EXPECT_FALSE(::IsWindowVisible(View().m_titleTip.GetSafeHwnd())) << c.what;
        EXPECT_EQ(::GetCursor(), View().m_hCurPick) << c.what;
        AnswerSetCursor();
        EXPECT_NE(::GetCursor(), View().m_hCurLink) << c.what;
        // A click there follows nothing.
        Press(Pixel(c.at));
        EXPECT_TRUE(Launched().empty()) << c.what;
    }
}

TEST_F(Hyperlink, ClicksHandOtherLinksToTheShell)
{
    struct Case
    {
        const char* what;
        double y;
        bool inFolder; // the drawing and what is opened lie in the test's folder
        // Just a path stored in the view; no such drawing is created. A relative link starts from
        // its folder: with "site\plan.dwg", ".\docs\notes.txt" becomes "site\docs\notes.txt". A
        // bare "plan.dwg" gives no folder to start from, so nothing is opened.
        const char* drawing;
        const char* opened; // null: nothing is opened
    } cases[] = {
        {"web link", Links::kWeb, false, "C:\\drawings\\plan.dwg", "http://example.com/plan"},
        {"layout name in another case", Links::kWrongCase, false, "C:\\drawings\\plan.dwg", "http://example.com/c"},
        {"relative link", Links::kRelative, true, "site\\plan.dwg", "site\\docs\\notes.txt"},
        {"relative link after blanks", Links::kPadded, true, "site\\plan.dwg", "site\\padded.txt"},
        {"relative link, drawing without a folder", Links::kRelative, false, "plan.dwg", nullptr},
        {"relative link to no document", Links::kRelative, false, "C:\\nowhere\\plan.dwg", nullptr},
        {"other link after blanks goes unchanged", Links::kPaddedWeb, false, "plan.dwg", "  http://example.com/padded"},
    };
    // The files must exist while the cases run, since a relative link to a missing document opens
    // nothing.
    Documents docs;
    docs.Add("site\\docs\\notes.txt");
    docs.Add("site\\padded.txt");
    for (const Case& c : cases)
    {
        Launched().clear();
        View().m_strFileName = c.inFolder ? docs.Path(c.drawing) : CString(c.drawing);
        Click(LineAt(c.y));
        if (!c.opened)
            EXPECT_TRUE(Launched().empty()) << c.what;
        else
        {
            ASSERT_EQ(Launched().size(), 1u) << c.what;
            EXPECT_STREQ(Launched()[0], c.inFolder ? docs.Path(c.opened) : CString(c.opened)) << c.what;
        }
        // Holds for the link to "layout1" too: it must open its web address and leave the layout
        // alone.
        EXPECT_STREQ(View().m_strCurLayout, "Model") << c.what;
    }
}

TEST_F(Hyperlink, OnlyWebAndMailAddressesAndDocumentsAreOpened)
{
    Documents docs;
    docs.Add("notes.txt");
    docs.Add("plan.pdf");
    docs.Add("tool.exe");
    // Windows drops a trailing dot from a file name, so this names tool.exe again. The link must
    // be refused although the text after its last dot is empty.
    docs.Add("tool.exe.");
    docs.Add("start.lnk");
    docs.Add("run.js");
    docs.Add("setup.bat");
    docs.Add("page.hta");
    docs.Add("README");
    docs.Add("folder\\inside.txt");
    struct Case
    {
        const char* what;
        CString link;
        CString opened; // empty: refused with a reason
    } cases[] = {
        {"http", "http://example.com/a", "http://example.com/a"},
        {"https", "https://example.com/a", "https://example.com/a"},
        {"ftp", "ftp://example.com/a", "ftp://example.com/a"},
        {"mailto", "mailto:someone@example.com", "mailto:someone@example.com"},
        {"scheme in capitals", "HTTP://example.com/A", "HTTP://example.com/A"},
        {"a text document", docs.Path("notes.txt"), docs.Path("notes.txt")},
        {"a PDF document", docs.Path("plan.pdf"), docs.Path("plan.pdf")},
        {"a file address of a document", "file:///" + docs.Url("notes.txt"), docs.Path("notes.txt")},
        {"a program", docs.Path("tool.exe"), ""},
        {"a program with a trailing dot", docs.Path("tool.exe."), ""},
        {"a file address of a program", "file:///C:/windows/system32/notepad.exe", ""},
        {"a shortcut", docs.Path("start.lnk"), ""},
        {"a script", docs.Path("run.js"), ""},
        {"a batch file", docs.Path("setup.bat"), ""},
        {"an HTML application", docs.Path("page.hta"), ""},
        {"a file without a type", docs.Path("README"), ""},
        {"a folder", docs.Path("folder"), ""},
        {"a missing document", docs.Path("missing.txt"), ""},
        {"a program on a share", "\\\\server\\share\\setup.exe", ""},
        {"a document on a missing share", "\\\\nosuchserver\\share\\notes.txt", ""},
        {"a program by a bare name", "calc.exe", ""},
        {"javascript", "javascript:alert(1)", ""},
        {"vbscript", "vbscript:msgbox(1)", ""},
        {"an unknown scheme", "ms-settings:display", ""},
        {"a shell folder", "shell:startup", ""},
    };
    for (const Case& c : cases)
    {
        Launched().clear();
        // Emptied so that a reason found after the click belongs to this case.
        View().m_strLastError.Empty();
        SetTableLink(c.link);
        Click(LineAt(Links::kTable));
        if (!c.opened.IsEmpty())
        {
            ASSERT_EQ(Launched().size(), 1u) << c.what;
            EXPECT_STREQ(Launched()[0], c.opened) << c.what;
            EXPECT_TRUE(View().m_strLastError.IsEmpty()) << c.what;
        }
        else
        {
            EXPECT_TRUE(Launched().empty()) << c.what;
            EXPECT_NE(View().m_strLastError.Find("was not opened"), -1) << c.what << ": " << View().m_strLastError;
            // The reason for a refusal also replaces the link in the tip, so the user sees why
            // nothing opened.
            EXPECT_STREQ(View().m_titleTip.GetTitle(), View().m_strLastError) << c.what;
        }
    }
}

TEST_F(Hyperlink, ALayoutLinkSwitchesTheLayoutAndItsTabOnce)
{
    ASSERT_STREQ(View().m_strCurLayout, "Model");
    ASSERT_STREQ(SelectedTab(), "Model");
    Click(LineAt(Links::kLayout));
    EXPECT_TRUE(Launched().empty());
    EXPECT_STREQ(View().m_strCurLayout, "Layout1");
    // The switch must reach the database as well as the view and the tab bar.
    EXPECT_STREQ(FromKitString(View().m_pDb->findActiveLayout()), "Layout1");
    EXPECT_STREQ(SelectedTab(), "Layout1");

    // The same link in the paper space of the layout now current: the click changes nothing.
    Hover(Pixel(Links::PaperLink()));
    ASSERT_TRUE(View().m_bLinkHover);
    EXPECT_STREQ(View().m_titleTip.GetTitle(), "GotoLayout:Layout1");
    // Kept just for comparison. Setting up a layout makes a new device, so finding the same one
    // after the press shows that the current layout was left as it was.
    OdGsDevice* pDevice = View().m_pDevice.get();
    Press(Pixel(Links::PaperLink()));
    EXPECT_EQ(View().m_pDevice.get(), pDevice) << "the layout was set up again";
    EXPECT_STREQ(View().m_strCurLayout, "Layout1");
    EXPECT_TRUE(Launched().empty());
}

TEST_F(Hyperlink, WithShowHyperlinkOffNothingShowsAndNothingIsFollowed)
{
    Hover(LineAt(Links::kWeb));
    ASSERT_TRUE(View().m_bLinkHover);
    // Hidden by hand, so that the check further down shows whether the next hover brings it up
    // again.
    View().m_titleTip.Hide();
    PutShowHyperlink(FALSE);
    EXPECT_FALSE(View().m_bShowHyperlink);

    // The state of the last hover stays, but neither the tip nor the click acts on it.
    Hover(LineAt(Links::kLayout));
    EXPECT_TRUE(View().m_bLinkHover);
    // Still the web link although the pointer is now over the layout link: with the property off,
    // hovering does not look for links at all.
    EXPECT_STREQ(View().m_strLinkName, "http://example.com/plan");
    EXPECT_FALSE(View().m_titleTip.IsShown());
    // m_bLinkHover is still true here, so the press has to check the property itself and not rely
    // on the hover state.
    Press(LineAt(Links::kLayout));
    EXPECT_TRUE(Launched().empty());
    EXPECT_STREQ(View().m_strCurLayout, "Model");
    AnswerSetCursor();
    EXPECT_NE(::GetCursor(), View().m_hCurLink);

    PutShowHyperlink(TRUE);
    Click(LineAt(Links::kWeb));
    ASSERT_EQ(Launched().size(), 1u);
}

TEST_F(Hyperlink, APaperSpaceLayoutFindsModelLinksThroughItsViewports)
{
    Click(LineAt(Links::kLayout));
    ASSERT_STREQ(View().m_strCurLayout, "Layout1");
    OdGsView* pPaper = View().GetActiveView();
    OdGsView* pViewport = nullptr;
    // The viewports are views of the same device whose parent is the paper view, which tells them
    // apart from the paper view itself.
    for (int i = 0; i < View().m_pDevice->numViews(); ++i)
        if (View().m_pDevice->viewAt(i)->parentView() == pPaper)
            pViewport = View().m_pDevice->viewAt(i);
    ASSERT_NE(pViewport, nullptr);
    // The web link's middle as the viewport shows it.
    OdGePoint3d d = pViewport->worldToDeviceMatrix() * OdGePoint3d(50, Links::kWeb, 0);
    // Adding 0.5 rounds to the nearest pixel, as the cast alone would cut off the fraction.
    POINT at = {static_cast<LONG>(d.x + 0.5), static_cast<LONG>(d.y + 0.5)};
    Hover(at);
    EXPECT_TRUE(View().m_bLinkHover);
    EXPECT_STREQ(View().m_titleTip.GetTitle(), "http://example.com/plan");
    Press(at);
    ASSERT_EQ(Launched().size(), 1u);
    EXPECT_STREQ(Launched()[0], "http://example.com/plan");
    // Just beside the viewport the line goes on in the model but is not shown: no link there.
    double left = 0, top = 0, right = 0, bottom = 0;
    pViewport->screenRect(left, top, right, bottom);
    // Eight pixels past the right edge at the same height, so the point lies on the line's
    // continuation but outside the viewport.
    POINT beside = {static_cast<LONG>(right) + 8, at.y};
    OdGePoint3d model = pViewport->deviceToWorldMatrix() * OdGePoint3d(beside.x, beside.y, 0);
    // The line ends at x 100. A model x below 95 proves that it really runs under this point, so a
    // missing link is due to the viewport's edge and not to the end of the line.
    ASSERT_LT(model.x, 95);
    Hover(beside);
    EXPECT_FALSE(View().m_bLinkHover);
}
