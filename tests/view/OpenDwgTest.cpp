// The host services: support-file search, the progress meter and the password prompt.
#include <gtest/gtest.h>

#include "support/ModalScript.h"

#include <windows.h>

#include "framework/Framework.h"
#include "ui/PasswordDlg.h"
#include "view/KVOpenDwg.h"
#include "view/KitStrings.h"
#include "view/OpenDwg.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Hint = OdDbHostAppServices::FindFileHint;

// Deletes a folder with all it holds, children first, because RemoveDirectoryA takes only an empty
// folder. The name comes without a trailing backslash, since one is added before each child. A
// folder that cannot be listed just goes to the final removal, and failures are not reported.
void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::string name = fd.cFileName;
            // Without this the recursion would enter the same folder again and then climb into its
            // parent.
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                ::DeleteFileA(path.c_str());
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(folder.c_str());
}

// Makes a one-byte file, replacing one of the same name. False means that the file could not be
// created, for instance because its folder is missing or not writable.
bool Touch(const std::string& path)
{
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    ::WriteFile(h, "x", 1, &written, nullptr);
    ::CloseHandle(h);
    return true;
}

// Temporary folders f1, f2, drw, other, acad1 and acad2 under the user's temporary folder, with the font-path
// list emptied for the test and given back afterwards.
class FindFile : public ::testing::Test
{
protected:
    // Google Test calls this once before the test body, and the table tests call it again for each
    // case after a TearDown. It therefore has to work repeatedly on the same object.
    void SetUp() override
    {
        // The list is saved on the first run only; a second SetUp without a TearDown between would
        // otherwise save the list already emptied here.
        if (!m_bSaved)
            m_savedPaths.Copy(g_arrFontPaths);
        m_bSaved = true;
        g_arrFontPaths.RemoveAll();
        char temp[MAX_PATH] = {};
        ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
        static int s_nRun = 0;
        // The process id and the run counter give each case a folder name of its own, so files of
        // an earlier case or of a test program running beside this one cannot be found by mistake.
        m_root = std::string(temp) + "qfind" + std::to_string(::GetCurrentProcessId()) + "_" +
                 std::to_string(++s_nRun) + "\\";
        ASSERT_TRUE(::CreateDirectoryA(m_root.c_str(), nullptr));
        for (const char* sub : {"f1", "f2", "drw", "other", "acad1", "acad2"})
            ASSERT_TRUE(::CreateDirectoryA((m_root + sub).c_str(), nullptr)) << sub;
    }
    void TearDown() override
    {
        // When a derived SetUp skips before reaching this class, nothing was saved, and copying
        // m_savedPaths would wipe the program's real font paths.
        if (m_bSaved)
            g_arrFontPaths.Copy(m_savedPaths);
        // The test for an empty root matters: RemoveTree with an empty name would start listing at
        // "\*", the root of the current drive. The last character is cut because RemoveTree adds
        // its own backslash.
        if (!m_root.empty())
            RemoveTree(m_root.substr(0, m_root.size() - 1));
        m_root.clear();
    }

    // An empty name stays empty instead of becoming the root folder, so an expected result of ""
    // means that nothing was found.
    std::string At(const std::string& rel) const { return rel.empty() ? std::string() : m_root + rel; }
    void Create(const std::vector<std::string>& files)
    {
        for (const std::string& f : files)
            ASSERT_TRUE(Touch(At(f))) << f;
    }
    // Runs one search with no database given and turns the kit's string into a plain one, so
    // results compare directly with At().
    std::string Find(const std::string& name, Hint hint)
    {
        return FromKitString(m_services.findFile(ToKitString(name.c_str()), nullptr, hint)).GetString();
    }

    COpenDwg m_services;
    std::string m_root;
    CStringArray m_savedPaths;
    bool m_bSaved = false;
};

// One search: the files to create, the places to look in, the name asked for and the file
// expected. The marker "@" stands in for the root, whose name is known only when the case runs.
struct FindCase
{
    const char* what;
    std::vector<std::string> files;      // created under the root
    std::vector<std::string> fontPaths;  // "@x" is the root's folder x, anything else is taken as it is
    std::string drawingFolder;           // under the root, with its backslash
    std::string name;                    // "@x" is the root's x, anything else as it is
    Hint hint;
    std::string found;                   // under the root; empty when nothing is found
};

} // namespace

