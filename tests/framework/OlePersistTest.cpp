// Persistence of the control: streams, property bags, storages, reset and the modified flag.
#include "OleTestControl.h"

#include <map>
#include <string>

namespace {

using PersistTest = OleControlTest;

// TRUE lets the stream free its memory block on the last release. The helper uses EXPECT because
// googletest's ASSERT macros can't be used in a function that returns a value.
ComRef<IStream> NewStream()
{
    ComRef<IStream> s;
    EXPECT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, s.out()));
    return s;
}

// A stream has one position for reading and writing. After Save it stands at the end, so a Load
// without this step would find no data.
void Rewind(IStream* s)
{
    LARGE_INTEGER zero = {};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
}

ComRef<IStream> StreamOf(const std::vector<BYTE>& bytes)
{
    ComRef<IStream> s = NewStream();
    ULONG written = 0;
    // An empty vector may return a null data pointer, so the write is skipped and the stream stays
    // at zero length.
    if (!bytes.empty()) s->Write(bytes.data(), ULONG(bytes.size()), &written);
    Rewind(s.get());
    return s;
}

// A second control from the factory, with its C++ object.
struct Second {
    // Owns the control. ctl is a plain pointer into the same object and is valid only while this
    // reference is held.
    ComRef<IUnknown> unk;
    CTestCtrl* ctl = nullptr;
};
Second NewControl()
{
    Second s;
    ComRef<IClassFactory> f;
    EXPECT_EQ(S_OK, COleObjectFactory::GetClassObject(CTestCtrl::guid, IID_IClassFactory, f.outv()));
    EXPECT_EQ(S_OK, f->CreateInstance(nullptr, IID_IUnknown, s.unk.outv()));
    // Read directly after CreateInstance, before another control can be created and replace the
    // pointer.
    s.ctl = CTestCtrl::s_pLast;
    return s;
}

// The level, scale, angle and title differ from the defaults that the reset test expects (7, 2.5,
// 0.25 and "untitled"), so a load that fell back to defaults would be noticed. The empty title
// also checks that a stored empty string is kept and not taken for a missing one.
void SetSample(CTestCtrl* c)
{
    c->m_strFile = "c:\\drawings\\plan.dwg";
    c->m_bFlag = FALSE;
    c->m_nLevel = -12;
    c->m_dScale = 0.001;
    c->m_fAngle = 3.5f;
    c->m_lCount = 123456789;
    c->m_strTitle = "";
}

void ExpectSample(const CTestCtrl* c)
{
    EXPECT_STREQ("c:\\drawings\\plan.dwg", c->m_strFile);
    EXPECT_EQ(FALSE, c->m_bFlag);
    EXPECT_EQ(-12, c->m_nLevel);
    EXPECT_DOUBLE_EQ(0.001, c->m_dScale);
    EXPECT_FLOAT_EQ(3.5f, c->m_fAngle);
    EXPECT_EQ(123456789, c->m_lCount);
    EXPECT_STREQ("", c->m_strTitle);
}

TEST_F(PersistTest, StreamRoundTripKeepsValuesVersionAndExtent)
{
    SetSample(m_ctl);
    ComRef<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistStreamInit, persist));
    ComRef<IOleObject> ole;
    ASSERT_EQ(S_OK, m_disp.As(IID_IOleObject, ole));
    SIZEL extent = {5000, 1234};
    ASSERT_EQ(S_OK, ole->SetExtent(DVASPECT_CONTENT, &extent));

    ComRef<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, persist->Save(stream.get(), TRUE));
    ULARGE_INTEGER size = {};
    // The size announced by GetSizeMax is compared with the bytes really written. It must be exact
    // here, not just an upper bound. STATFLAG_NONAME keeps Stat from allocating a name that would
    // have to be freed.
    ASSERT_EQ(S_OK, persist->GetSizeMax(&size));
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(size.QuadPart, stat.cbSize.QuadPart);

    Second other = NewControl();
    ComRef<IPersistStreamInit> otherPersist;
    ASSERT_EQ(S_OK, other.unk.As(IID_IPersistStreamInit, otherPersist));
    // The extent and all sample values must reach the second control through the stream alone, and
    // loading must leave that control unmodified.
    Rewind(stream.get());
    ASSERT_EQ(S_OK, otherPersist->Load(stream.get()));
    ExpectSample(other.ctl);
    EXPECT_EQ(0x10002u, other.ctl->LoadedVersion());
    ComRef<IOleObject> otherOle;
    ASSERT_EQ(S_OK, other.unk.As(IID_IOleObject, otherOle));
    SIZEL loaded = {};
    ASSERT_EQ(S_OK, otherOle->GetExtent(DVASPECT_CONTENT, &loaded));
    EXPECT_EQ(5000, loaded.cx);
    EXPECT_EQ(1234, loaded.cy);
    EXPECT_EQ(S_FALSE, otherPersist->IsDirty());
}

