// The control's automation interface as a late-bound client sees it: names, ids, values and the modified flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"

#include <psapi.h>
#include "TestFiles.h"
#include "view/KVOpenDwg.h"

namespace {

class Automation : public ::testing::Test
{
protected:
    // The kit and its display module run from the module's start, as when a container loads it.
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }
    void SetUp() override
    {
        OleInitialize(nullptr);
        m_pCtrl = static_cast<CQuillonCtrl*>(RUNTIME_CLASS(CQuillonCtrl)->CreateObject());
        ASSERT_NE(m_pCtrl, nullptr);
        IUnknown* pUnk = m_pCtrl->GetControllingUnknown();
        ASSERT_EQ(pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDisp)), S_OK);
        m_pCtrl->SetModifiedFlag(FALSE);
    }
    void TearDown() override
    {
        if (m_pDisp)
            m_pDisp->Release();
        OleUninitialize();
    }

    DISPID Id(const wchar_t* name)
    {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        // If the name is not found, the check fails and the id stays DISPID_UNKNOWN, so the Invoke
        // that follows does not hit some other member.
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(m_pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "name";
        return id;
    }
    HRESULT Put(const wchar_t* name, VARIANT value)
    {
        // COM passes the new value of a property as a named argument with this special id, hence
        // one argument and one name in params.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&value, &named, 1, 1};
        return m_pDisp->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                               nullptr, nullptr);
    }
    VARIANT Get(const wchar_t* name)
    {
        // The caller owns the result and would have to clear it if it held a string; the numbers
        // and flags read here need no clearing.
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS params = {nullptr, nullptr, 0, 0};
        EXPECT_EQ(m_pDisp->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params, &result,
                                  nullptr, nullptr),
                  S_OK);
        return result;
    }
    // Arguments in call order; COM wants them reversed.
    HRESULT Call(const wchar_t* name, std::vector<VARIANT> args, VARIANT* pResult = nullptr)
    {
        // SetPenWidth(7, 0.7) goes out as {0.7, 7}. The variants are copied bitwise, so strings
        // and arrays in them still belong to the test, which clears them after the call.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()),
                             0};
        return m_pDisp->Invoke(Id(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, pResult, nullptr,
                               nullptr);
    }

    // The method with the two strings passed by reference, as a script passes its variables; its result.
    short GetCurBlockDataValuebyIndex(short nIndex, BSTR& tag, BSTR& value)
    {
        VARIANT args[3];
        args[0].vt = VT_BYREF | VT_BSTR;
        args[0].pbstrVal = &value;
        args[1].vt = VT_BYREF | VT_BSTR;
        args[1].pbstrVal = &tag;
        args[2] = I2(nIndex);
        DISPPARAMS params = {args, nullptr, 3, 0};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(m_pDisp->Invoke(Id(L"GetCurBlockDataValuebyIndex"), IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_METHOD, &params, &result, nullptr, nullptr),
                  S_OK);
        return result.iVal;
    }

    static VARIANT I2(short v)
    {
        VARIANT x;
        x.vt = VT_I2;
        x.iVal = v;
        return x;
    }
    static VARIANT R8(double v)
    {
        VARIANT x;
        x.vt = VT_R8;
        x.dblVal = v;
        return x;
    }
    static VARIANT Bool(bool v)
    {
        VARIANT x;
        x.vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored here directly.
        x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return x;
    }
    static VARIANT I4(long v)
    {
        VARIANT x;
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    }

    // ReadFileBuffer through dispatch, the address passed as a byte by reference.
    short ReadFileBuffer(unsigned char* p, long n)
    {
        VARIANT buffer;
        buffer.vt = VT_BYREF | VT_UI1;
        buffer.pbVal = p;
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Call(L"ReadFileBuffer", {buffer, I4(n)}, &result), S_OK);
        return result.iVal;
    }

    CQuillonCtrl* m_pCtrl = nullptr;
    IDispatch* m_pDisp = nullptr;
};

} // namespace

TEST_F(Automation, DispatchIdsAreFixed)
{
    struct Case
    {
        const wchar_t* name;
        // Clients that bound early or saved the numbers rely on these ids. The last two rows
        // repeat the lookup in other letter case, and -552 is the standard id of AboutBox.
        DISPID id;
    } cases[] = {
        {L"DrawingFile", 1},   {L"ShowLayoutBar", 5},  {L"SelectEntCount", 25}, {L"SetDwgFile", 26},
        {L"GetLastError", 37}, {L"AddFontPath", 54},   {L"CurBlkTagByIndex", 67}, {L"CurBlkValueByIndex", 68},
        {L"AboutBox", -552},   {L"SetViewArea", 69},   {L"ReadFileBuffer", 71}, {L"InputArray", 72},
        {L"InputArray2", 73},  {L"drawingfile", 1},    {L"ZOOMALL", 27},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Id(c.name), c.id) << static_cast<int>(c.id);
}

