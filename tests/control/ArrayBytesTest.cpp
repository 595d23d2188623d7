// Script arrays into drawing bytes: the shapes accepted, the elements taken, and the caller's array left intact.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "control/ArrayBytes.h"

namespace {

// Builds a one-dimensional, zero-based array of variants. SafeArrayPutElement stores a copy of
// each item, and the caller owns the returned array, here until VariantClear runs on the variant
// that holds it.
SAFEARRAY* VariantArray(const std::vector<VARIANT>& items)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
    for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i)
        SafeArrayPutElement(psa, &i, const_cast<VARIANT*>(&items[i]));
    return psa;
}

VARIANT I4(long v)
{
    VARIANT x;
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

VARIANT Str(const wchar_t* s)
{
    VARIANT x;
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}

// A by-reference variant holding an array, as VBScript passes Array(...) arguments.
struct ByRefArray
{
    // inner owns the array and outer merely points at inner, so the struct has to stay where it
    // was built for as long as outer is in use.
    VARIANT inner;
    VARIANT outer;
    explicit ByRefArray(SAFEARRAY* psa)
    {
        inner.vt = VT_ARRAY | VT_VARIANT;
        inner.parray = psa;
        outer.vt = VT_BYREF | VT_VARIANT;
        outer.pvarVal = &inner;
    }
    // Clears inner, which destroys the array. Clearing outer would free nothing, because
    // VariantClear does not follow a VT_BYREF pointer.
    ~ByRefArray() { VariantClear(&inner); }
};

// An object whose _NewEnum yields the given variants, as a script collection does.
class Enumerable : public IDispatch, public IEnumVARIANT
{
public:
    // Takes over the variants with the strings in them; the destructor clears each one, so the
    // caller must not clear them again.
    explicit Enumerable(std::vector<VARIANT> items) : m_items(std::move(items)) {}
    ~Enumerable()
    {
        for (auto& v : m_items)
            VariantClear(&v);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // Both bases derive from IUnknown, so a plain cast to it would be ambiguous. IUnknown and
        // IDispatch get the same pointer, which keeps the COM identity stable.
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IEnumVARIANT)
            *ppv = static_cast<IEnumVARIANT*>(this);
        else
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // The counts are constants because the tests keep the object on the stack. No Release can
    // delete it, whatever the number of references taken.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pResult, EXCEPINFO*,
                                     UINT*) override
    {
        if (id != DISPID_NEWENUM || !pResult)
            return DISP_E_MEMBERNOTFOUND;
        pResult->vt = VT_UNKNOWN;
        // The object is its own enumerator, so m_pos is shared by everyone who asks for one: a
        // second enumeration goes on where the first stopped unless Reset is called.
        pResult->punkVal = static_cast<IEnumVARIANT*>(this);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG n, VARIANT* out, ULONG* fetched) override
    {
        ULONG k = 0;
        // Stops at n or at the end of the items, whichever comes first. With four items and m_pos
        // at 3, Next(2) copies one, reports 1 and answers S_FALSE.
        for (; k < n && m_pos < m_items.size(); ++k, ++m_pos)
        {
            VariantInit(&out[k]);
            // The receiver gets its own copy and clears it; m_items keeps the original for the
            // destructor.
            VariantCopy(&out[k], &m_items[m_pos]);
        }
        // COM lets a caller that asks for a single element pass null here.
        if (fetched)
            *fetched = k;
        return k == n ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG n) override
    {
        // A skip past the end parks the position at the end, so a following Next yields nothing.
        if (m_pos + n > m_items.size())
        {
            m_pos = m_items.size();
            return S_FALSE;
        }
        m_pos += n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

private:
    std::vector<VARIANT> m_items;
    size_t m_pos = 0;
};

} // namespace

