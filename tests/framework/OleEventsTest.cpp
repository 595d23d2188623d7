// Events through connection points, class information, property pages and the factory.
#include "OleTestControl.h"

namespace {

// An event sink answering the test event interface, recording every call.
class EventSink : public IDispatch {
public:
    struct Event {
        DISPID dispid;
        std::vector<Var> args;  // in call order
        WORD flags;
    };
    std::vector<Event> events;
    // When false, the sink refuses the event interface but still answers IDispatch, which lets a
    // test try the fallback.
    bool answersEventIID = true;
    // Only counted, never used to delete: the sinks live on the test's stack. A count back at 0
    // shows that the connection point has let go.
    LONG refs = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            (answersEventIID && IsEqualIID(riid, IID_DTestCtlEvents))) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override { *p = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        Event e{id, {}, flags};
        // COM passes arguments last first, so walking down restores the call order: with four, the
        // index i - 1 goes 3, 2, 1, 0. Stopping at i > 0 keeps the unsigned counter from wrapping,
        // and an event without arguments skips the loop.
        for (UINT i = dp->cArgs; i > 0; --i) {
            Var v;
            // The arguments belong to the caller and may be freed once Invoke returns; VariantCopy
            // gives the record its own strings.
            VariantCopy(&v.v, &dp->rgvarg[i - 1]);
            e.args.push_back(v);
        }
        events.push_back(e);
        return S_OK;
    }
};

// A sink that only answers IUnknown.
class NoSink : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = IsEqualIID(riid, IID_IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Fixed answers, because the object lives on the stack and its lifetime does not follow the
    // count.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

class PropertyNotifySink : public IPropertyNotifySink {
public:
    std::vector<DISPID> changed;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // No AddRef is called here because the count below is a constant.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyNotifySink)) {
            *ppv = static_cast<IPropertyNotifySink*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnChanged(DISPID id) override
    {
        changed.push_back(id);
        return S_OK;
    }
    // S_OK allows the change; OnChanged is the only call that is recorded.
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

using EventsTest = OleControlTest;

TEST_F(EventsTest, AdvisedSinkReceivesFiredEventsUntilUnadvised)
{
    ComRef<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, m_disp.As(IID_IConnectionPointContainer, cpc));
    ComRef<IConnectionPoint> cp;
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(IID_DTestCtlEvents, cp.out()));
    IID iid;
    ASSERT_EQ(S_OK, cp->GetConnectionInterface(&iid));
    EXPECT_TRUE(IsEqualIID(iid, IID_DTestCtlEvents));

    EventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, cp->Advise(&sink, &cookie));
    EXPECT_NE(0u, cookie);
    // The event is fired from inside a member called through IDispatch, so the sink has been
    // called by the time Call returns.
    ASSERT_EQ(S_OK, Call(33, DISPATCH_METHOD, {Var(short(1)), Var(short(0x0005))}));

    ASSERT_EQ(1u, sink.events.size());
    // Refers into the vector, so it must not be used once another event has been recorded.
    const EventSink::Event& e = sink.events[0];
    EXPECT_EQ(-605, e.dispid);
    EXPECT_EQ(DISPATCH_METHOD, e.flags);
    ASSERT_EQ(4u, e.args.size());
    EXPECT_EQ(VT_I2, V_VT(&e.args[0].v));
    EXPECT_EQ(1, V_I2(&e.args[0].v));
    EXPECT_EQ(VT_I2, V_VT(&e.args[1].v));
    EXPECT_EQ(5, V_I2(&e.args[1].v));
    EXPECT_EQ(VT_I4, V_VT(&e.args[2].v));
    EXPECT_EQ(123456, V_I4(&e.args[2].v));
    EXPECT_EQ(VT_I4, V_VT(&e.args[3].v));
    EXPECT_EQ(-7, V_I4(&e.args[3].v));

    // Frozen events are dropped.
    ComRef<IOleControl> control;
    ASSERT_EQ(S_OK, m_disp.As(IID_IOleControl, control));
    control->FreezeEvents(TRUE);
    m_ctl->FireMouseDown(1, 0, 0, 0);
    control->FreezeEvents(FALSE);
    // Checked after events are allowed again: the frozen one was neither delivered nor kept for
    // later.
    EXPECT_EQ(1u, sink.events.size());

    ASSERT_EQ(S_OK, cp->Unadvise(cookie));
    // The first Unadvise ended the connection, so the same cookie no longer names one.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(cookie));
    m_ctl->FireMouseDown(1, 0, 0, 0);
    EXPECT_EQ(1u, sink.events.size());
    // Every reference taken on the sink has been released, as it must be before the sink leaves
    // the stack.
    EXPECT_EQ(0, sink.refs);
}

