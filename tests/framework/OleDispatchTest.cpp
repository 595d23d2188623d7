// IDispatch driven by the dispatch map: names, coercion, properties, out parameters, errors.
#include "OleTestControl.h"

namespace {

using DispatchTest = OleControlTest;

TEST_F(DispatchTest, NamesMatchTheMapWithoutCase)
{
    struct Case {
        const wchar_t* name;
        DISPID id;
    };
    const Case cases[] = {{L"File", 1}, {L"file", 1}, {L"FILE", 1}, {L"expose", 7},    {L"OPEN", 26},
                          {L"tag", 67}, {L"AboutBox", DISPID_ABOUTBOX},   {L"takesized", 73}};
    for (const Case& c : cases) EXPECT_EQ(c.id, IdOf(c.name)) << c.name;

    LPOLESTR unknown[1] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, m_disp->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id));
    // The slot started at 0, so this shows that a failed lookup writes DISPID_UNKNOWN into it.
    EXPECT_EQ(DISPID_UNKNOWN, id);
    // Parameter names are not known: the member is found, the rest reported unknown.
    LPOLESTR withParam[2] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"a")};
    // One unknown name makes the whole call fail, yet the ids that were found are still filled in,
    // so the result and the array have to be read together.
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, m_disp->GetIDsOfNames(IID_NULL, withParam, 2, 0, ids));
    EXPECT_EQ(27, ids[0]);
    EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
}

TEST_F(DispatchTest, MapOnlyMemberIsCallableByName)
{
    Var r;
    Var data(L"payload");
    // The size is passed as a long and arrives in the wider m_ullSize, and the text reaches the
    // member as a VT_BSTR variant.
    ASSERT_EQ(S_OK, Call(IdOf(L"TakeSized"), DISPATCH_METHOD, {data, Var(long(1234))}, &r.v));
    EXPECT_EQ(1234u, m_ctl->m_ullSize);
    EXPECT_EQ(VT_BSTR, m_ctl->m_vtLastVariant);
    EXPECT_EQ(VT_I2, V_VT(&r.v));
}

TEST_F(DispatchTest, ArgumentsAreCoercedToTheParameterTypes)
{
    // refShort and refVariant hold only pointers to byrefShort and inner, so those two must stay
    // alive until the loop below has made its calls.
    short byrefShort = 20;
    Var refShort;
    V_VT(&refShort.v) = VT_BYREF | VT_I2;
    V_I2REF(&refShort.v) = &byrefShort;
    Var inner(L"7");
    Var refVariant;
    V_VT(&refVariant.v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&refVariant.v) = &inner.v;

    struct Case {
        const char* what;
        Var a, b;
        short sum;
    };
    // Each row calls member 27, which adds two shorts. 2.6 is rounded to 3, not cut to 2; true is
    // VARIANT_TRUE, which is -1, so -1 + 1 gives 0; the text "7" is reached through the reference,
    // so 7 + 1 gives 8.
    const Case cases[] = {
        {"text to short", Var(L"12"), Var(short(3)), 15},
        {"double to short", Var(4.0), Var(long(5)), 9},
        {"double rounds", Var(2.6), Var(short(0)), 3},
        {"boolean true is -1", Var::Bool(true), Var(short(1)), 0},
        {"by-reference short", refShort, Var(short(1)), 21},
        {"by-reference variant holding text", refVariant, Var(short(1)), 8},
    };
    for (const Case& c : cases) {
        Var r;
        ASSERT_EQ(S_OK, Call(27, DISPATCH_METHOD, {c.a, c.b}, &r.v)) << c.what;
        ASSERT_EQ(VT_I2, V_VT(&r.v)) << c.what;
        EXPECT_EQ(c.sum, V_I2(&r.v)) << c.what;
    }
}

TEST_F(DispatchTest, EveryScalarParameterKindArrives)
{
    Var r;
    // Every argument but the third needs converting: the texts become numbers and the long 9
    // becomes the boolean 1. The result equals -3 + 70000 = 69997, too large for a short, hence
    // VT_I4.
    ASSERT_EQ(S_OK, Call(28, DISPATCH_METHOD, {Var(L"-3"), Var(L"70000"), Var(1.25), Var(L"2.5"), Var(long(9))}, &r.v));
    EXPECT_STREQ("Mix:-3,70000,1.25,2.500,1", m_ctl->m_strLastCall);
    ASSERT_EQ(VT_I4, V_VT(&r.v));
    EXPECT_EQ(69997, V_I4(&r.v));
}