TEST_F(PersistTest, ResetGivesDefaultsAndLeavesTheRest)
{
    SetSample(m_ctl);
    ComRef<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistStreamInit, persist));
    // InitNew is run on a control full of sample values, which separates the two kinds of
    // property: those with a default go back to it, the others keep what SetSample put there. The
    // reset itself must not count as a modification.
    ASSERT_EQ(S_OK, persist->InitNew());
    // No default: unchanged.
    EXPECT_STREQ("c:\\drawings\\plan.dwg", m_ctl->m_strFile);
    EXPECT_EQ(FALSE, m_ctl->m_bFlag);
    EXPECT_EQ(123456789, m_ctl->m_lCount);
    // With a default: reset.
    EXPECT_EQ(7, m_ctl->m_nLevel);
    EXPECT_DOUBLE_EQ(2.5, m_ctl->m_dScale);
    EXPECT_FLOAT_EQ(0.25f, m_ctl->m_fAngle);
    EXPECT_STREQ("untitled", m_ctl->m_strTitle);
    EXPECT_EQ(S_FALSE, persist->IsDirty());
}

TEST_F(PersistTest, ModifiedFlagIsDirtyUntilSavedWithClear)
{
    ComRef<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistStreamInit, persist));
    EXPECT_EQ(S_FALSE, persist->IsDirty());
    m_ctl->SetModifiedFlag();
    EXPECT_EQ(S_OK, persist->IsDirty());
    ComRef<IStream> s1 = NewStream();
    // Saving with FALSE writes the data but keeps the dirty state, as for a copy saved elsewhere.
    // Only the second save, with TRUE, clears it.
    ASSERT_EQ(S_OK, persist->Save(s1.get(), FALSE));
    EXPECT_EQ(S_OK, persist->IsDirty());
    ComRef<IStream> s2 = NewStream();
    ASSERT_EQ(S_OK, persist->Save(s2.get(), TRUE));
    EXPECT_EQ(S_FALSE, persist->IsDirty());
}

TEST_F(PersistTest, DamagedStreamsFailWithoutHarm)
{
    // A valid stream, then damaged copies of it.
    ComRef<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistStreamInit, persist));
    SetSample(m_ctl);
    ComRef<IStream> good = NewStream();
    ASSERT_EQ(S_OK, persist->Save(good.get(), TRUE));
    STATSTG stat = {};
    good->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(size_t(stat.cbSize.QuadPart));
    Rewind(good.get());
    ULONG got = 0;
    good->Read(bytes.data(), ULONG(bytes.size()), &got);
    // The damaged cases are cut from these bytes, so a short read would make them test something
    // else.
    ASSERT_EQ(bytes.size(), got);

    std::vector<BYTE> hugeString(bytes.begin(), bytes.begin() + 12);  // version and extent
    // The four count bytes are little-endian: FF FF FF 7F is 2147483647, with two characters
    // behind it. The next case uses 00 00 01 00, which is 65536, a plausible length that still
    // exceeds the stream. Neither count may be believed before it is checked against the data.
    hugeString.insert(hugeString.end(), {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
    std::vector<BYTE> longerThanStream(bytes.begin(), bytes.begin() + 12);
    longerThanStream.insert(longerThanStream.end(), {0x00, 0x00, 0x01, 0x00, 'a', 'b'});
    std::vector<BYTE> garbage(37);
    // A fixed formula instead of random data, so a failure can be repeated. The bytes begin 13,
    // 110, 207, 48; the fourth is 304 wrapped at 256.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = BYTE(i * 97 + 13);

    struct Case {
        const char* what;
        std::vector<BYTE> data;
    };
    // The damage reaches different depths. The cut at 20 bytes, for example, leaves the 12 leading
    // bytes, a 4-byte count and 4 characters of the string.
    const Case cases[] = {
        {"empty", {}},
        {"short version", {1, 0, 2}},
        {"truncated by one byte", std::vector<BYTE>(bytes.begin(), bytes.end() - 1)},
        {"cut inside the first string", std::vector<BYTE>(bytes.begin(), bytes.begin() + 20)},
        {"string count beyond any limit", hugeString},
        {"string count beyond the stream", longerThanStream},
        {"garbage", garbage},
    };
    for (const Case& c : cases) {
        // Each case gets a new control, so values left by one failed load can't influence the
        // next. EXPECT lets the loop go on, and the case name is printed with a failure.
        Second other = NewControl();
        ComRef<IPersistStreamInit> p;
        ASSERT_EQ(S_OK, other.unk.As(IID_IPersistStreamInit, p));
        ComRef<IStream> s = StreamOf(c.data);
        EXPECT_TRUE(FAILED(p->Load(s.get()))) << c.what;
    }
    // The complete stream still loads.
    Second other = NewControl();
    ComRef<IPersistStreamInit> p;
    ASSERT_EQ(S_OK, other.unk.As(IID_IPersistStreamInit, p));
    ComRef<IStream> s = StreamOf(bytes);
    EXPECT_EQ(S_OK, p->Load(s.get()));
    ExpectSample(other.ctl);
}

// A property bag over a map of names to variants.
class TestPropertyBag : public IPropertyBag {
public:
    std::map<std::wstring, Var> values;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
            *ppv = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // Hands out the stored type and ignores the type the caller may have set in pVar, so any
    // conversion is left to the control. A missing name fails and leaves pVar as it was.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* pVar, IErrorLog*) override
    {
        auto it = values.find(name);
        if (it == values.end()) return E_INVALIDARG;
        VariantClear(pVar);
        return VariantCopy(pVar, &it->second.v);
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* pVar) override
    {
        // operator[] creates the entry on first use, and a second write under the same name
        // replaces the value. VariantCopy duplicates strings, so the bag doesn't depend on the
        // caller's variant.
        VariantCopy(&values[name].v, pVar);
        return S_OK;
    }
};

TEST_F(PersistTest, PropertyBagRoundTripByName)
{
    SetSample(m_ctl);
    ComRef<IPersistPropertyBag> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistPropertyBag, persist));
    TestPropertyBag bag;
    ASSERT_EQ(S_OK, persist->Save(&bag, TRUE, TRUE));
    // Checked with count before operator[] is used, since operator[] would insert an empty entry
    // for a missing name.
    ASSERT_EQ(1u, bag.values.count(L"File"));
    EXPECT_EQ(VT_BSTR, V_VT(&bag.values[L"File"].v));
    EXPECT_EQ(1u, bag.values.count(L"_Version"));
    EXPECT_EQ(1u, bag.values.count(L"_ExtentX"));

    Second other = NewControl();
    ComRef<IPersistPropertyBag> otherPersist;
    ASSERT_EQ(S_OK, other.unk.As(IID_IPersistPropertyBag, otherPersist));
    ASSERT_EQ(S_OK, otherPersist->Load(&bag, nullptr));
    ExpectSample(other.ctl);
    EXPECT_EQ(0x10002u, other.ctl->LoadedVersion());
}

