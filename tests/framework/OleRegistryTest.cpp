// Registration helpers (written to the test prefix's HKEY_CLASSES_ROOT and removed again)
// and type information from a registered type library.
#include "OleTestControl.h"

#include <string>

namespace {

// {6E2B7C10-5A41-4C8B-9C7D-1F0A2B3C4DA0}
const CLSID kTestClsid = {0x6e2b7c10, 0x5a41, 0x4c8b, {0x9c, 0x7d, 0x1f, 0x0a, 0x2b, 0x3c, 0x4d, 0xa0}};
// Together with kTestClsid this names a class that exists just for these tests. They write it to
// the registry, so each test must end with the keys removed, or a later absence check would fail.
const char* const kTestProgID = "QuillonTest.Registered.1";

// Any failure to open the key counts as absent, including a lack of read access.
bool KeyExists(const std::string& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// The string value (default when name is null); "<missing>" when absent.
std::string Value(const std::string& key, const char* name = nullptr)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
    char buffer[1024] = {0};
    // One byte less than the buffer is offered, so the last byte stays zero and the text is
    // terminated even if the stored value is not. A value that doesn't fit makes the query fail
    // and is reported as "<missing>".
    DWORD cb = sizeof(buffer) - 1;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buffer) : "<missing>";
}

std::string ModulePath()
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string Guid(REFGUID g)
{
    // Room for the 38 characters of a GUID in braces and the final zero.
    char text[39];
    AfxGuidToString(g, text);
    return text;
}

TEST(OleRegistryTest, ControlClassIsWrittenAndRemoved)
{
    ASSERT_TRUE(AfxOleRegisterControlClassEx(GetModuleHandle(nullptr), kTestClsid, kTestProgID, "Test Control", 1,
                                             afxRegApartmentThreading, 0x20191, LIBID_TestCtlLib, 1, 0));
    const std::string key = "CLSID\\" + Guid(kTestClsid);
    struct Case {
        std::string subkey;
        const char* name;
        std::string expected;
    };
    // MiscStatus itself holds "0", while its subkey 1 holds the flags passed above, written as
    // decimal text: 0x20191 is 131072 + 401 = 131473. The 1 after the module path is the bitmap id
    // from the call, and "1.0" joins the two version numbers.
    const Case cases[] = {
        {key, nullptr, "Test Control"},
        {key + "\\InprocServer32", nullptr, ModulePath()},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\ProgID", nullptr, kTestProgID},
        {key + "\\MiscStatus", nullptr, "0"},
        {key + "\\MiscStatus\\1", nullptr, "131473"},
        {key + "\\ToolboxBitmap32", nullptr, ModulePath() + ", 1"},
        {key + "\\TypeLib", nullptr, Guid(LIBID_TestCtlLib)},
        {key + "\\Version", nullptr, "1.0"},
        {kTestProgID, nullptr, "Test Control"},
        {std::string(kTestProgID) + "\\CLSID", nullptr, Guid(kTestClsid)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Value(c.subkey, c.name)) << c.subkey;
    // Control is a marker key that carries no value to compare, so its existence is checked.
    // Insertable must be absent, or the class would be offered in the insert dialogs of document
    // containers.
    EXPECT_TRUE(KeyExists(key + "\\Control"));
    EXPECT_FALSE(KeyExists(key + "\\Insertable"));

    ASSERT_TRUE(AfxOleUnregisterClass(kTestClsid, kTestProgID));
    EXPECT_FALSE(KeyExists(key));
    EXPECT_FALSE(KeyExists(kTestProgID));
    // Removing what is not there succeeds.
    EXPECT_TRUE(AfxOleUnregisterClass(kTestClsid, kTestProgID));
}

TEST(OleRegistryTest, MissingTypeNameStringWritesNothing)
{
    // No string resource has the id 54321, so the type name can't be loaded. The failure must come
    // before the first key is written, since a half-registered class would be left behind.
    EXPECT_FALSE(AfxOleRegisterControlClass(GetModuleHandle(nullptr), kTestClsid, kTestProgID, 54321, 1,
                                            afxRegApartmentThreading, 0, LIBID_TestCtlLib, 1, 0));
    EXPECT_FALSE(KeyExists("CLSID\\" + Guid(kTestClsid)));
    EXPECT_FALSE(AfxOleRegisterPropertyPageClass(GetModuleHandle(nullptr), kTestClsid, 54321));
    EXPECT_FALSE(KeyExists("CLSID\\" + Guid(kTestClsid)));
}

TEST(OleRegistryTest, EveryFactoryRegistersAndUnregisters)
{
    // One call walks over the factories of both the control and the page. TRUE registers and FALSE
    // removes, and the second half checks that the class keys and the ProgID are gone.
    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));
    const std::string control = "CLSID\\" + Guid(CTestCtrl::guid);
    const std::string page = "CLSID\\" + Guid(CTestPage::guid);
    EXPECT_EQ("Test Control", Value(control));
    EXPECT_EQ("Test Page", Value(page));
    EXPECT_EQ("Apartment", Value(page + "\\InprocServer32", "ThreadingModel"));
    EXPECT_FALSE(KeyExists(page + "\\Control"));
    EXPECT_EQ(Guid(CTestCtrl::guid), Value("QuillonTest.TestCtrl.1\\CLSID"));

    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
    EXPECT_FALSE(KeyExists(control));
    EXPECT_FALSE(KeyExists(page));
    EXPECT_FALSE(KeyExists("QuillonTest.TestCtrl.1"));
}

