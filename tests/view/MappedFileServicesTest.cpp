// The control's file services: drawings read from mapped views, held still while read and let go after.
#include <gtest/gtest.h>

#include <windows.h>

#include "kit/OdError.h"
#include "view/KitStrings.h"
#include "view/OpenDwg.h"

#include <string>
#include <vector>

namespace {

std::string TempFile(const char* pszName, const std::string& content)
{
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + pszName;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    if (!content.empty())
        WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(h);
    return path;
}

std::string BytesOf(OdStreamBuf& stream)
{
    std::string bytes(size_t(stream.length()), '\0');
    stream.seek(0);
    EXPECT_EQ(stream.getBytes(&bytes[0], bytes.size()), bytes.size());
    return bytes;
}

bool WriterAdmitted(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

TEST(MappedFileServices, ReadsTheFileInPlaceKeepsWritersOutAndLetsItGoAfter)
{
    COpenDwg services;
    const std::string content = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    const std::string path = TempFile("quillon-mapped.dxf", content);
    {
        OdStreamBufPtr stream = services.systemServices()->createFile(ToKitString(path.c_str()));
        ASSERT_TRUE(stream);
        ASSERT_NE(stream->data(), nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->data()), size_t(stream->length())), content);
        // Reads past the end stop at it.
        char tail[8] = {};
        stream->seek(content.size() - 3);
        EXPECT_EQ(stream->getBytes(tail, sizeof tail), 3u);
        EXPECT_EQ(std::string(tail), "OF\n");
        EXPECT_TRUE(stream->isEof());
        // While the bytes are read in place nobody may change them.
        EXPECT_FALSE(WriterAdmitted(path));
    }
    // The view and the file are let go with the stream: a downloaded copy can be deleted after its read.
    EXPECT_TRUE(WriterAdmitted(path));
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(MappedFileServices, FilesThatCannotBeMappedAreReadOrRefusedAsBefore)
{
    COpenDwg services;
    // A file another program holds open for writing is read through, as the kit reads it.
    const std::string held = TempFile("quillon-held.dxf", "held open elsewhere");
    HANDLE writer = CreateFileA(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    {
        OdStreamBufPtr stream = services.systemServices()->createFile(ToKitString(held.c_str()));
        ASSERT_TRUE(stream);
        EXPECT_EQ(BytesOf(*stream), "held open elsewhere");
    }
    CloseHandle(writer);
    EXPECT_TRUE(DeleteFileA(held.c_str()));

    // An empty file has no view to map: an empty stream.
    const std::string empty = TempFile("quillon-empty.dxf", "");
    EXPECT_EQ(services.systemServices()->createFile(ToKitString(empty.c_str()))->length(), 0u);
    EXPECT_TRUE(DeleteFileA(empty.c_str()));

    // A missing file is the kit's error.
    try
    {
        services.systemServices()->createFile(ToKitString((empty + ".missing").c_str()));
        ADD_FAILURE() << "a missing file opened";
    }
    catch (const OdError& e)
    {
        EXPECT_EQ(e.code(), eFileNotFound);
    }
}

TEST(MappedFileServices, ADrawingReadThroughTheServicesIsWholeAndItsFileFreeAfterwards)
{
    COpenDwg services;
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/samples/plan.dxf";
    OdDbDatabasePtr mapped = services.readFile(ToKitString(path.c_str()));
    ASSERT_TRUE(mapped);
    OdDbHostAppServices plain;
    OdDbDatabasePtr copied = plain.readFile(ToKitString(path.c_str()));
    ASSERT_TRUE(copied);
    auto count = [](const OdDbDatabasePtr& db) {
        return db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities().size();
    };
    EXPECT_GT(count(mapped), 0u);
    EXPECT_EQ(count(mapped), count(copied));
    EXPECT_TRUE(WriterAdmitted(path));
}

} // namespace
