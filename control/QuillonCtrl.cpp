#include "control/QuillonCtrl.h"

#include "control/QuillonApp.h"
#include "control/QuillonPropPage.h"
#include "framework/OleRegistry.h"
#include "quillon_idl.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CQuillonCtrl, COleControl)

BEGIN_MESSAGE_MAP(CQuillonCtrl, COleControl)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQuillonCtrl, COleControl)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQuillonCtrl, COleControl)
    EVENT_CUSTOM_ID("MouseDown", eventidMouseDown, FireMouseDown, VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS)
    EVENT_CUSTOM_ID("MouseUp", eventidMouseUp, FireMouseUp, VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS)
END_EVENT_MAP()

BEGIN_PROPPAGEIDS(CQuillonCtrl, 1)
    PROPPAGEID(CLSID_QuillonPropPage)
END_PROPPAGEIDS(CQuillonCtrl)

// {AF250A04-6E2C-4A54-A17C-847395855092}
IMPLEMENT_OLECREATE_EX(CQuillonCtrl, "QUILLON.QuillonCtrl.1", 0xaf250a04, 0x6e2c, 0x4a54, 0xa1, 0x7c, 0x84, 0x73,
                       0x95, 0x85, 0x50, 0x92)

IMPLEMENT_OLETYPELIB(CQuillonCtrl, LIBID_QUILLONLib, _wVerMajor, _wVerMinor)

static const DWORD kQuillonOleMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                                     OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

IMPLEMENT_OLECTLTYPE(CQuillonCtrl, IDS_QUILLON, kQuillonOleMisc)

BOOL CQuillonCtrl::CQuillonCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(), IDS_QUILLON, IDB_QUILLON,
                                          afxRegApartmentThreading, kQuillonOleMisc, LIBID_QUILLONLib, _wVerMajor,
                                          _wVerMinor);
    return AfxOleUnregisterClass(GetClassID(), GetProgID());
}

CQuillonCtrl::CQuillonCtrl() : m_bShowToobar(TRUE), m_bShowLayoutBar(FALSE)
{
    InitializeIIDs(&DIID__DQuillon, &DIID__DQuillonEvents);
}

CQuillonCtrl::~CQuillonCtrl()
{
}

void CQuillonCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& /*rcInvalid*/)
{
    pdc->FillRect(rcBounds, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
}

void CQuillonCtrl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, MAKELONG(_wVerMinor, _wVerMajor));
    COleControl::DoPropExchange(pPX);
    PX_String(pPX, "DrawingFile", m_strDrawingFile);
    PX_Bool(pPX, "ShowToobar", m_bShowToobar);
    PX_Bool(pPX, "ShowLayoutBar", m_bShowLayoutBar);
}

void CQuillonCtrl::OnResetState()
{
    COleControl::OnResetState();
}

void CQuillonCtrl::FireMouseDown(short nButton, short nShift, long x, long y)
{
    FireEvent(eventidMouseDown, nButton, nShift, x, y);
}

void CQuillonCtrl::FireMouseUp(short nButton, short nShift, long x, long y)
{
    FireEvent(eventidMouseUp, nButton, nShift, x, y);
}

void CQuillonCtrl::FireLeftMouseDown(UINT nFlags, int x, int y)
{
    FireMouseDown(1, static_cast<short>(nFlags), x, y);
}

void CQuillonCtrl::FireLeftMouseUp(UINT nFlags, int x, int y)
{
    FireMouseUp(1, static_cast<short>(nFlags), x, y);
}