TEST_F(EventsTest, EventArgumentsBecomeVariantsOfTheirType)
{
    ComRef<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, m_disp.As(IID_IConnectionPointContainer, cpc));
    ComRef<IConnectionPoint> cp;
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(IID_DTestCtlEvents, cp.out()));
    EventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, cp->Advise(&sink, &cookie));
    const CString text("abc");
    // The C++ type of each argument picks the variant type, so the suffixes matter: 7u gives
    // VT_UI4, 3.5f gives VT_R4 where 2.5 gives VT_R8, and the CString becomes a BSTR.
    m_ctl->FireEvent(DISPID(9), true, 7u, text, 2.5, 3.5f, int(-4));
    // Disconnected before the checks, because a failing ASSERT returns at once and the sink on the
    // stack would go while still connected.
    cp->Unadvise(cookie);
    ASSERT_EQ(1u, sink.events.size());
    const std::vector<Var>& a = sink.events[0].args;
    ASSERT_EQ(6u, a.size());
    const VARTYPE types[] = {VT_BOOL, VT_UI4, VT_BSTR, VT_R8, VT_R4, VT_I4};
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(types[i], V_VT(&a[i].v)) << i;
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&a[0].v));
    EXPECT_EQ(7u, V_UI4(&a[1].v));
    EXPECT_STREQ(L"abc", V_BSTR(&a[2].v));
    EXPECT_EQ(-4, V_I4(&a[5].v));
}

TEST_F(EventsTest, SinksMustSpeakTheEventInterfaceOrIDispatch)
{
    ComRef<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, m_disp.As(IID_IConnectionPointContainer, cpc));
    ComRef<IConnectionPoint> cp;
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(IID_DTestCtlEvents, cp.out()));
    NoSink none;
    // Starts at 1 so that the 0 below shows the failed Advise cleared it.
    DWORD cookie = 1;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, cp->Advise(&none, &cookie));
    EXPECT_EQ(0u, cookie);

    EventSink dispatchOnly;
    dispatchOnly.answersEventIID = false;
    // The sink does not know the event interface, but IDispatch is enough to be connected and to
    // receive events.
    ASSERT_EQ(S_OK, cp->Advise(&dispatchOnly, &cookie));
    m_ctl->FireMouseDown(2, 3, 4, 5);
    EXPECT_EQ(1u, dispatchOnly.events.size());
    cp->Unadvise(cookie);

    ComRef<IConnectionPoint> missing;
    // IDispatch is accepted from a sink, yet no connection point is listed under it.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cpc->FindConnectionPoint(IID_IDispatch, missing.out()));
    ComRef<IEnumConnectionPoints> points;
    ASSERT_EQ(S_OK, cpc->EnumConnectionPoints(points.out()));
    IConnectionPoint* got[3] = {};
    ULONG fetched = 0;
    // Asking for more than there are gives S_FALSE along with the two that exist, so fetched, not
    // the result, says how many entries are valid.
    EXPECT_EQ(S_FALSE, points->Next(3, got, &fetched));
    EXPECT_EQ(2u, fetched);
    // Next returns each pointer with a reference that the caller must release.
    for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
}

TEST_F(EventsTest, PropertyPutsNotifyPropertySinks)
{
    ComRef<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, m_disp.As(IID_IConnectionPointContainer, cpc));
    ComRef<IConnectionPoint> cp;
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(IID_IPropertyNotifySink, cp.out()));
    PropertyNotifySink sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, cp->Advise(&sink, &cookie));
    ASSERT_EQ(S_OK, Put(3, Var(short(2))));
    ASSERT_EQ(S_OK, Call(67, DISPATCH_PROPERTYPUT, {Var(short(0)), Var(L"t")}));
    // The text cannot be converted, so nothing is stored and no notification follows: the list
    // below holds only 3 and 67.
    EXPECT_NE(S_OK, Put(3, Var(L"not a number")));
    ASSERT_EQ(2u, sink.changed.size());
    EXPECT_EQ(3, sink.changed[0]);
    EXPECT_EQ(67, sink.changed[1]);
    cp->Unadvise(cookie);
}