TEST_F(FindFile, FontPathsDrawingFolderAndExtensions)
{
    using H = OdDbHostAppServices;
    // Several cases create a decoy beside the right file. For "hatch.pat", f2 comes first in the
    // list and holds hatch.pat.shx, yet f1\hatch.pat is expected, which proves that .shx was not
    // added to .pat. For "simplex.fnt" the opposite holds, and simplex.fnt.shx is the file found.
    const FindCase cases[] = {
        {"font without extension in a font path", {"f1\\romans.shx"}, {"@f1"}, "", "romans", H::kFontFile,
         "f1\\romans.shx"},
        {"blank entries are skipped, a backslash is added", {"f2\\romans.shx"}, {"", "   ", "@f2"}, "", "romans",
         H::kFontFile, "f2\\romans.shx"},
        {"font paths in list order", {"f1\\romans.shx", "f2\\romans.shx"}, {"@f2\\", "@f1"}, "", "romans",
         H::kCompiledShapeFile, "f2\\romans.shx"},
        {"a font path beats the drawing's folder", {"f1\\romans.shx", "drw\\romans.shx"}, {"@f1"}, "drw\\",
         "romans", H::kFontFile, "f1\\romans.shx"},
        {"TrueType font only in the drawing's folder", {"drw\\arial.ttf", "f1\\arial.ttf.shx"}, {"@f1"}, "drw\\",
         "arial.ttf", H::kTrueTypeFontFile, "drw\\arial.ttf"},
        {"font only in the drawing's folder", {"drw\\romans.shx"}, {"@f1"}, "drw\\", "romans", H::kFontFile,
         "drw\\romans.shx"},
        {"pattern keeps its extension", {"f1\\hatch.pat", "f2\\hatch.pat.shx"}, {"@f2", "@f1"}, "", "hatch.pat",
         H::kPatternFile, "f1\\hatch.pat"},
        {"font map without extension is a .shx", {"f1\\map.shx"}, {"@f1"}, "", "map", H::kFontMapFile,
         "f1\\map.shx"},
        {"other extensions get .shx along the font paths", {"f1\\simplex.fnt.shx"}, {"@f1"}, "", "simplex.fnt",
         H::kFontFile, "f1\\simplex.fnt.shx"},
        {"a path's name part along the font paths", {"f1\\romans.shx"}, {"@f1"}, "", "C:\\nowhere\\romans.shx",
         H::kFontFile, "f1\\romans.shx"},
        {"nothing anywhere", {}, {"@f1"}, "drw\\", "romans", H::kFontFile, ""},
    };
    for (const FindCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Ends the folders made before the test body or by the previous case, then builds new
        // ones. The last set is removed by the TearDown that Google Test runs itself.
        TearDown();
        SetUp();
        Create(c.files);
        // "@f2\" becomes the root followed by "f2\", while "" and "   " go in unchanged to test
        // blank entries. The temporary string lives until the end of the statement, long enough
        // for Add to copy it.
        for (const std::string& p : c.fontPaths)
            g_arrFontPaths.Add(p.rfind("@", 0) == 0 ? At(p.substr(1)).c_str() : p.c_str());
        m_services.m_strDrawingFolder = c.drawingFolder.empty() ? "" : At(c.drawingFolder).c_str();
        const std::string name = c.name.rfind("@", 0) == 0 ? At(c.name.substr(1)) : c.name;
        EXPECT_EQ(Find(name, c.hint), At(c.found));
    }
}