TEST_F(DispatchTest, BadArgumentsAreReportedWithTheirPosition)
{
    struct Case {
        const char* what;
        std::vector<Var> args;
        HRESULT hr;
        UINT argErr;  // index in COM order (last argument is 0); -1 when not set
    };
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how COM callers mark an optional argument they left
    // out. These parameters are not optional, so the marker is refused at its own position.
    Var missing;
    V_VT(&missing.v) = VT_ERROR;
    V_ERROR(&missing.v) = DISP_E_PARAMNOTFOUND;
    // COM stores arguments last first, so with two of them the first has index 1 and the second
    // index 0. 100000 is a valid long but above 32767, so it gives an overflow and not a type
    // mismatch. A wrong count points at no single argument, so the position stays unset.
    const Case cases[] = {
        {"first not a number", {Var(L"abc"), Var(short(1))}, DISP_E_TYPEMISMATCH, 1},
        {"second not a number", {Var(short(1)), Var(L"x1")}, DISP_E_TYPEMISMATCH, 0},
        {"too big for a short", {Var(long(100000)), Var(short(1))}, DISP_E_OVERFLOW, 1},
        {"one missing", {Var(short(1))}, DISP_E_PARAMNOTOPTIONAL, UINT(-1)},
        {"optional marker", {Var(short(1)), missing}, DISP_E_PARAMNOTOPTIONAL, 0},
        {"one too many", {Var(short(1)), Var(short(1)), Var(short(1))}, DISP_E_BADPARAMCOUNT, UINT(-1)},
    };
    for (const Case& c : cases) {
        UINT argErr = UINT(-1);
        Var r;
        EXPECT_EQ(c.hr, Call(27, DISPATCH_METHOD, c.args, &r.v, &argErr)) << c.what;
        EXPECT_EQ(c.argErr, argErr) << c.what;
    }
}

TEST_F(DispatchTest, MemberPropertiesStoreThenNotify)
{
    ASSERT_EQ(S_OK, Put(1, Var(L"plan.dwg")));
    EXPECT_STREQ("plan.dwg", m_ctl->m_strFile);
    EXPECT_EQ(1, m_ctl->m_nFileChanged);
    // The notification saw the stored value.
    EXPECT_STREQ("OnFileChanged:plan.dwg", m_ctl->m_strLastCall);
    Var v = Get(1);
    ASSERT_EQ(VT_BSTR, V_VT(&v.v));
    EXPECT_STREQ(L"plan.dwg", V_BSTR(&v.v));

    // Any nonzero number is stored as exactly TRUE: the 5 itself is not kept.
    ASSERT_EQ(S_OK, Put(2, Var(long(5))));
    EXPECT_EQ(TRUE, m_ctl->m_bFlag);
    ASSERT_EQ(S_OK, Put(2, Var(L"0")));
    EXPECT_EQ(FALSE, m_ctl->m_bFlag);
    Var flag = Get(2);
    ASSERT_EQ(VT_BOOL, V_VT(&flag.v));
    EXPECT_EQ(VARIANT_FALSE, V_BOOL(&flag.v));

    ASSERT_EQ(S_OK, Put(4, Var(L"0.125")));
    EXPECT_DOUBLE_EQ(0.125, m_ctl->m_dScale);
}

// The order matters: "Level" has to be put first, because once "File" has marked the control, the
// check for an unmodified one could no longer hold.
TEST_F(DispatchTest, BaseLeavesTheModifiedFlagToTheControl)
{
    // "Level" has no notification: setting it does not mark the control modified.
    ASSERT_EQ(S_OK, Put(3, Var(L"9")));
    EXPECT_EQ(9, m_ctl->m_nLevel);
    EXPECT_FALSE(m_ctl->IsModified());
    // "File"'s notification marks it.
    ASSERT_EQ(S_OK, Put(1, Var(L"a")));
    EXPECT_TRUE(m_ctl->IsModified());
}