// Builds a type library with the test control's dispinterface and coclass.
bool WriteTestTypeLib(const std::wstring& path)
{
    ComRef<ICreateTypeLib2> lib;
    // False means that the library could not be built, and the caller then skips its test. Results
    // of the setters are not checked; creating the types, linking them and saving are.
    if (FAILED(CreateTypeLib2(SYS_WIN32, path.c_str(), lib.out()))) return false;
    lib->SetGuid(LIBID_TestCtlLib);
    lib->SetVersion(1, 0);
    // The interface takes a non-const string pointer, so the cast is needed to pass a literal.
    lib->SetName(const_cast<LPOLESTR>(L"TestCtlLib"));
    lib->SetLcid(LOCALE_NEUTRAL);

    ComRef<ICreateTypeInfo> disp;
    if (FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"_DTestCtl"), TKIND_DISPATCH, disp.out()))) return false;
    disp->SetGuid(IID_DTestCtl);
    ComRef<ICreateTypeInfo> events;
    if (FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"_DTestCtlEvents"), TKIND_DISPATCH, events.out())))
        return false;
    events->SetGuid(IID_DTestCtlEvents);
    ComRef<ICreateTypeInfo> coclass;
    if (FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"TestCtl"), TKIND_COCLASS, coclass.out()))) return false;
    coclass->SetGuid(CTestCtrl::guid);

    ComRef<ITypeInfo> dispInfo;
    ComRef<ITypeInfo> eventsInfo;
    if (FAILED(disp.As(IID_ITypeInfo, dispInfo)) || FAILED(events.As(IID_ITypeInfo, eventsInfo))) return false;
    HREFTYPE hDisp = 0;
    HREFTYPE hEvents = 0;
    // A coclass can't name another type directly. AddRefTypeInfo gives a handle that is valid
    // inside this type description, and AddImplType uses that handle.
    if (FAILED(coclass->AddRefTypeInfo(dispInfo.get(), &hDisp)) ||
        FAILED(coclass->AddRefTypeInfo(eventsInfo.get(), &hEvents)))
        return false;
    coclass->AddImplType(0, hDisp);
    // Index 0 is the default interface that callers use, and index 1 the default source, the
    // events that the control fires. IMPLTYPEFLAG_FSOURCE is what tells the two apart.
    coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
    coclass->AddImplType(1, hEvents);
    coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    return SUCCEEDED(lib->SaveAllChanges());
}