TEST_F(FindFile, ReferencedDrawings)
{
    using H = OdDbHostAppServices;
    // The extension is the outer order and the folder the inner one: "base" is looked for as .dwg
    // in f1 and f2, then as .dwt in both, then as .dxf. So with f1\base.dxf and f2\base.dwt the
    // answer is f2\base.dwt, although f1 is listed first.
    const FindCase cases[] = {
        {"base.dxf after .dwg and .dwt", {"f2\\base.dxf"}, {"@f1", "@f2"}, "", "base", H::kXRefDrawing,
         "f2\\base.dxf"},
        {".dwt in any folder before .dxf in the first", {"f1\\base.dxf", "f2\\base.dwt"}, {"@f1", "@f2"}, "",
         "base", H::kXRefDrawing, "f2\\base.dwt"},
        {".dwg in any folder before .dwt in the first", {"f1\\base.dwt", "f2\\base.dwg"}, {"@f1", "@f2"}, "",
         "base", H::kXRefDrawing, "f2\\base.dwg"},
        {"a full path found by its name part before its own place", {"other\\plan.dwg", "f1\\plan.dwg"},
         {"@f1"}, "", "@other\\plan.dwg", H::kXRefDrawing, "f1\\plan.dwg"},
        {"whatever the hint and the extension's case", {"other\\plan.DXF", "f1\\plan.DXF"}, {"@f1"}, "",
         "@other\\plan.DXF", H::kDefault, "f1\\plan.DXF"},
        {"a full path not in the font paths is the kit's answer", {"other\\plan.dwg"}, {"@f1"}, "",
         "@other\\plan.dwg", H::kXRefDrawing, "other\\plan.dwg"},
        {"an extension-less reference is not a font", {"f1\\base.shx", "drw\\base.shx"}, {"@f1"}, "drw\\", "base",
         H::kXRefDrawing, ""},
    };
    for (const FindCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Create(c.files);
        // Every entry of this table begins with "@", so the first character is cut without a test.
        for (const std::string& p : c.fontPaths)
            g_arrFontPaths.Add(At(p.substr(1)).c_str());
        m_services.m_strDrawingFolder = c.drawingFolder.empty() ? "" : At(c.drawingFolder).c_str();
        const std::string name = c.name.rfind("@", 0) == 0 ? At(c.name.substr(1)) : c.name;
        EXPECT_EQ(Find(name, c.hint), At(c.found));
    }
}

TEST_F(FindFile, OnlySupportFileHintsSearchAfterTheKit)
{
    // The file lies in both places, so the expected f1 also shows that the font path is asked
    // before the drawing's folder.
    Create({"f1\\romans.shx", "drw\\romans.shx"});
    g_arrFontPaths.Add(At("f1").c_str());
    m_services.m_strDrawingFolder = At("drw\\").c_str();
    // Pairs each hint with whether the search goes on along the font paths once the kit itself has
    // found nothing.
    struct Case
    {
        Hint hint;
        bool searched;
    } cases[] = {
        {OdDbHostAppServices::kDefault, false},          {OdDbHostAppServices::kFontFile, true},
        {OdDbHostAppServices::kCompiledShapeFile, true}, {OdDbHostAppServices::kTrueTypeFontFile, true},
        {OdDbHostAppServices::kEmbeddedImageFile, false}, {OdDbHostAppServices::kXRefDrawing, false},
        {OdDbHostAppServices::kPatternFile, true},       {OdDbHostAppServices::kARXApplication, false},
        {OdDbHostAppServices::kFontMapFile, true},       {OdDbHostAppServices::kUnderlayFile, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find("romans", c.hint), c.searched ? At("f1\\romans.shx") : std::string()) << int(c.hint);
    // A name the kit finds itself is its answer under every hint.
    for (const Case& c : cases)
        EXPECT_EQ(Find(At("drw\\romans.shx"), c.hint), At("drw\\romans.shx")) << int(c.hint);
}

namespace {

// This key lies under HKEY_CURRENT_USER. The fixture deletes it with everything below it, so the
// tests may run only where it did not exist before.
const char kAcadKey[] = "SOFTWARE\\Autodesk\\AutoCAD";

// Writes one string value and creates any missing keys on the way to it. An empty name sets the
// key's default value. The return type has to be void because the fatal checks return from the
// function.
void SetString(HKEY hRoot, const std::string& key, const char* name, const std::string& value)
{
    HKEY h = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(hRoot, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS)
        << key;
    // The length counts the terminating zero, as the registry expects for a REG_SZ value.
    ASSERT_EQ(::RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD(value.size() + 1)),
              ERROR_SUCCESS);
    ::RegCloseKey(h);
}

bool KeyExists(const char* key)
{
    HKEY h = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(h);
    return true;
}

// An AutoCAD profile under the current user, written by the test and removed afterwards; the test is skipped on
// a machine that has one of its own.
class AcadSupportPath : public FindFile
{
protected:
    // The skip comes before anything is created or marked as owned. Google Test still calls
    // TearDown after a skipped SetUp, so the flags must then be false to keep an installed profile
    // from being deleted.
    void SetUp() override
    {
        if (KeyExists(kAcadKey))
            GTEST_SKIP() << "an AutoCAD profile is installed for this user";
        // This has to be asked before the first SetString, which creates the parent key as a side
        // effect.
        m_bCreatedAutodesk = !KeyExists("SOFTWARE\\Autodesk");
        m_bOwnsKeys = true;
        FindFile::SetUp();
    }
    void TearDown() override
    {
        if (m_bOwnsKeys)
        {
            ::RegDeleteTreeA(HKEY_CURRENT_USER, kAcadKey);
            ::RegDeleteKeyA(HKEY_CURRENT_USER, kAcadKey);
            // The parent key is removed only if the test brought it into being; other programs may
            // keep their settings under it.
            if (m_bCreatedAutodesk)
                ::RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Autodesk");
        }
        // Called after a skip too; the base class has its own guards for a SetUp that never ran.
        FindFile::TearDown();
    }

    // The current version, product and profile, each named by "CurVer" or the default value.
    void WriteProfile(const std::string& supportPath, bool withCurVer = true)
    {
        // The lookup follows these names step by step: CurVer gives R99.0, its CurVer gives
        // ACAD-9001:409, the default value of Profiles gives <<Test Profile>>, and the ACAD value
        // under General holds the folders, separated by semicolons.
        const std::string version = std::string(kAcadKey) + "\\R99.0";
        const std::string product = version + "\\ACAD-9001:409";
        // Left out, the reader falls back to the first subkey, which is R99.0 as well, so the rest
        // of the chain still works.
        if (withCurVer)
            SetString(HKEY_CURRENT_USER, kAcadKey, "CurVer", "R99.0");
        SetString(HKEY_CURRENT_USER, version, "CurVer", "ACAD-9001:409");
        SetString(HKEY_CURRENT_USER, product + "\\Profiles", "", "<<Test Profile>>");
        SetString(HKEY_CURRENT_USER, product + "\\Profiles\\<<Test Profile>>\\General", "ACAD", supportPath);
    }

    bool m_bOwnsKeys = false;
    bool m_bCreatedAutodesk = false;
};

} // namespace

