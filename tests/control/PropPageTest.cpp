// The property page edits DrawingFile through the control's dispatch interface.
#include <gtest/gtest.h>

#include <ocidl.h>

#include "control/QuillonCtrl.h"
#include "control/QuillonPropPage.h"
#include "quillon_idl.h"
#include "resource.h"

namespace {

// The least a property page needs from its frame. It is a member of the fixture and is never
// deleted through COM, so its reference counts are constants.
class PageSite : public IPropertyPageSite
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite)
        {
            *ppv = static_cast<IPropertyPageSite*>(this);
            // No AddRef before returning, since AddRef here counts nothing.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetLocaleID(LCID* pLocale) override
    {
        *pLocale = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown** ppUnk) override
    {
        *ppUnk = nullptr;
        // The out pointer is set to null before the failure is returned, as COM expects of a
        // failing call.
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the site did not handle the key.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }
};

// Sets up a control and its property page side by side. The page comes from its class factory, as
// a container would get it, and reaches the control only through the IUnknown passed to
// SetObjects.
class PropPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OleInitialize(nullptr);
        m_pCtrl = static_cast<CQuillonCtrl*>(RUNTIME_CLASS(CQuillonCtrl)->CreateObject());
        m_pCtrlUnk = m_pCtrl->GetControllingUnknown();
        // This reference keeps the control alive for the whole test. TearDown gives it back after
        // the page has let go of its objects.
        m_pCtrlUnk->AddRef();

        // Linking the page's factory into the test program registers it.
        ASSERT_EQ(&CQuillonPropPage::factory, COleObjectFactory::Find(CLSID_QuillonPropPage));
        IClassFactory* pFactory = nullptr;
        ASSERT_EQ(COleObjectFactory::GetClassObject(CLSID_QuillonPropPage, IID_IClassFactory,
                                                    reinterpret_cast<void**>(&pFactory)),
                  S_OK);
        // The page holds its own reference, so the factory can be released right after this call.
        ASSERT_EQ(pFactory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&m_pPage)), S_OK);
        pFactory->Release();

        m_hParent = CreateWindowA("STATIC", "frame", WS_OVERLAPPED, 0, 0, 500, 200, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_EQ(m_pPage->SetPageSite(&m_site), S_OK);
    }
    void TearDown() override
    {
        if (m_pPage)
        {
            // Steps back through the page's life: its window goes while the parent still exists,
            // then it drops the control, then the site. One test never activates the page, so this
            // also runs on a page without a window.
            m_pPage->Deactivate();
            m_pPage->SetObjects(0, nullptr);
            m_pPage->SetPageSite(nullptr);
            m_pPage->Release();
        }
        if (m_hParent)
            DestroyWindow(m_hParent);
        if (m_pCtrlUnk)
            m_pCtrlUnk->Release();
        OleUninitialize();
    }

    // The page's dialog is the first child of the frame window. Before activation there is no such
    // child and the result is null.
    HWND Edit()
    {
        HWND hPage = GetWindow(m_hParent, GW_CHILD);
        return hPage ? GetDlgItem(hPage, IDC_DRAWINGFILE) : nullptr;
    }
    void Activate()
    {
        // The objects are set before activation so that the page can load the control's value into
        // its edit field when the window appears.
        ASSERT_EQ(m_pPage->SetObjects(1, &m_pCtrlUnk), S_OK);
        RECT rc = {0, 0, 400, 100};
        ASSERT_EQ(m_pPage->Activate(m_hParent, &rc, FALSE), S_OK);
        ASSERT_NE(Edit(), nullptr);
    }

    CQuillonCtrl* m_pCtrl = nullptr;
    IUnknown* m_pCtrlUnk = nullptr;
    IPropertyPage* m_pPage = nullptr;
    HWND m_hParent = nullptr;
    PageSite m_site;
};

} // namespace

// The three strings come from the COM task allocator and the caller frees them. CoTaskMemFree
// accepts null, so a page without a doc string or help file is fine here.
TEST_F(PropPage, ShowsTheCaptionGeneral)
{
    PROPPAGEINFO info = {};
    info.cb = sizeof(info);
    ASSERT_EQ(m_pPage->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"General");
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
}

TEST_F(PropPage, OpensWithTheControlsDrawingFileAndAppliesAnEditedOne)
{
    m_pCtrl->m_strDrawingFile = "C:\\a.dwg";
    Activate();
    char text[260] = {};
    GetWindowTextA(Edit(), text, sizeof text);
    EXPECT_STREQ(text, "C:\\a.dwg");
    EXPECT_EQ(m_pPage->IsPageDirty(), S_FALSE);

    // Setting the text of an edit control sends its parent a change notification, just as typing
    // does, and that is what turns the page dirty.
    SetWindowTextA(Edit(), "D:\\plans\\b.dxf");
    EXPECT_EQ(m_pPage->IsPageDirty(), S_OK);
    // Cleared just before Apply, so that a set flag afterwards can only come from the page's
    // write.
    m_pCtrl->SetModifiedFlag(FALSE);
    ASSERT_EQ(m_pPage->Apply(), S_OK);
    EXPECT_STREQ(static_cast<const char*>(m_pCtrl->m_strDrawingFile), "D:\\plans\\b.dxf");
    EXPECT_TRUE(m_pCtrl->IsModified());
}

// Apply on a page nobody edited succeeds but does not touch the control. Writing the same path
// again would mark the control as modified and fail the last check.
TEST_F(PropPage, AnUnchangedPageWritesNothing)
{
    m_pCtrl->m_strDrawingFile = "C:\\a.dwg";
    Activate();
    m_pCtrl->SetModifiedFlag(FALSE);
    ASSERT_EQ(m_pPage->Apply(), S_OK);
    EXPECT_FALSE(m_pCtrl->IsModified());
}

// Clearing the field is an edit like any other: the old path is replaced by an empty one, not
// kept.
TEST_F(PropPage, AnEmptyTextSetsAnEmptyDrawingFile)
{
    m_pCtrl->m_strDrawingFile = "C:\\a.dwg";
    Activate();
    SetWindowTextA(Edit(), "");
    ASSERT_EQ(m_pPage->Apply(), S_OK);
    EXPECT_TRUE(m_pCtrl->m_strDrawingFile.IsEmpty());
}
