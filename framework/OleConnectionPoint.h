// Connection points of a control: the sinks advised for one outgoing interface.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

// One connection point. It lives inside its container object and forwards its reference
// count to the container's IUnknown.
class COleConnectionPoint : public IConnectionPoint {
public:
    // bDispatchSinks: a dispinterface, so a sink that only answers IDispatch is accepted.
    COleConnectionPoint(IUnknown* pOwner, IConnectionPointContainer* pContainer, REFIID iid,
                        BOOL bDispatchSinks);
    ~COleConnectionPoint();
    COleConnectionPoint(const COleConnectionPoint&) = delete;
    COleConnectionPoint& operator=(const COleConnectionPoint&) = delete;

    REFIID GetIID() const { return m_iid; }

    // The sinks advised now, each with a reference the caller releases (ReleaseSinks).
    std::vector<IUnknown*> GetSinks() const;
    static void ReleaseSinks(std::vector<IUnknown*>& sinks);
    size_t GetSinkCount() const;
    // Releases every sink (the owner is going away).
    void UnadviseAll();

    // IUnknown (delegates to the owner)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IConnectionPoint
    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

private:
    struct Connection {
        DWORD dwCookie;
        IUnknown* pSink;
    };

    IUnknown* m_pOwner;
    IConnectionPointContainer* m_pContainer;
    IID m_iid;
    std::vector<Connection> m_connections;
    BOOL m_bDispatchSinks;
    DWORD m_dwNextCookie = 1;
};

// An enumerator over the connection points of a container (owns its references).
HRESULT AfxCreateEnumConnectionPoints(const std::vector<IConnectionPoint*>& points,
                                      IEnumConnectionPoints** ppEnum);
