// Connection points and their enumerators.
#include "framework/OleConnectionPoint.h"

#include <algorithm>
#include <new>

namespace {

// A snapshot enumerator: IEnumConnections over CONNECTDATA, IEnumConnectionPoints over
// IConnectionPoint*. Every held element keeps one reference.
template <class Itf, class Elem, const IID* piid>
class CEnumSnapshot : public Itf {
public:
    // Takes one reference for each element on top of whatever the caller holds, so callers may
    // pass borrowed pointers. The object starts with m_cRef at 1, which is the reference handed to
    // its creator.
    explicit CEnumSnapshot(std::vector<Elem> items) : m_items(std::move(items))
    {
        for (Elem& e : m_items) AddRefElem(e);
    }
    virtual ~CEnumSnapshot()
    {
        for (Elem& e : m_items) ReleaseElem(e);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *piid)) {
            *ppv = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_cRef)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because the members are gone once delete this has run.
        const LONG n = InterlockedDecrement(&m_cRef);
        if (n == 0) delete this;
        return ULONG(n);
    }
    STDMETHODIMP Next(ULONG celt, Elem* rgelt, ULONG* pceltFetched) override
    {
        // A caller that asks for more than one element must supply pceltFetched, since a short
        // result could not be told otherwise.
        if (!rgelt || (celt > 1 && !pceltFetched)) return E_POINTER;
        ULONG n = 0;
        // Copies elements until celt or the snapshot runs out, and each copy gets a reference that
        // the caller releases. With 2 elements left and celt 3, n ends at 2 and the result is
        // S_FALSE.
        while (n < celt && m_pos < m_items.size()) {
            rgelt[n] = m_items[m_pos++];
            AddRefElem(rgelt[n]);
            ++n;
        }
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        // Comparing celt with what is left, rather than adding it to m_pos first, keeps the
        // position within the snapshot for very large values. Skipping too far parks it at the
        // end.
        const size_t left = m_items.size() - m_pos;
        if (celt > left) {
            m_pos = m_items.size();
            return S_FALSE;
        }
        m_pos += celt;
        return S_OK;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Itf** ppEnum) override
    {
        if (!ppEnum) return E_POINTER;
        // The constructor adds references for the copied elements, so the clone and this
        // enumerator can be released in either order. The clone starts at the current position,
        // not at the beginning.
        auto* p = new (std::nothrow) CEnumSnapshot(m_items);
        if (!p) return E_OUTOFMEMORY;
        p->m_pos = m_pos;
        *ppEnum = p;
        return S_OK;
    }

private:
    // Overloads on the element type let the template treat both kinds alike; null pointers are
    // passed over.
    static void AddRefElem(CONNECTDATA& c) { if (c.pUnk) c.pUnk->AddRef(); }
    static void ReleaseElem(CONNECTDATA& c) { if (c.pUnk) c.pUnk->Release(); }
    static void AddRefElem(IConnectionPoint* p) { if (p) p->AddRef(); }
    static void ReleaseElem(IConnectionPoint* p) { if (p) p->Release(); }

    LONG m_cRef = 1;
    std::vector<Elem> m_items;
    size_t m_pos = 0;
};

using CEnumConnections = CEnumSnapshot<IEnumConnections, CONNECTDATA, &IID_IEnumConnections>;
using CEnumConnectionPoints = CEnumSnapshot<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints>;

} // namespace

// Owner and container are stored without a reference. The point is part of the container, so
// counting them would be a cycle that keeps the control alive for good.
COleConnectionPoint::COleConnectionPoint(IUnknown* pOwner, IConnectionPointContainer* pContainer, REFIID iid,
                                         BOOL bDispatchSinks)
    : m_pOwner(pOwner), m_pContainer(pContainer), m_iid(iid), m_bDispatchSinks(bDispatchSinks)
{
}

COleConnectionPoint::~COleConnectionPoint() { UnadviseAll(); }

// Callers loop over this copy instead of m_connections, because a sink may call Advise or Unadvise
// while it is being notified and so change the list. The added references keep a sink valid even
// if it is unadvised halfway.
std::vector<IUnknown*> COleConnectionPoint::GetSinks() const
{
    std::vector<IUnknown*> sinks;
    sinks.reserve(m_connections.size());
    for (const Connection& c : m_connections) {
        c.pSink->AddRef();
        sinks.push_back(c.pSink);
    }
    return sinks;
}

void COleConnectionPoint::ReleaseSinks(std::vector<IUnknown*>& sinks)
{
    for (IUnknown* p : sinks) p->Release();
    sinks.clear();
}

size_t COleConnectionPoint::GetSinkCount() const { return m_connections.size(); }

void COleConnectionPoint::UnadviseAll()
{
    // The list is emptied before the first Release, so a sink whose destruction calls back into
    // this point finds no connections and nothing is released twice.
    std::vector<Connection> old;
    old.swap(m_connections);
    for (Connection& c : old) c.pSink->Release();
}

STDMETHODIMP COleConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A client that holds just this connection point keeps the whole control alive, since the count is
// the owner's.
STDMETHODIMP_(ULONG) COleConnectionPoint::AddRef() { return m_pOwner->AddRef(); }
STDMETHODIMP_(ULONG) COleConnectionPoint::Release() { return m_pOwner->Release(); }

STDMETHODIMP COleConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID) return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC) return E_POINTER;
    *ppCPC = m_pContainer;
    m_pContainer->AddRef();
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    // On success pSink holds the pointer for the requested interface itself, merely typed as
    // IUnknown. The code that notifies sinks relies on this when it casts the pointer back. The
    // reference from QueryInterface becomes the connection's own, so no AddRef follows.
    IUnknown* pSink = nullptr;
    // The sink must speak the outgoing interface; a dispinterface also accepts IDispatch.
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&pSink))) || !pSink) {
        pSink = nullptr;
        if (!m_bDispatchSinks ||
            FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pSink))) || !pSink)
            return CONNECT_E_CANNOTCONNECT;
    }
    // Cookies count up from 1 and are not handed out again after Unadvise; a failed Advise leaves
    // 0 in *pdwCookie.
    const DWORD cookie = m_dwNextCookie++;
    m_connections.push_back({cookie, pSink});
    *pdwCookie = cookie;
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::Unadvise(DWORD dwCookie)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [dwCookie](const Connection& c) { return c.dwCookie == dwCookie; });
    if (it == m_connections.end()) return CONNECT_E_NOCONNECTION;
    // The entry leaves the list before its sink is released, because Release may run sink code
    // that calls back here and would make the iterator invalid.
    IUnknown* pSink = it->pSink;
    m_connections.erase(it);
    pSink->Release();
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (!ppEnum) return E_POINTER;
    // The items borrow the connections' pointers; the enumerator's constructor adds the
    // references, so nothing needs releasing here if the allocation fails.
    std::vector<CONNECTDATA> items;
    for (const Connection& c : m_connections) items.push_back({c.pSink, c.dwCookie});
    *ppEnum = new (std::nothrow) CEnumConnections(std::move(items));
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT AfxCreateEnumConnectionPoints(const std::vector<IConnectionPoint*>& points,
                                      IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum) return E_POINTER;
    *ppEnum = new (std::nothrow) CEnumConnectionPoints(points);
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}