TEST_F(AcadSupportPath, FoldersAreTriedInOrderAfterTheDrawingFolder)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        std::string supportPath;  // "@x" entries are the root's folder x
        bool withCurVer;
        std::string found;
    } cases[] = {
        {"a single folder", {"acad1\\romans.shx"}, "@acad1", true, "acad1\\romans.shx"},
        {"the second of two", {"acad2\\romans.shx"}, "@acad1;@acad2", true, "acad2\\romans.shx"},
        {"the first of two", {"acad1\\romans.shx", "acad2\\romans.shx"}, "@acad1\\;@acad2;", true,
         "acad1\\romans.shx"},
        {"empty entries skipped", {"acad2\\romans.shx"}, ";  ;@acad2", true, "acad2\\romans.shx"},
        {"the drawing's folder first", {"drw\\romans.shx", "acad1\\romans.shx"}, "@acad1", true,
         "drw\\romans.shx"},
        {"no current version: the first version key", {"acad1\\romans.shx"}, "@acad1", false,
         "acad1\\romans.shx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The base class versions are named so that only the folders and font paths are renewed.
        // The registry tree is deleted separately, or a CurVer left by an earlier case would spoil
        // the one that needs it missing.
        FindFile::TearDown();
        FindFile::SetUp();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kAcadKey);
        std::string path = c.supportPath;
        // Each "@" becomes the root with its backslash, so "@acad1;@acad2" turns into two full
        // folder names with the semicolon kept between them.
        for (size_t at = path.find('@'); at != std::string::npos; at = path.find('@', at))
            path.replace(at, 1, m_root);
        WriteProfile(path, c.withCurVer);
        Create(c.files);
        // No case puts a file into f1, so the search always runs past the font paths to the
        // drawing's folder and the support path.
        g_arrFontPaths.Add(At("f1").c_str());
        m_services.m_strDrawingFolder = At("drw\\").c_str();
        // The path comes back exactly as stored, with its blanks, empty entries and trailing
        // semicolon; skipping those is left to the search.
        EXPECT_STREQ(GetAcadSupportPath().GetString(), path.c_str());
        EXPECT_EQ(Find("romans", OdDbHostAppServices::kFontFile), At(c.found));
        // Hints that stop after the kit's own search do not reach the support path.
        EXPECT_EQ(Find("romans", OdDbHostAppServices::kDefault), std::string());
    }
}