TEST_F(Automation, SettersMarkTheControlModifiedAndMethodsDoNot)
{
    EXPECT_EQ(Put(L"bRealTimePan", Bool(true)), S_OK);
    EXPECT_TRUE(m_pCtrl->IsModified());

    // The flag stays set once raised, so it is cleared before each step that checks it.
    m_pCtrl->SetModifiedFlag(FALSE);
    VARIANT file;
    file.vt = VT_BSTR;
    file.bstrVal = SysAllocString(L"C:\\none.dwg");
    // The method stores the same file name as the property put below, but leaves the flag alone.
    // The one string serves both calls and is cleared after the second.
    EXPECT_EQ(Call(L"SetDwgFile", {file}), S_OK);
    EXPECT_FALSE(m_pCtrl->IsModified());
    EXPECT_STREQ(static_cast<const char*>(m_pCtrl->m_strDrawingFile), "C:\\none.dwg");

    EXPECT_EQ(Put(L"DrawingFile", file), S_OK);
    EXPECT_TRUE(m_pCtrl->IsModified());
    VariantClear(&file);

    m_pCtrl->SetModifiedFlag(FALSE);
    // Layer is called as a method too, yet it does raise the flag, unlike SetDwgFile.
    EXPECT_EQ(Call(L"Layer", {}), S_OK);
    EXPECT_TRUE(m_pCtrl->IsModified());
}

TEST_F(Automation, PrintScaleTypeTakesZeroToTwoOnly)
{
    EXPECT_EQ(Put(L"PrintScaleType", I2(0)), S_OK);
    EXPECT_EQ(Get(L"PrintScaleType").iVal, 0);
    EXPECT_EQ(Put(L"PrintScaleType", I2(1)), S_OK);
    EXPECT_EQ(Get(L"PrintScaleType").iVal, 1);
    EXPECT_EQ(Put(L"PrintScaleType", I2(2)), S_OK);
    EXPECT_EQ(Get(L"PrintScaleType").iVal, 2);
    m_pCtrl->SetModifiedFlag(FALSE);
    // 7 is out of range: the put still answers S_OK and raises the flag, but the value stays at
    // the 2 set before.
    EXPECT_EQ(Put(L"PrintScaleType", I2(7)), S_OK);
    EXPECT_EQ(Get(L"PrintScaleType").iVal, 2);
    EXPECT_TRUE(m_pCtrl->IsModified());
}

TEST_F(Automation, ValuesReadBackAsTheInterfaceDefinesThem)
{
    // A non-zero number becomes true: 5 is kept as 1 in the drawing control and read back as
    // VARIANT_TRUE, which is -1.
    VARIANT five = I4(5);
    EXPECT_EQ(Put(L"bRealTimePan", five), S_OK);
    VARIANT pan = Get(L"bRealTimePan");
    EXPECT_EQ(pan.vt, VT_BOOL);
    EXPECT_EQ(pan.boolVal, VARIANT_TRUE);
    EXPECT_EQ(m_pCtrl->m_dwgCtrl.m_bRealTimePan, 1);

    // Here the number comes back exactly as given; -1 is not turned into 1.
    EXPECT_EQ(Put(L"PrintLandscape", I2(-1)), S_OK);
    EXPECT_EQ(Get(L"PrintLandscape").iVal, -1);

    EXPECT_EQ(Put(L"PrintScale", R8(0.5)), S_OK);
    EXPECT_DOUBLE_EQ(Get(L"PrintScale").dblVal, 0.5);

    // A script passing a string where a number is wanted is converted.
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"3");
    EXPECT_EQ(Put(L"PrintType", text), S_OK);
    VariantClear(&text);
    EXPECT_EQ(Get(L"PrintType").iVal, 3);
}