TEST_F(DispatchTest, GetSetPropertiesUseTheirFunctions)
{
    ASSERT_EQ(S_OK, Put(7, Var::Bool(true)));
    EXPECT_EQ(TRUE, m_ctl->m_bExpose);
    Var expose = Get(7);
    ASSERT_EQ(VT_BOOL, V_VT(&expose.v));
    // The member holds the BOOL TRUE, which is 1, while the variant must carry VARIANT_TRUE, which
    // is -1.
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&expose.v));

    // The title is text, so the number 42 is converted on the way in and reads back as a string.
    ASSERT_EQ(S_OK, Put(8, Var(long(42))));
    EXPECT_STREQ("42", m_ctl->m_strTitle);
    Var title = Get(8);
    ASSERT_EQ(VT_BSTR, V_VT(&title.v));
    EXPECT_STREQ(L"42", V_BSTR(&title.v));
}

TEST_F(DispatchTest, IndexedPropertyTakesItsIndexBeforeTheValue)
{
    ASSERT_EQ(S_OK, Call(67, DISPATCH_PROPERTYPUT, {Var(short(1)), Var(L"door")}));
    EXPECT_STREQ("door", m_ctl->m_strTags[1]);
    EXPECT_STREQ("", m_ctl->m_strTags[0]);
    // The index is converted like any other argument: the text "1" finds the entry stored under
    // the short 1.
    Var v = Get(67, {Var(L"1")});
    ASSERT_EQ(VT_BSTR, V_VT(&v.v));
    EXPECT_STREQ(L"door", V_BSTR(&v.v));
    Var none;
    EXPECT_EQ(DISP_E_PARAMNOTOPTIONAL, Call(67, DISPATCH_PROPERTYGET, {}, &none.v));
}

TEST_F(DispatchTest, OutParametersReceiveNewStrings)
{
    m_ctl->m_strTags[2] = "WINDOW";
    // tag starts with a string of its own, so the call has an old value to replace. Whatever
    // string it ends up holding belongs to this test, which frees it below.
    BSTR tag = SysAllocString(L"old");
    Var refTag;
    V_VT(&refTag.v) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&refTag.v) = &tag;
    // A script passes a reference to an empty variant.
    Var holder;
    Var refValue;
    V_VT(&refValue.v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&refValue.v) = &holder.v;

    Var r;
    ASSERT_EQ(S_OK, Call(30, DISPATCH_METHOD, {Var(short(2)), refTag, refValue}, &r.v));
    EXPECT_EQ(0, V_I2(&r.v));
    EXPECT_STREQ(L"TAG2", tag);
    ASSERT_EQ(VT_BSTR, V_VT(&holder.v));
    EXPECT_STREQ(L"WINDOW", V_BSTR(&holder.v));

    // A missing entry leaves both untouched.
    Var r2;
    // The call itself succeeds; the miss shows only in the member's own result, -1. The texts
    // checked after it are those left by the first call.
    ASSERT_EQ(S_OK, Call(30, DISPATCH_METHOD, {Var(short(9)), refTag, refValue}, &r2.v));
    EXPECT_EQ(-1, V_I2(&r2.v));
    EXPECT_STREQ(L"TAG2", tag);
    SysFreeString(tag);

    // A by-value string where a reference is needed does not match.
    UINT argErr = 0;
    // The text is the middle one of three arguments, so its index is 1 from either end. argErr
    // starts at 0 to show that the position was written.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(30, DISPATCH_METHOD, {Var(short(1)), Var(L"x"), refValue}, &r.v, &argErr));
    EXPECT_EQ(1u, argErr);
}

