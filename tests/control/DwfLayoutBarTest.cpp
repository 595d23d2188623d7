// A DWF package opened through the automation interface: the open answers success and the layout bar
// lists the model and every sheet by its title, in the drawing's tab order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"

namespace {

// The tests create the control's window and read its tab bar through this subclass, so they run
// the control's own code and not a copy of it.
class WindowedDwfCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
    CCustomTabCtrl& LayoutBar() { return m_layoutTab; }
};

// Owns one reference to the COM object; the last release deletes it.
struct CtrlHolder
{
    // Not deleted directly: the destructor only gives back the reference taken in the constructor.
    WindowedDwfCtrl* p;
    CtrlHolder() : p(new WindowedDwfCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~CtrlHolder() { p->GetControllingUnknown()->Release(); }
};

// Builds the full path of a corpus drawing. A missing file gives an empty string, which the test
// takes as the sign to skip and not to fail.
CString CorpusFile(const char* name)
{
    char path[MAX_PATH];
    GetFullPathNameA((std::string(QUILLON_CORPUS_DIR "/dwf/") + name).c_str(), MAX_PATH, path, nullptr);
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? CString() : CString(path);
}

class DwfLayoutBar : public ::testing::Test
{
protected:
    // The kit (and with it the DWF import module) runs between the module's first and last instance calls.
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    // If an assertion fails here the test body is skipped but TearDown still runs, so the members
    // start as null and TearDown checks the dispatch pointer.
    void SetUp() override
    {
        OleInitialize(nullptr);
        // STATIC is a predefined window class, so no class has to be registered. Without
        // WS_VISIBLE the container stays hidden during the test.
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_TRUE(m_ctrl.p->CreateIn(m_hParent, CRect(0, 0, 600, 400)));
        // QueryInterface hands out a reference of its own, which TearDown releases.
        ASSERT_EQ(m_ctrl.p->GetControllingUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDisp)),
                  S_OK);
    }
    void TearDown() override
    {
        if (m_pDisp)
            m_pDisp->Release();
        // The control's window goes before its parent, since destroying the parent would destroy
        // the child along with it.
        m_ctrl.p->DestroyWindow();
        DestroyWindow(m_hParent);
        OleUninitialize();
    }

    // Calls a method by name, as a script would: the name is first turned into a DISPID, then
    // invoked. It passes one argument, or none when pArg is null. An unknown name returns the
    // lookup's failure code and nothing is invoked.
    HRESULT Invoke(const wchar_t* name, WORD flags, VARIANT* pArg, VARIANT* pResult)
    {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = m_pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        DISPPARAMS params = {pArg, nullptr, pArg ? 1u : 0u, 0};
        return m_pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, pResult, nullptr, nullptr);
    }

    // Reads the tab texts from left to right, so an index in the result is also the index of the
    // tab.
    std::vector<std::string> Tabs()
    {
        std::vector<std::string> names;
        CCustomTabCtrl& bar = m_ctrl.p->LayoutBar();
        for (int i = 0; i < bar.GetItemCount(); ++i)
        {
            CString s;
            bar.GetItemText(i, s);
            names.push_back(static_cast<const char*>(s));
        }
        return names;
    }

    HWND m_hParent = nullptr;
    CtrlHolder m_ctrl;
    IDispatch* m_pDisp = nullptr;
};

} // namespace

TEST_F(DwfLayoutBar, AMultiSheetPackageListsTheModelAndEverySheetByTitle)
{
    CString path = CorpusFile("IRD-Addition.dwf");
    if (path.IsEmpty())
        GTEST_SKIP() << "corpus absent";
    VARIANT file;
    file.vt = VT_BSTR;
    // The BSTR belongs to the test. Invoke does not take over its arguments, so it is freed below,
    // after the call.
    file.bstrVal = path.AllocSysString();
    EXPECT_EQ(Invoke(L"SetDwgFile", DISPATCH_METHOD, &file, nullptr), S_OK);
    SysFreeString(file.bstrVal);

    VARIANT error;
    VariantInit(&error);
    ASSERT_EQ(Invoke(L"GetLastError", DISPATCH_METHOD, nullptr, &error), S_OK);
    ASSERT_EQ(error.vt, VT_BSTR);
    // SysStringLen gives 0 for a null BSTR as well as for an empty one, so both count as no error.
    EXPECT_EQ(SysStringLen(error.bstrVal), 0u) << "the open reported an error";
    VariantClear(&error);
    // A fatal check, because the loop below dereferences the database pointer.
    ASSERT_TRUE(m_ctrl.p->m_dwgCtrl.m_pDb);

    // The sheets as the drawing orders them: the bar shows these after the model.
    std::vector<std::string> sheets;
    // Model layouts are left out here because the bar shows the model in its own first tab.
    for (const auto& layout : m_ctrl.p->m_dwgCtrl.m_pDb->layoutsInTabOrder())
        if (!layout->isModelLayout())
            sheets.push_back(layout->name.toUtf8());
    ASSERT_EQ(sheets.size(), 11u);
    EXPECT_EQ(sheets.front(), "T-01 TITLE SHEET");
    EXPECT_EQ(sheets.back(), "S-04 STRUCTURAL SECTIONS");

    std::vector<std::string> tabs = Tabs();
    // The 11 sheets and the model make 12 tabs. The size check is fatal so that the loop below
    // cannot index past the end.
    ASSERT_EQ(tabs.size(), sheets.size() + 1);
    EXPECT_EQ(tabs[0], "Model");
    // The model takes tab 0, so sheet i stands in tab i + 1: the first sheet is in tab 1 and the
    // eleventh in tab 11.
    for (size_t i = 0; i < sheets.size(); ++i)
        EXPECT_EQ(tabs[i + 1], sheets[i]) << "tab " << i + 1;
    EXPECT_TRUE(m_ctrl.p->HasLayout("S-04 STRUCTURAL SECTIONS"));
}