TEST_F(Automation, PenWidthsChangeOnlyForValidColourIndices)
{
    EXPECT_EQ(Call(L"SetAllPenWidth", {R8(0.25)}), S_OK);
    // The widths are one global table of 256 entries, so the loop can check each entry directly.
    for (int i = 0; i < 256; ++i)
        ASSERT_DOUBLE_EQ(g_dPenWidths[i], 0.25) << i;
    // Index 300 lies outside 0 to 255. The call succeeds and changes nothing, which the loop below
    // confirms together with the one real change at 7.
    EXPECT_EQ(Call(L"SetPenWidth", {I2(300), R8(1.0)}), S_OK);
    EXPECT_EQ(Call(L"SetPenWidth", {I2(7), R8(0.7)}), S_OK);
    for (int i = 0; i < 256; ++i)
        ASSERT_DOUBLE_EQ(g_dPenWidths[i], i == 7 ? 0.7 : 0.25) << i;
    // The table outlives this control, so the test leaves it with one uniform width and not with
    // the odd entry at 7.
    EXPECT_EQ(Call(L"SetAllPenWidth", {R8(0.4)}), S_OK);
}

TEST_F(Automation, MissingBlockAttributeLeavesTheOutParametersAlone)
{
    BSTR tag = SysAllocString(L"tag"), value = SysAllocString(L"value");
    EXPECT_EQ(GetCurBlockDataValuebyIndex(5, tag, value), -1);
    EXPECT_STREQ(tag, L"tag");
    EXPECT_STREQ(value, L"value");
    SysFreeString(tag);
    SysFreeString(value);
}

TEST_F(Automation, FoundBlockAttributeReplacesAndFreesTheCallersStrings)
{
    CString big('v', 4000);
    m_pCtrl->m_dwgCtrl.m_curBlockAtt.AddAttribute("TAG", big);
    BSTR tag = SysAllocString(L"old tag"), value = SysAllocString(std::wstring(4000, L'o').c_str());
    auto call = [&] { return GetCurBlockDataValuebyIndex(0, tag, value); };
    EXPECT_EQ(call(), 0);
    EXPECT_STREQ(tag, L"TAG");
    EXPECT_EQ(SysStringLen(value), 4000u);
    // Each call hands over two new strings for the two it frees: the process does not grow with the calls.
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    before.cb = after.cb = sizeof before;
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(call(), 0);
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    EXPECT_LT(after.PagefileUsage, before.PagefileUsage + 10u * 1024 * 1024) << "5000 calls would leak 40 MB";
    SysFreeString(tag);
    SysFreeString(value);
    m_pCtrl->m_dwgCtrl.m_curBlockAtt.Clear();
}

TEST_F(Automation, SetViewAreaAnswersZero)
{
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(L"SetViewArea", {R8(0), R8(0), R8(0), R8(1), R8(1), R8(0)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 0);
}

TEST_F(Automation, AddFontPathAppendsUnchanged)
{
    // The list is global and may already hold paths from elsewhere, so the test counts from its
    // present size.
    INT_PTR before = g_arrFontPaths.GetSize();
    VARIANT path;
    path.vt = VT_BSTR;
    path.bstrVal = SysAllocString(L" C:\\fonts ");
    EXPECT_EQ(Call(L"AddFontPath", {path}), S_OK);
    // The same path again gives a second entry: duplicates are not merged, and the blanks around
    // the path are kept.
    EXPECT_EQ(Call(L"AddFontPath", {path}), S_OK);
    VariantClear(&path);
    ASSERT_EQ(g_arrFontPaths.GetSize(), before + 2);
    EXPECT_STREQ(static_cast<const char*>(g_arrFontPaths[before]), " C:\\fonts ");
}

namespace {

// Copies the bytes into a new array. The caller owns the returned variant and must clear it once.
VARIANT ByteArrayVariant(const std::vector<BYTE>& bytes)
{
    VARIANT v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    BYTE* p = nullptr;
    SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&p));
    std::copy(bytes.begin(), bytes.end(), p);
    SafeArrayUnaccessData(v.parray);
    return v;
}

} // namespace

TEST_F(Automation, InputArray2OpensTheBytesOfADrawing)
{
    std::vector<BYTE> dxf = ReadWholeFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
    ASSERT_FALSE(dxf.empty());
    VARIANT data = ByteArrayVariant(dxf);
    VARIANT size;
    size.vt = VT_UI8;
    size.ullVal = dxf.size() + 1000; // more than was passed: only the array's bytes are read
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(L"InputArray2", {data, size}, &result), S_OK);
    EXPECT_EQ(result.iVal, 0);
    // An open database, not just the answer 0, shows that the bytes were read as a drawing.
    EXPECT_TRUE(m_pCtrl->m_dwgCtrl.m_pDb);
    VariantClear(&data);
}

