// The control's events reach the sinks advised through its connection point.
#include <gtest/gtest.h>

#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "control/QuillonCtrl.h"
#include "quillon_idl.h"

namespace {

// One recorded call. The variants are deep copies owned by the sink, whose destructor clears them.
struct FiredEvent
{
    DISPID dispid;
    std::vector<VARIANT> args; // in COM order: last parameter first
};

// Keeps every event it is sent, for the test to examine later. It lives on the stack, so Release
// only counts and never deletes. The count starts at 1 for the test's own hold on it.
class RecordingSink : public IDispatch
{
public:
    std::vector<FiredEvent> events;
    ULONG refs = 1;

    ~RecordingSink()
    {
        for (auto& e : events)
            for (auto& v : e.args)
                VariantClear(&v);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // The sink also answers to the id of the event interface, which is a dispatch interface
        // and so is served by the same IDispatch pointer.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__DQuillonEvents)
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The arguments belong to the caller and are valid only during the call, so each one is copied
    // before it returns.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        FiredEvent e{dispid, {}};
        for (UINT i = 0; i < params->cArgs; ++i)
        {
            VARIANT v;
            // VariantCopy clears its destination first, so the destination must be a valid empty
            // variant and not stack garbage.
            VariantInit(&v);
            VariantCopy(&v, &params->rgvarg[i]);
            // Copies the structure without duplicating what it points to. The local v is not
            // cleared, so ownership passes to the recorded event.
            e.args.push_back(v);
        }
        events.push_back(e);
        return S_OK;
    }
};

// Creates a control without a window and looks up the connection point for its events. Tests
// advise their own sinks there.
class QuillonCtrlEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OleInitialize(nullptr);
        m_pCtrl = static_cast<CQuillonCtrl*>(RUNTIME_CLASS(CQuillonCtrl)->CreateObject());
        ASSERT_NE(m_pCtrl, nullptr);
        m_pUnk = m_pCtrl->GetControllingUnknown();
        m_pUnk->AddRef();
        IConnectionPointContainer* pContainer = nullptr;
        ASSERT_EQ(m_pUnk->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer)),
                  S_OK);
        ASSERT_EQ(pContainer->FindConnectionPoint(DIID__DQuillonEvents, &m_pPoint), S_OK);
        // FindConnectionPoint gave out its own reference, so the container interface is no longer
        // needed.
        pContainer->Release();
    }
    void TearDown() override
    {
        if (m_pPoint)
            m_pPoint->Release();
        if (m_pUnk)
            m_pUnk->Release();
        OleUninitialize();
    }

    CQuillonCtrl* m_pCtrl = nullptr;
    IUnknown* m_pUnk = nullptr;
    IConnectionPoint* m_pPoint = nullptr;
};

} // namespace

// Fires one event of each kind with different values, so that swapped or truncated parameters show
// up.
TEST_F(QuillonCtrlEvents, MouseDownAndUpCarryButtonOneTheKeyFlagsAndThePosition)
{
    RecordingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(m_pPoint->Advise(&sink, &cookie), S_OK);

    m_pCtrl->FireLeftMouseDown(MK_LBUTTON | MK_SHIFT, 10, 20);
    m_pCtrl->FireLeftMouseUp(MK_CONTROL, -3, 70000);

    ASSERT_EQ(sink.events.size(), 2u);
    struct Expected
    {
        DISPID dispid;
        short shift;
        // These are the standard ids of MouseDown and MouseUp. The first shift value is 1 | 4 = 5.
        // The position 70000 does not fit in 16 bits and -3 checks the sign.
        long x, y;
    } expected[] = {{-605, MK_LBUTTON | MK_SHIFT, 10, 20}, {-607, MK_CONTROL, -3, 70000}};
    for (size_t i = 0; i < 2; ++i)
    {
        const FiredEvent& e = sink.events[i];
        EXPECT_EQ(e.dispid, expected[i].dispid);
        ASSERT_EQ(e.args.size(), 4u);
        // Arguments arrive last parameter first, so args[3] is the button, args[2] the key flags,
        // args[1] x and args[0] y.
        EXPECT_EQ(e.args[3].vt, VT_I2);
        EXPECT_EQ(e.args[3].iVal, 1);
        EXPECT_EQ(e.args[2].vt, VT_I2);
        EXPECT_EQ(e.args[2].iVal, expected[i].shift);
        EXPECT_EQ(e.args[1].vt, VT_I4);
        EXPECT_EQ(e.args[1].lVal, expected[i].x);
        EXPECT_EQ(e.args[0].vt, VT_I4);
        EXPECT_EQ(e.args[0].lVal, expected[i].y);
    }

    ASSERT_EQ(m_pPoint->Unadvise(cookie), S_OK);
    // Fired after Unadvise, so the count of recorded events must stay at 2.
    m_pCtrl->FireLeftMouseDown(MK_LBUTTON, 1, 1);
    EXPECT_EQ(sink.events.size(), 2u);
    // Back to the initial 1: every reference taken while the sink was advised has been released.
    EXPECT_EQ(sink.refs, 1u);
}

// Both sinks get the first event. After the first sink is removed by its cookie only the second
// gets the next one, which leaves the counts at 1 and 2.
TEST_F(QuillonCtrlEvents, EverySinkAdvisedReceivesTheEvent)
{
    RecordingSink first, second;
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(m_pPoint->Advise(&first, &c1), S_OK);
    ASSERT_EQ(m_pPoint->Advise(&second, &c2), S_OK);
    EXPECT_NE(c1, c2);
    m_pCtrl->FireLeftMouseDown(MK_LBUTTON, 5, 6);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 1u);
    m_pPoint->Unadvise(c1);
    m_pCtrl->FireLeftMouseUp(0, 5, 6);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 2u);
    // The sinks are local variables, so the last one still connected is detached before it goes
    // out of scope.
    m_pPoint->Unadvise(c2);
}