TEST(SafeArrayToBytes, ConvertsEveryElementOfAByReferenceArrayAndLeavesItIntact)
{
    ByRefArray arg(VariantArray({I4(1), I4(2), I4(255)}));
    std::vector<BYTE> bytes;
    ASSERT_EQ(SafeArrayToBytes(arg.outer, bytes), S_OK);
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 255}));

    // The caller's array is still whole and usable.
    LONG i = 2;
    VARIANT v;
    VariantInit(&v);
    // Reading the last element through the OLE API would not give 255 if the conversion had
    // destroyed or emptied the array.
    ASSERT_EQ(SafeArrayGetElement(arg.inner.parray, &i, &v), S_OK);
    EXPECT_EQ(v.lVal, 255);
    ASSERT_EQ(SafeArrayToBytes(arg.outer, bytes), S_OK);
    // The vector already held three bytes, so 3 and not 6 shows that a conversion replaces the old
    // contents.
    EXPECT_EQ(bytes.size(), 3u);
}

TEST(SafeArrayToBytes, RefusesOtherShapesAndElementsThatAreNoBytes)
{
    std::vector<BYTE> bytes;
    {
        SAFEARRAY* psa = VariantArray({I4(1)});
        VARIANT direct;
        // The element type is right and only VT_BYREF is lacking, so the refusal rests on the
        // passing mode alone.
        direct.vt = VT_ARRAY | VT_VARIANT;
        direct.parray = psa;
        EXPECT_EQ(SafeArrayToBytes(direct, bytes), E_INVALIDARG) << "not by reference";
        VariantClear(&direct);
    }
    {
        SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
        ByRefArray arg(SafeArrayCreate(VT_VARIANT, 2, bounds));
        EXPECT_EQ(SafeArrayToBytes(arg.outer, bytes), E_INVALIDARG) << "two dimensions";
    }
    {
        VARIANT x = I4(5), outer;
        outer.vt = VT_BYREF | VT_VARIANT;
        outer.pvarVal = &x;
        EXPECT_EQ(SafeArrayToBytes(outer, bytes), E_INVALIDARG) << "no array";
    }
    {
        // The 1 ahead of the text is convertible, yet the vector has to stay empty: a failure
        // hands out no partial result.
        ByRefArray arg(VariantArray({I4(1), Str(L"abc")}));
        EXPECT_TRUE(FAILED(SafeArrayToBytes(arg.outer, bytes))) << "a text";
        EXPECT_TRUE(bytes.empty());
    }
    {
        // 300 must be refused, not cut to its low byte, 44. The enumerating conversion below does
        // cut.
        ByRefArray arg(VariantArray({I4(300)}));
        EXPECT_TRUE(FAILED(SafeArrayToBytes(arg.outer, bytes))) << "out of byte range";
    }
}

TEST(EnumDispatchArrayToBytes, TakesLowBytesOfIntegersUpToTheFirstOtherElement)
{
    // 0x142 is 322 and gives its low byte 0x42. The text ends the run without an error, so the 5
    // behind it is not taken.
    Enumerable script({I4(65), I4(0x142), Str(L"x"), I4(5)});
    std::vector<BYTE> bytes;
    ASSERT_EQ(EnumDispatchArrayToBytes(&script, bytes), S_OK);
    EXPECT_EQ(bytes, (std::vector<BYTE>{65, 0x42}));
}

TEST(EnumDispatchArrayToBytes, AnObjectWithoutEnumeratorFails)
{
    class NoEnum : public Enumerable
    {
    public:
        // QueryInterface of the base still offers IEnumVARIANT, so E_FAIL shows that the
        // enumerator has to come from Invoke.
        NoEnum() : Enumerable({}) {}
        HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                         UINT*) override
        {
            return DISP_E_MEMBERNOTFOUND;
        }
    } object;
    std::vector<BYTE> bytes;
    EXPECT_EQ(EnumDispatchArrayToBytes(&object, bytes), E_FAIL);
    EXPECT_EQ(EnumDispatchArrayToBytes(nullptr, bytes), E_FAIL);
}