TEST_F(DispatchTest, ByteBufferAndVariantParametersReachTheCallerStorage)
{
    // The reference points at the first byte only, and the length travels as a separate argument.
    // Finding 0xEE in buffer[0] proves that the member wrote to this array and not to a copy.
    unsigned char buffer[4] = {0x41, 2, 3, 4};
    Var ref;
    V_VT(&ref.v) = VT_BYREF | VT_UI1;
    V_UI1REF(&ref.v) = buffer;
    Var r;
    ASSERT_EQ(S_OK, Call(31, DISPATCH_METHOD, {ref, Var(long(4))}, &r.v));
    EXPECT_EQ(0x41, m_ctl->m_bFirstByte);
    EXPECT_EQ(4, m_ctl->m_lBufferSize);
    EXPECT_EQ(0xEE, buffer[0]);

    // VARIANT parameters arrive as passed, by-reference wrappers included.
    Var inner(L"abc");
    Var refVariant;
    V_VT(&refVariant.v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&refVariant.v) = &inner.v;
    ASSERT_EQ(S_OK, Call(32, DISPATCH_METHOD, {refVariant}, &r.v));
    // The type still has VT_BYREF, so the member was given the wrapper and not the text it points
    // to.
    EXPECT_EQ(VT_BYREF | VT_VARIANT, m_ctl->m_vtLastVariant);
}

TEST_F(DispatchTest, ResultsAndCallFlags)
{
    Var text;
    ASSERT_EQ(S_OK, Call(29, DISPATCH_METHOD, {Var(L"ab"), Var(short(3))}, &text.v));
    ASSERT_EQ(VT_BSTR, V_VT(&text.v));
    EXPECT_STREQ(L"ababab", V_BSTR(&text.v));
    // Late binders call methods with the property-get flag too; a null result is fine.
    Var sum;
    EXPECT_EQ(S_OK, Call(27, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Var(short(1)), Var(short(2))}, &sum.v));
    EXPECT_EQ(3, V_I2(&sum.v));
    // With no place for the result, the returned string must be dropped without failing the call.
    EXPECT_EQ(S_OK, Call(29, DISPATCH_METHOD, {Var(L"x"), Var(short(1))}, nullptr));

    EXPECT_EQ(S_OK, Call(26, DISPATCH_METHOD, {Var(L"c:\\a.dwg")}));
    EXPECT_STREQ("Open:c:\\a.dwg", m_ctl->m_strLastCall);
    EXPECT_EQ(S_OK, Call(DISPID_ABOUTBOX, DISPATCH_METHOD, {}));
    EXPECT_EQ(1, m_ctl->m_nAbout);

    // Member 26 exists, but as a method, so a property put finds nothing to set; 999 is not in the
    // map at all. Both give the same error.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(26, DISPATCH_PROPERTYPUT, {Var(L"x")}));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(999, DISPATCH_METHOD, {}));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // The interface id must be IID_NULL. The call also lacks both arguments of member 27, so this
    // result shows that the id is checked before the arguments.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              m_disp->Invoke(27, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    UINT count = 0;
    EXPECT_EQ(S_OK, m_disp->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
}

TEST_F(DispatchTest, HandlerFailuresBecomeExceptionsOfTheCall)
{
    Var arg(L"throw");
    // A plain copy of the variant: rg and arg share one string, which arg owns, so arg must
    // outlive the calls below.
    VARIANT rg[1] = {arg.v};
    DISPPARAMS dp = {rg, nullptr, 1, 0};
    EXCEPINFO info = {};
    Var r;
    // The failure does not leave Invoke as a C++ exception: the result says only that one
    // happened, and info.scode carries the actual error.
    EXPECT_EQ(DISP_E_EXCEPTION, m_disp->Invoke(26, IID_NULL, 0, DISPATCH_METHOD, &dp, &r.v, &info, nullptr));
    EXPECT_EQ(E_FAIL, info.scode);
    // Malformed parameter blocks are refused, not read.
    DISPPARAMS noNames = {rg, nullptr, 1, 1};
    EXPECT_EQ(E_INVALIDARG, m_disp->Invoke(26, IID_NULL, 0, DISPATCH_PROPERTYPUT, &noNames, nullptr, nullptr, nullptr));
    DISPPARAMS noArgs = {nullptr, nullptr, 2, 0};
    EXPECT_EQ(E_INVALIDARG, m_disp->Invoke(27, IID_NULL, 0, DISPATCH_METHOD, &noArgs, nullptr, nullptr, nullptr));
}

} // namespace