TEST_F(Automation, MemoryOpenOfWhatIsNoDrawingAnswersMinusOneWithAReason)
{
    struct Case
    {
        const char* what;
        // A bitwise copy: the array case shares its array with the variant below, which is cleared
        // once after the loop.
        VARIANT data;
    };
    std::vector<BYTE> junk(300, 'x');
    VARIANT number = I4(7);
    VARIANT array = ByteArrayVariant(junk);
    Case cases[] = {{"no array", number}, {"bytes of no drawing", array}};
    for (Case& c : cases)
    {
        VARIANT size;
        size.vt = VT_UI8;
        // Equals the real length of the junk, so the failure comes from the contents and not from
        // the size.
        size.ullVal = 300;
        VARIANT result;
        VariantInit(&result);
        // Failure is reported in the result, not in the HRESULT, so a script sees -1 and no
        // runtime error.
        ASSERT_EQ(Call(L"InputArray2", {c.data, size}, &result), S_OK) << c.what;
        EXPECT_EQ(result.iVal, -1) << c.what;
        // Receives the reason as a string that this test owns, which is why it is cleared in every
        // round.
        VARIANT error;
        VariantInit(&error);
        Call(L"GetLastError", {}, &error);
        EXPECT_GT(SysStringLen(error.bstrVal), 0u) << c.what;
        VariantClear(&error);
        EXPECT_FALSE(m_pCtrl->m_dwgCtrl.m_pDb) << c.what;
    }
    VariantClear(&array);
}

TEST_F(Automation, ReadFileBufferReadsOnlyReadableMemoryOfATrustedCaller)
{
    std::vector<BYTE> dxf = ReadWholeFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
    ASSERT_FALSE(dxf.empty());
    struct Case
    {
        const char* what;
        unsigned char* p;
        long n;
        short result;
    } cases[] = {
        {"a bogus address", reinterpret_cast<unsigned char*>(0x1234), 1000, -1},
        {"a huge size past the buffer", dxf.data(), 0x7FFFFFFF, -1},
        {"the drawing", dxf.data(), static_cast<long>(dxf.size()), 0},
    };
    for (const Case& c : cases)
    {
        m_pCtrl->m_dwgCtrl.m_strLastError.Empty();
        EXPECT_EQ(ReadFileBuffer(c.p, c.n), c.result) << c.what;
        EXPECT_EQ(m_pCtrl->m_dwgCtrl.m_strLastError.IsEmpty(), c.result == 0) << c.what;
    }
    EXPECT_TRUE(m_pCtrl->m_dwgCtrl.m_pDb);
}

TEST_F(Automation, AContainerMarkingCallersUntrustedMakesReadFileBufferRefuse)
{
    IObjectSafety* pSafety = nullptr;
    ASSERT_EQ(m_pCtrl->GetControllingUnknown()->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&pSafety)),
              S_OK);
    DWORD supported = 0, enabled = 0;
    ASSERT_EQ(pSafety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA));
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(pSafety->GetInterfaceSafetyOptions(IID_IOleObject, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(pSafety->SetInterfaceSafetyOptions(IID_IDispatch, 0x100, 0x100), E_FAIL);
    // As a browser does for a control in a page.
    ASSERT_EQ(pSafety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                 INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    ASSERT_EQ(pSafety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                                 INTERFACESAFE_FOR_UNTRUSTED_DATA),
              S_OK);
    ASSERT_EQ(pSafety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA));

    std::vector<BYTE> dxf = ReadWholeFile(QUILLON_SOURCE_DIR "/samples/plan.dxf");
    ASSERT_FALSE(dxf.empty());
    EXPECT_EQ(ReadFileBuffer(dxf.data(), static_cast<long>(dxf.size())), -1);
    EXPECT_NE(m_pCtrl->m_dwgCtrl.m_strLastError.Find("web page"), -1) << m_pCtrl->m_dwgCtrl.m_strLastError;
    EXPECT_FALSE(m_pCtrl->m_dwgCtrl.m_pDb);
    // The other memory opens take the bytes the script really passed.
    VARIANT data = ByteArrayVariant(dxf);
    VARIANT size;
    size.vt = VT_UI8;
    size.ullVal = dxf.size();
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(L"InputArray2", {data, size}, &result), S_OK);
    EXPECT_EQ(result.iVal, 0);
    VariantClear(&data);

    // Trusted again: the buffer opens.
    ASSERT_EQ(pSafety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, 0), S_OK);
    EXPECT_EQ(ReadFileBuffer(dxf.data(), static_cast<long>(dxf.size())), 0);
    pSafety->Release();
}