TEST(EnumDispatchArrayToBytes, AnEnumeratorThatNeverEndsIsCutOff)
{
    // Every skip and every fetch succeeds.
    class Endless : public Enumerable
    {
    public:
        Endless() : Enumerable({}) {}
        HRESULT STDMETHODCALLTYPE Next(ULONG n, VARIANT* out, ULONG* fetched) override
        {
            for (ULONG k = 0; k < n; ++k)
                out[k] = I4(1);
            if (fetched)
                *fetched = n;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return S_OK; }
    } endless;
    std::vector<BYTE> bytes;
    EXPECT_EQ(EnumDispatchArrayToBytes(&endless, bytes), DISP_E_OVERFLOW);
    EXPECT_TRUE(bytes.empty());
}

TEST(IsReadableMemory, OnlyCommittedReadablePagesOfTheWholeRange)
{
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // Three pages: readable, no access, then reserved only.
    BYTE* base = static_cast<BYTE*>(::VirtualAlloc(nullptr, 3 * page, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(::VirtualAlloc(base, 2 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(base + page, page, PAGE_NOACCESS, &old));
    BYTE local[16] = {};
    struct Case
    {
        const char* what;
        const void* p;
        size_t n;
        BOOL readable;
    } cases[] = {
        {"a local buffer", local, sizeof local, TRUE},
        {"a whole readable page", base, page, TRUE},
        {"into a page without access", base, page + 1, FALSE},
        {"a page without access", base + page, 1, FALSE},
        {"a reserved page", base + 2 * page, 16, FALSE},
        {"a low bogus address", reinterpret_cast<const void*>(0x10), 100, FALSE},
        {"a huge size", local, size_t(0x7FFFFFFF), FALSE},
        {"a range wrapping the address space", base, ~size_t(0) - 4, FALSE},
        {"nothing", local, 0, FALSE},
        {"no address", nullptr, 4, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReadableMemory(c.p, c.n), c.readable) << c.what;
    ::VirtualFree(base, 0, MEM_RELEASE);
}

TEST(ByteArrayToBytes, NeverReadsBeyondTheArray)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 10);
    BYTE* p = nullptr;
    SafeArrayAccessData(psa, reinterpret_cast<void**>(&p));
    for (int i = 0; i < 10; ++i)
        p[i] = static_cast<BYTE>(i);
    // The lock must be given back before VariantClear below, since a locked array cannot be
    // destroyed.
    SafeArrayUnaccessData(psa);
    VARIANT v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = psa;

    struct Case
    {
        ULONGLONG size;
        // Bytes expected. 100 is clipped to the ten present, and 0x100000004 gives 4 because just
        // the low 32 bits of the size count.
        size_t taken;
    } cases[] = {{4, 4}, {10, 10}, {100, 10}, {0x100000004ull, 4}, {0, 0}};
    for (const Case& c : cases)
    {
        std::vector<BYTE> bytes;
        ASSERT_EQ(ByteArrayToBytes(v, c.size, bytes), S_OK);
        EXPECT_EQ(bytes.size(), c.taken) << c.size;
        // Each byte holds its own index, so after four bytes the last is 3. The size 0 case is
        // left out, as back() needs a non-empty vector.
        if (!bytes.empty())
            EXPECT_EQ(bytes.back(), static_cast<BYTE>(c.taken - 1));
    }
    VariantClear(&v);
}

TEST(ByteArrayToBytes, RefusesAnythingButAnArrayOfBytes)
{
    std::vector<BYTE> bytes;
    VARIANT none = I4(3);
    EXPECT_EQ(ByteArrayToBytes(none, 4, bytes), E_INVALIDARG);
    VARIANT variants;
    // The size of 2 matches the element count, so it is the element type that gets the array
    // refused.
    variants.vt = VT_ARRAY | VT_VARIANT;
    variants.parray = VariantArray({I4(1), I4(2)});
    EXPECT_EQ(ByteArrayToBytes(variants, 2, bytes), E_INVALIDARG);
    VariantClear(&variants);
}
