/*
 * Exercises the application object, its registry-backed profile settings and the message box hook
 * against the real Win32 API. A small CWinApp subclass supplies the application name and counts
 * initialisations. The fixture deletes the test registry tree after each test, so stored values
 * cannot leak into the next one. The hook test installs a free function that records its arguments
 * in file-level globals and answers without showing a dialog. Tests that need an application
 * object create it as a local, because AfxGetApp must be null again once it is gone.
 */
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("FwTestApp") {}
    int inits = 0;
    BOOL InitInstance() override
    {
        ++inits;
        return CWinApp::InitInstance();
    }
};

class WinAppTest : public ::testing::Test {
protected:
    // The result is ignored, so tests that never created the key pass through here as well.
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\FwTestCompany"); }
};

std::string g_lastText;
UINT g_lastType = 0;
// IDNO shows that the answer came from here: an MB_OKCANCEL box has no No button and could not
// return it.
int Answer(LPCTSTR text, UINT type)
{
    g_lastText = text;
    g_lastType = type;
    return IDNO;
}

}  // namespace

TEST_F(WinAppTest, ApplicationObjectAndModuleHandles)
{
    ASSERT_EQ(AfxGetApp(), nullptr);
    {
        CTestApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_STREQ(AfxGetAppName(), "FwTestApp");
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(app.m_hInstance, AfxGetInstanceHandle());
        EXPECT_EQ(app.inits, 1);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), ::GetModuleHandleA(nullptr));  // this code lives in the exe
    HINSTANCE saved = AfxGetResourceHandle();
    // The handle is just stored and compared, so an arbitrary non-null value will do. Setting null
    // afterwards must bring back the default seen in saved.
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x1234));
    EXPECT_EQ(AfxGetResourceHandle(), reinterpret_cast<HINSTANCE>(0x1234));
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), saved);
}

TEST_F(WinAppTest, ProfileValuesRoundTrip)
{
    CTestApp app;
    EXPECT_EQ(app.GetProfileInt("", "Background", 7), 7u);  // no registry key yet: defaults
    // Without a registry key a write has to report failure.
    EXPECT_FALSE(app.WriteProfileInt("", "Background", 1));
    app.SetRegistryKey("FwTestCompany");
    EXPECT_TRUE(app.WriteProfileInt("", "Background", 0x00FF8040));
    EXPECT_EQ(app.GetProfileInt("", "Background", 0), 0x00FF8040u);
    EXPECT_TRUE(app.WriteProfileString("Paths", "Font", "C:\\fonts"));
    EXPECT_EQ(app.GetProfileString("Paths", "Font"), "C:\\fonts");
    EXPECT_EQ(app.GetProfileString("Paths", "Missing", "dflt"), "dflt");
    EXPECT_EQ(app.GetProfileInt("Paths", "Font", -1), (UINT)-1);  // a string is not an int
    HKEY key = nullptr;
    // Reads back through the plain registry API to pin the layout: Software, then company, then
    // application. The empty section name puts the value directly in the application key.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\FwTestCompany\\FwTestApp", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof(value);
    EXPECT_EQ(::RegQueryValueExA(key, "Background", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 0x00FF8040u);
    ::RegCloseKey(key);
    EXPECT_TRUE(app.WriteProfileString("Paths", "Font", nullptr));  // null value removes the entry
    EXPECT_EQ(app.GetProfileString("Paths", "Font", "gone"), "gone");
}

TEST_F(WinAppTest, MessageBoxHookReplacesBothEntryPoints)
{
    AFX_MESSAGEBOX_HOOK old = AfxSetMessageBoxHook(Answer);
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNO), IDNO);
    EXPECT_EQ(g_lastText, "Save changes?");
    EXPECT_EQ(g_lastType, (UINT)MB_YESNO);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.MessageBox("From a window", "Caption", MB_OKCANCEL), IDNO);
    EXPECT_EQ(g_lastText, "From a window");
    // Setting a hook returns the one it replaces, so this line restores the old hook and also
    // confirms that Answer was still installed.
    EXPECT_EQ(AfxSetMessageBoxHook(old), Answer);
}