TEST_F(AcadSupportPath, ABrokenChainGivesNoPath)
{
    Create({"acad1\\romans.shx"});
    WriteProfile(At("acad1"));
    // Proves that the chain is whole before it is broken, so the empty result further down can
    // only come from the deletion.
    ASSERT_FALSE(GetAcadSupportPath().IsEmpty());
    // Without the General key of the profile the last read fails.
    ::RegDeleteTreeA(HKEY_CURRENT_USER,
                     (std::string(kAcadKey) + "\\R99.0\\ACAD-9001:409\\Profiles\\<<Test Profile>>").c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER,
                    (std::string(kAcadKey) + "\\R99.0\\ACAD-9001:409\\Profiles\\<<Test Profile>>").c_str());
    EXPECT_TRUE(GetAcadSupportPath().IsEmpty());
    // The file still lies in acad1, but with no support path nothing leads the search there.
    EXPECT_EQ(Find("romans", OdDbHostAppServices::kFontFile), std::string());
}

TEST_F(AcadSupportPath, ReadRegistryStringFallsBackToTheFirstSubkeyAndCuts)
{
    const std::string key = std::string(kAcadKey) + "\\R99.0";
    SetString(HKEY_CURRENT_USER, key, "CurVer", "ACAD-9001:409");
    // Writing the value also creates the key "first", the only subkey and so the one to fall back
    // to.
    SetString(HKEY_CURRENT_USER, key + "\\first", "x", "1");
    CString out = "unchanged";
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), "CurVer", out, 31));
    EXPECT_STREQ(out.GetString(), "ACAD-9001:409");
    // The last argument limits the number of characters kept: 4 of "ACAD-9001:409" leave "ACAD",
    // and the call still succeeds.
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), "CurVer", out, 4));
    EXPECT_STREQ(out.GetString(), "ACAD");
    // The value does not exist, so the name of the first subkey is given instead of any value's
    // content.
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), "missing", out, 31));
    EXPECT_STREQ(out.GetString(), "first");
    // A value too long for the buffer cannot be read: the subkey stands in.
    SetString(HKEY_CURRENT_USER, key, "long", std::string(600, 'L'));
    // The limit of 1023 would let all 600 characters pass, so the fallback comes from the failed
    // read and not from the cut.
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), "long", out, 1023));
    EXPECT_STREQ(out.GetString(), "first");

    out = "unchanged";
    // "first" has a value x but no subkeys, so a missing value leaves nothing to fall back to. The
    // next call fails because its key does not exist at all.
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, (key + "\\first").c_str(), "missing", out, 31));
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, (key + "\\none").c_str(), "x", out, 31));
    // A failed read leaves the caller's string as it was, so a default set beforehand survives.
    EXPECT_STREQ(out.GetString(), "unchanged");
}

TEST_F(FindFile, SystemShxFontFolderIsTheLastPlace)
{
    char systemDir[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryA(systemDir, MAX_PATH), 0u);
    const std::string folder = std::string(systemDir) + "\\shxfont";
    // True only when the folder was made here; one that was there already must stay after the
    // test.
    const bool created = ::CreateDirectoryA(folder.c_str(), nullptr) != FALSE;
    // The process id makes the name unlikely to match a real font, which would be found instead or
    // overwritten.
    const std::string base = "qtest" + std::to_string(::GetCurrentProcessId());
    const std::string file = folder + "\\" + base + ".shx";
    // Writing below the system folder usually needs raised rights, so a refusal skips the test
    // after undoing the folder.
    if (!Touch(file))
    {
        if (created)
            ::RemoveDirectoryA(folder.c_str());
        GTEST_SKIP() << "cannot write to " << folder;
    }
    g_arrFontPaths.Add(At("f1").c_str());
    EXPECT_EQ(Find(base, OdDbHostAppServices::kCompiledShapeFile), file);
    EXPECT_EQ(Find(base, OdDbHostAppServices::kEmbeddedImageFile), std::string());
    // The same name now exists in a font path as well and is preferred, which shows that the
    // system folder is asked later.
    Create({"f1\\" + base + ".shx"});
    EXPECT_EQ(Find(base, OdDbHostAppServices::kCompiledShapeFile), At("f1\\" + base + ".shx"));
    ::DeleteFileA(file.c_str());
    if (created)
        ::RemoveDirectoryA(folder.c_str());
}

