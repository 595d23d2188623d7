// The property page: created by its factory, linked to the control through IDispatch.
#include "OleTestControl.h"

namespace {

// Records what the page reports: the number of status changes and the flags of the latest one.
// Like the other test sites it has a constant reference count and belongs to the fixture.
class TestPageSite : public IPropertyPageSite {
public:
    int nStatusChanges = 0;
    DWORD dwLastFlags = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyPageSite)) {
            *ppv = static_cast<IPropertyPageSite*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD dwFlags) override
    {
        ++nStatusChanges;
        dwLastFlags = dwFlags;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* pLocaleID) override { *pLocaleID = LOCALE_USER_DEFAULT; return S_OK; }
    STDMETHODIMP GetPageContainer(IUnknown** ppUnk) override { *ppUnk = nullptr; return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

class PropertyPageTest : public OleControlTest {
protected:
    // The page gets its site first and then its object, and both must be in place before a test
    // calls Activate. The array holds a single borrowed pointer; it is needed only during
    // SetObjects.
    void SetUp() override
    {
        OleControlTest::SetUp();
        ComRef<IClassFactory> factory;
        ASSERT_EQ(S_OK, COleObjectFactory::GetClassObject(CTestPage::guid, IID_IClassFactory, factory.outv()));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPropertyPage, m_page.outv()));
        m_frame = CreateWindowExA(0, "STATIC", "frame", WS_POPUP, 0, 0, 400, 200, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_frame);
        ASSERT_EQ(S_OK, m_page->SetPageSite(&m_site));
        IUnknown* objects[1] = {m_disp.get()};
        ASSERT_EQ(S_OK, m_page->SetObjects(1, objects));
    }
    // Takes the links down in reverse: window, objects, site, then the page itself. The object
    // list is emptied before the base TearDown so the page no longer refers to the control.
    // Deactivate is called even if the test never activated the page or already deactivated it, so
    // its result is ignored.
    void TearDown() override
    {
        if (m_page) {
            m_page->Deactivate();
            m_page->SetObjects(0, nullptr);
            m_page->SetPageSite(nullptr);
            m_page.Reset();
        }
        if (m_frame) DestroyWindow(m_frame);
        OleControlTest::TearDown();
    }
    // Looks the edit box up by its id in the latest page's window on every call, so it must be
    // used only while the page is active.
    HWND Edit() { return GetDlgItem(CTestPage::s_pLast->m_hWnd, 100); }
    std::string EditText()
    {
        char text[256] = {0};
        GetWindowTextA(Edit(), text, sizeof(text));
        return text;
    }

    ComRef<IPropertyPage> m_page;
    TestPageSite m_site;
    HWND m_frame = nullptr;
};

TEST_F(PropertyPageTest, OpeningShowsThePropertyAndApplyWritesOnlyChanges)
{
    m_ctl->m_strFile = "first.dwg";
    const RECT rc = {5, 5, 305, 105};
    ASSERT_EQ(S_OK, m_page->Activate(m_frame, &rc, FALSE));
    ASSERT_EQ(S_OK, m_page->Show(SW_SHOW));
    ASSERT_NE(nullptr, Edit());
    EXPECT_EQ(m_frame, GetParent(CTestPage::s_pLast->m_hWnd));
    EXPECT_EQ("first.dwg", EditText());
    EXPECT_EQ(S_FALSE, m_page->IsPageDirty());

    // Nothing changed: Apply writes nothing.
    ASSERT_EQ(S_OK, m_page->Apply());
    // The control counts changes to the property, so a needless write shows up here even if the
    // value is the same.
    EXPECT_EQ(0, m_ctl->m_nFileChanged);

    SetWindowTextA(Edit(), "second.dwg");
    EXPECT_EQ(S_OK, m_page->IsPageDirty());
    // At least one notice is required, but not an exact number, since one text change may be
    // reported more than once.
    EXPECT_GE(m_site.nStatusChanges, 1);
    EXPECT_TRUE(m_site.dwLastFlags & PROPPAGESTATUS_DIRTY);
    ASSERT_EQ(S_OK, m_page->Apply());
    EXPECT_STREQ("second.dwg", m_ctl->m_strFile);
    EXPECT_EQ(1, m_ctl->m_nFileChanged);
    EXPECT_EQ(S_FALSE, m_page->IsPageDirty());

    // Applying again without edits writes nothing more.
    ASSERT_EQ(S_OK, m_page->Apply());
    EXPECT_EQ(1, m_ctl->m_nFileChanged);
}

TEST_F(PropertyPageTest, AnEmptiedBoxWritesAnEmptyProperty)
{
    m_ctl->m_strFile = "first.dwg";
    const RECT rc = {0, 0, 300, 100};
    ASSERT_EQ(S_OK, m_page->Activate(m_frame, &rc, FALSE));
    // An empty box after an edit is a real value and must be written. Treating empty text as
    // nothing entered would leave "first.dwg" in the control.
    SetWindowTextA(Edit(), "");
    ASSERT_EQ(S_OK, m_page->Apply());
    EXPECT_STREQ("", m_ctl->m_strFile);
    EXPECT_EQ(1, m_ctl->m_nFileChanged);
}

TEST_F(PropertyPageTest, PageInfoMoveAndDeactivate)
{
    PROPPAGEINFO info = {};
    info.cb = sizeof(info);
    ASSERT_EQ(S_OK, m_page->GetPageInfo(&info));
    EXPECT_GT(info.size.cx, 0);
    EXPECT_GT(info.size.cy, 0);
    // The caller owns the title string returned by GetPageInfo. CoTaskMemFree accepts null, so a
    // page without a title is fine too.
    CoTaskMemFree(info.pszTitle);

    const RECT rc = {0, 0, 300, 100};
    ASSERT_EQ(S_OK, m_page->Activate(m_frame, &rc, FALSE));
    // Saved now because the handle is needed after Deactivate, to show that the window was really
    // destroyed and not merely hidden.
    HWND h = CTestPage::s_pLast->m_hWnd;
    const RECT moved = {20, 30, 220, 90};
    ASSERT_EQ(S_OK, m_page->Move(&moved));
    RECT now;
    GetWindowRect(h, &now);
    MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT*>(&now), 2);
    EXPECT_EQ(20, now.left);
    EXPECT_EQ(30, now.top);
    // GetWindowRect gives screen coordinates, which the mapping turns into those of the frame. The
    // width is 220 - 20 = 200.
    EXPECT_EQ(200, now.right - now.left);

    ASSERT_EQ(S_OK, m_page->Deactivate());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(E_UNEXPECTED, m_page->Show(SW_SHOW));
}

} // namespace
