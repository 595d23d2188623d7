// The open road for http: names, served from 127.0.0.1.
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "control/QuillonApp.h"
#include "view/DwgCtrl.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which SetUp checks for.
std::string ReadFile(const char* pszPath)
{
    std::ifstream in(pszPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempFile(const char* pszName)
{
    char szTemp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, szTemp);
    return std::string(szTemp) + pszName;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class OpenHttp : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }
    void SetUp() override
    {
        ASSERT_TRUE(loopback::Winsock::Get().Ready());
        ASSERT_TRUE(m_server.Ready());
        // The server hands out this sample as the drawing, so an empty one would make every
        // download test meaningless.
        m_server.m_drawing = ReadFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
        ASSERT_FALSE(m_server.m_drawing.empty());
    }
    // Declared before the view, so it is destroyed after it and outlives anything the view does
    // while closing.
    loopback::LoopbackServer m_server;
    CDwgCtrl m_view;
};

TEST_F(OpenHttp, ADrawingServedOverHttpOpensAndItsTemporaryFileIsGone)
{
    const std::string url = m_server.Url("/drawing");
    ASSERT_EQ(m_view.OpenDrawing(url.c_str()), 1) << static_cast<const char*>(m_view.m_strLastError);
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty());
    EXPECT_TRUE(m_view.m_pDb);
    EXPECT_TRUE(m_view.m_pDevice);
    // The view keeps the address it was asked for, not the name of the downloaded copy.
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strFileName), url.c_str());
    // The copy has a fixed name in the temporary folder, so a file left there by an earlier run
    // would also fail this check.
    EXPECT_FALSE(Exists(TempFile("zudIrerUd23.dwg"))) << "the downloaded copy was left behind";
}

TEST_F(OpenHttp, AFailedDownloadKeepsThePreviousDrawingShown)
{
    ASSERT_EQ(m_view.OpenDrawing(m_server.Url("/drawing").c_str()), 1);
    OdDbDatabasePtr previous = m_view.m_pDb;
    struct Case
    {
        const char* pszPath;
        const char* pszReason;
    } cases[] = {{"/missing", "the server answered 404"}, {"/short", "the transfer failed"}};
    for (const Case& c : cases)
    {
        const std::string url = m_server.Url(c.pszPath);
        EXPECT_EQ(m_view.OpenDrawing(url.c_str()), 0) << c.pszPath;
        // The reason and the address asked for, never the local copy.
        const std::string error = static_cast<const char*>(m_view.m_strLastError);
        EXPECT_EQ(error.rfind(std::string("download file failed. ") + c.pszReason, 0), 0u) << error;
        EXPECT_NE(error.find(url), std::string::npos) << error;
        EXPECT_EQ(error.find(TempFile("")), std::string::npos) << error;
        EXPECT_EQ(m_view.m_pDb.get(), previous.get()) << c.pszPath;
        EXPECT_TRUE(m_view.m_pDevice) << c.pszPath << ": the previous drawing has no device to show it";
        EXPECT_FALSE(Exists(TempFile("zudIrerUd23.dwg"))) << c.pszPath;
    }
}

TEST_F(OpenHttp, ADownloadThatIsNoDrawingLeavesNoFileBehind)
{
    // The server's body is no drawing: the read and the recovery fail.
    m_server.m_drawing = std::string(5000, 'x');
    for (const char* pszName : {"/drawing", "/drawing?f=.dwf"})
    {
        const std::string url = m_server.Url(pszName);
        EXPECT_EQ(m_view.OpenDrawing(url.c_str()), 0) << pszName;
        const std::string error = static_cast<const char*>(m_view.m_strLastError);
        EXPECT_EQ(error.find(TempFile("")), std::string::npos) << error;
        EXPECT_FALSE(Exists(TempFile("zudIrerUd23.dwg"))) << pszName;
        EXPECT_FALSE(Exists(TempFile("zudIrerUd23.dwf"))) << pszName;
    }
}

} // namespace