TEST_F(EventsTest, ClassInfoAndPropertyPages)
{
    ComRef<IProvideClassInfo2> info;
    ASSERT_EQ(S_OK, m_disp.As(IID_IProvideClassInfo2, info));
    GUID guid = GUID_NULL;
    ASSERT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid));
    EXPECT_TRUE(IsEqualGUID(guid, IID_DTestCtlEvents));
    // An unknown kind of GUID is refused.
    EXPECT_EQ(E_INVALIDARG, info->GetGUID(12345, &guid));

    ComRef<ISpecifyPropertyPages> pages;
    ASSERT_EQ(S_OK, m_disp.As(IID_ISpecifyPropertyPages, pages));
    CAUUID ids = {};
    ASSERT_EQ(S_OK, pages->GetPages(&ids));
    ASSERT_EQ(1u, ids.cElems);
    EXPECT_TRUE(IsEqualGUID(ids.pElems[0], CTestPage::guid));
    // GetPages allocates the array for its caller, who frees it with CoTaskMemFree.
    CoTaskMemFree(ids.pElems);

    ComRef<IPersist> persist;
    ASSERT_EQ(S_OK, m_disp.As(IID_IPersist, persist));
    CLSID clsid = CLSID_NULL;
    ASSERT_EQ(S_OK, persist->GetClassID(&clsid));
    EXPECT_TRUE(IsEqualCLSID(clsid, CTestCtrl::guid));

    ComRef<IOleObject> ole;
    ASSERT_EQ(S_OK, m_disp.As(IID_IOleObject, ole));
    DWORD misc = 0;
    ASSERT_EQ(S_OK, ole->GetMiscStatus(DVASPECT_CONTENT, &misc));
    EXPECT_EQ(DWORD(OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT), misc);
    ComRef<IEnumOLEVERB> verbs;
    // A success code that tells the container to read the verbs from the registry, so no
    // enumerator is needed here.
    EXPECT_EQ(OLE_S_USEREG, ole->EnumVerbs(verbs.out()));
}

// Runs without the fixture, so it starts and ends OLE itself.
TEST(OleFactoryTest, FactoryCountsObjectsAndLocks)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ComRef<IClassFactory> factory;
    ASSERT_EQ(S_OK, COleObjectFactory::GetClassObject(CTestCtrl::guid, IID_IClassFactory, factory.outv()));
    ComRef<IUnknown> none;
    const CLSID unknown = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, COleObjectFactory::GetClassObject(unknown, IID_IClassFactory, none.outv()));
    // S_OK although the factory is still held: this answer follows live objects and server locks,
    // not references to the factory.
    EXPECT_EQ(S_OK, COleObjectFactory::CanUnloadNow());

    // The counts are compared with this starting value, so the test does not assume that it is 0.
    const int live = CTestCtrl::s_nLive;
    {
        ComRef<IUnknown> obj;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, obj.outv()));
        EXPECT_EQ(live + 1, CTestCtrl::s_nLive);
        EXPECT_EQ(S_FALSE, COleObjectFactory::CanUnloadNow());
    }
    EXPECT_EQ(live, CTestCtrl::s_nLive);
    EXPECT_EQ(S_OK, COleObjectFactory::CanUnloadNow());

    // An interface the object lacks: nothing is left alive.
    ComRef<IUnknown> obj;
    // The control does not offer IClassFactory, so a control made for this request must be
    // destroyed again when the query fails.
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IClassFactory, obj.outv()));
    EXPECT_EQ(live, CTestCtrl::s_nLive);
    NoSink outer;
    // IUnknown is the one interface COM allows when aggregating, so the refusal is about the outer
    // object and not about the interface asked for.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IUnknown, obj.outv()));

    factory->LockServer(TRUE);
    EXPECT_EQ(S_FALSE, COleObjectFactory::CanUnloadNow());
    factory->LockServer(FALSE);
    EXPECT_EQ(S_OK, COleObjectFactory::CanUnloadNow());
    // Released by hand because the reference would otherwise go at the end of the scope, after
    // OleUninitialize. The other references are empty by now.
    factory.Reset();
    OleUninitialize();
}

} // namespace