TEST(ProgressMeter, IsTheServicesOwnAndKeepsItsLimit)
{
    CKVOpenDwg host;
    OdDbHostAppProgressMeter* meter = host.m_services.newProgressMeter();
    ASSERT_NE(meter, nullptr);
    // A second request gives the same object, so a caller must not delete the meter it receives.
    EXPECT_EQ(host.m_services.newProgressMeter(), meter);
    auto* silent = dynamic_cast<CSilentProgressMeter*>(meter);
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->GetLimit(), 100);
    // Each pair is the limit set and the limit read back. Only 0 is changed, to 1; the negative
    // value is kept as it is.
    const int limits[][2] = {{0, 1}, {1, 1}, {250, 250}, {-3, -3}};
    for (const auto& l : limits)
    {
        meter->setLimit(l[0]);
        meter->start(OdString(L"Loading"));
        meter->meterProgress();
        meter->stop();
        // Read after stop(), so this also shows that a finished run does not reset the limit.
        EXPECT_EQ(silent->GetLimit(), l[1]) << l[0];
    }
}

using DialogScript = testsupport::ModalScript;

TEST(GetPassword, ShowsTheDrawingAndAnswersByHowTheDialogEnds)
{
    if (!::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_PASSWORD_DIALOG), MAKEINTRESOURCEA(5)))
        GTEST_SKIP() << "the dialog templates are not linked into this test program";
    // Returns a step that posts one WM_CHAR per character to the edit field. Only the pointer is
    // captured, so the text has to outlive the step, as string literals do.
    auto type = [](const char* text) {
        return [text](HWND h) {
            for (const char* p = text; *p; ++p)
                ::PostMessageA(::GetDlgItem(h, IDC_PASSWORD_EDIT), WM_CHAR, WPARAM(static_cast<unsigned char>(*p)),
                               1);
        };
    };
    // The click is posted, not sent, so it queues behind the typed characters and the step returns
    // before the dialog closes.
    auto click = [](int id) { return [id](HWND h) { ::PostMessageA(::GetDlgItem(h, id), BM_CLICK, 0, 0); }; };
    struct Case
    {
        const char* what;
        std::vector<DialogScript::Step> steps;
        bool answer;
        std::wstring password;
    };
    // The password starts as "before" in every case. OK replaces it even with an empty text, while
    // Cancel leaves it alone although something was typed.
    const Case cases[] = {
        {"OK", {type("open sesame"), click(IDOK)}, true, L"open sesame"},
        {"OK with nothing typed", {click(IDOK)}, true, L""},
        {"Cancel", {type("typed"), click(IDCANCEL)}, false, L"before"},
    };
    COpenDwg services;
    const OdString drawing(L"C:\\Drawings\\Project 7\\level 2 - secured.dwg");
    for (const Case& c : cases)
    {
        std::string shown;
        std::vector<DialogScript::Step> steps = c.steps;
        // This step goes in front of the case's own, because the drawing's name can be read only
        // while the dialog is still open. It writes to a local that outlives the script.
        steps.insert(steps.begin(), [&shown](HWND h) {
            char buf[512] = {};
            ::GetDlgItemTextA(h, IDC_PASSWORD_DWGNAME, buf, int(sizeof buf));
            shown = buf;
        });
        OdString password(L"before");
        bool answer = false;
        {
            // The script has to exist before the call: getPassword does not return until the
            // dialog ends, and the steps are what end it.
            DialogScript script(steps);
            answer = services.getPassword(drawing, false, password);
            // Tells a real answer from a dialog that was closed early or by the script's time
            // limit.
            EXPECT_TRUE(script.AllStepsRan()) << c.what;
            EXPECT_FALSE(script.TimedOut()) << c.what;
        }
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(password.str(), c.password) << c.what;
        EXPECT_EQ(shown, "C:\\Drawings\\Project 7\\level 2 - secured.dwg") << c.what;
    }
}