TEST(OleRegistryTest, RegisteredTypeLibraryAnswersTypeInformation)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    wchar_t dir[MAX_PATH] = {0};
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"quillon_ole_test.tlb";
    if (!WriteTestTypeLib(path)) {
        OleUninitialize();
        GTEST_SKIP() << "this system cannot write type libraries";
    }
    char ansiPath[MAX_PATH] = {0};
    // The registration helper takes a narrow path, while the library was created under a wide one.
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansiPath, MAX_PATH, nullptr, nullptr);

    const GUID otherLib = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The file is valid but holds a different library id, so registration must be refused. It runs
    // before the correct call, when nothing is registered yet.
    EXPECT_FALSE(AfxOleRegisterTypeLib(GetModuleHandle(nullptr), otherLib, ansiPath));
    ASSERT_TRUE(AfxOleRegisterTypeLib(GetModuleHandle(nullptr), LIBID_TestCtlLib, ansiPath));
    {
        // The inner block releases these references before the library is unregistered and OLE is
        // shut down; interface pointers must not be used after OleUninitialize.
        ComRef<ITypeLib> lib;
        EXPECT_EQ(S_OK, LoadRegTypeLib(LIBID_TestCtlLib, 1, 0, 0, lib.out()));

        ComRef<IClassFactory> factory;
        ASSERT_EQ(S_OK, COleObjectFactory::GetClassObject(CTestCtrl::guid, IID_IClassFactory, factory.outv()));
        ComRef<IDispatch> disp;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, disp.outv()));
        ComRef<ITypeInfo> info;
        ASSERT_EQ(S_OK, disp->GetTypeInfo(0, 0, info.out()));
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
        EXPECT_TRUE(IsEqualGUID(attr->guid, IID_DTestCtl));
        // A TYPEATTR belongs to the type info that returned it and must go back to that same
        // object. attr is reused for the coclass only after this.
        info->ReleaseTypeAttr(attr);
        // There is one type info, at index 0, so index 1 is out of range.
        EXPECT_EQ(DISP_E_BADINDEX, disp->GetTypeInfo(1, 0, info.out()));

        ComRef<IProvideClassInfo> classInfo;
        ASSERT_EQ(S_OK, disp.As(IID_IProvideClassInfo, classInfo));
        ComRef<ITypeInfo> coclass;
        ASSERT_EQ(S_OK, classInfo->GetClassInfo(coclass.out()));
        ASSERT_EQ(S_OK, coclass->GetTypeAttr(&attr));
        EXPECT_EQ(TKIND_COCLASS, attr->typekind);
        EXPECT_TRUE(IsEqualGUID(attr->guid, CTestCtrl::guid));
        coclass->ReleaseTypeAttr(attr);
    }
    EXPECT_TRUE(AfxOleUnregisterTypeLib(LIBID_TestCtlLib, 1, 0));
    ComRef<ITypeLib> gone;
    EXPECT_TRUE(FAILED(LoadRegTypeLib(LIBID_TestCtlLib, 1, 0, 0, gone.out())));
    // Deleted after unregistering, so that the registry doesn't point to a missing file in
    // between.
    DeleteFileW(path.c_str());
    OleUninitialize();
}

TEST(OleRegistryTest, UnregisteredTypeLibraryGivesNoTypeInfo)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        ComRef<IClassFactory> factory;
        ASSERT_EQ(S_OK, COleObjectFactory::GetClassObject(CTestCtrl::guid, IID_IClassFactory, factory.outv()));
        ComRef<IDispatch> disp;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, disp.outv()));
        ComRef<ITypeInfo> info;
        // Depends on the library not being registered, so the test above must have removed its
        // entry. The control can still be created; asking for type information fails and leaves
        // the pointer empty.
        EXPECT_TRUE(FAILED(disp->GetTypeInfo(0, 0, info.out())));
        EXPECT_FALSE(info);
    }
    OleUninitialize();
}

} // namespace