TEST_F(PersistTest, PropertyBagTextIsConvertedAndMissingNamesFallBack)
{
    // What a web page's parameters give: text only, some names missing.
    TestPropertyBag bag;
    bag.values[L"File"] = Var(L"web.dwf");
    // Text "0" must become FALSE. A test for non-empty text would give TRUE.
    bag.values[L"Flag"] = Var(L"0");
    bag.values[L"Count"] = Var(L"77");
    // Both values differ from their defaults and have no entry in the bag, so the checks below
    // show that a missing name overwrites the old value instead of keeping it.
    m_ctl->m_nLevel = 1;
    m_ctl->m_strTitle = "kept?";
    ComRef<IPersistPropertyBag> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistPropertyBag, persist));
    ASSERT_EQ(S_OK, persist->Load(&bag, nullptr));
    EXPECT_STREQ("web.dwf", m_ctl->m_strFile);
    EXPECT_EQ(FALSE, m_ctl->m_bFlag);
    EXPECT_EQ(77, m_ctl->m_lCount);
    EXPECT_EQ(7, m_ctl->m_nLevel);              // missing, default
    EXPECT_STREQ("untitled", m_ctl->m_strTitle);  // missing, default
    EXPECT_EQ(0x10002u, m_ctl->LoadedVersion());  // missing version: the current one
}

TEST_F(PersistTest, StorageKeepsTheStreamFormInContents)
{
    SetSample(m_ctl);
    ComRef<ILockBytes> bytes;
    ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.out()));
    ComRef<IStorage> storage;
    ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                                 storage.out()));
    ComRef<IPersistStorage> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersistStorage, persist));
    ASSERT_EQ(S_OK, persist->Save(storage.get(), TRUE));
    // SaveCompleted ends the state in which the control may not write to its storage after Save.
    // Null means that no new storage is handed over.
    ASSERT_EQ(S_OK, persist->SaveCompleted(nullptr));

    ComRef<IStream> contents;
    ASSERT_EQ(S_OK, storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.out()));
    // The stream was opened for exclusive use. It has to be released before Load, or opening the
    // same stream again would be denied.
    contents.Reset();

    Second other = NewControl();
    ComRef<IPersistStorage> otherPersist;
    ASSERT_EQ(S_OK, other.unk.As(IID_IPersistStorage, otherPersist));
    ASSERT_EQ(S_OK, otherPersist->Load(storage.get()));
    ExpectSample(other.ctl);
}

} // namespace
