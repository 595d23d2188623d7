// The test control and property page.
#include "OleTestControl.h"

#include <cstring>
#include <stdexcept>
#include <vector>

// {6E2B7C10-5A41-4C8B-9C7D-1F0A2B3C4D01}
const IID IID_DTestCtl = {0x6e2b7c10, 0x5a41, 0x4c8b, {0x9c, 0x7d, 0x1f, 0x0a, 0x2b, 0x3c, 0x4d, 0x01}};
// {6E2B7C10-5A41-4C8B-9C7D-1F0A2B3C4D02}
const IID IID_DTestCtlEvents = {0x6e2b7c10, 0x5a41, 0x4c8b, {0x9c, 0x7d, 0x1f, 0x0a, 0x2b, 0x3c, 0x4d, 0x02}};
// {6E2B7C10-5A41-4C8B-9C7D-1F0A2B3C4D03}
const GUID LIBID_TestCtlLib = {0x6e2b7c10, 0x5a41, 0x4c8b, {0x9c, 0x7d, 0x1f, 0x0a, 0x2b, 0x3c, 0x4d, 0x03}};

// Implements an OLE control whose dispatch methods and message handlers record what they received
// in public members, plus a property page bound to the control's "File" property. A caller enters
// through IDispatch, the dispatch map routes the DISPID to a member function, and the effect is
// read back from the object that s_pLast points to. The static pointers and counters are shared by
// all instances and have no locking. The page takes its dialog from a template built in memory.
CTestCtrl* CTestCtrl::s_pLast = nullptr;
int CTestCtrl::s_nLive = 0;
// -1 means OnReleaseMessage has not run yet; 0 is a real result, meaning no control was left
// alive.
int CTestCtrl::s_nLiveAfterSelfRelease = -1;
CTestPage* CTestPage::s_pLast = nullptr;

IMPLEMENT_DYNCREATE(CTestCtrl, COleControl)
// {6E2B7C10-5A41-4C8B-9C7D-1F0A2B3C4D04}
IMPLEMENT_OLECREATE_EX(CTestCtrl, "QuillonTest.TestCtrl.1", 0x6e2b7c10, 0x5a41, 0x4c8b, 0x9c, 0x7d, 0x1f, 0x0a,
                       0x2b, 0x3c, 0x4d, 0x04)
IMPLEMENT_OLETYPELIB(CTestCtrl, LIBID_TestCtlLib, 1, 0)
IMPLEMENT_OLECTLTYPE(CTestCtrl, 0, OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT)

BEGIN_PROPPAGEIDS(CTestCtrl, 1)
    PROPPAGEID(CTestPage::guid)
END_PROPPAGEIDS(CTestCtrl)

BOOL CTestCtrl::CTestCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister) return AfxOleUnregisterClass(GetClassID(), GetProgID());
    // The trailing 1, 0 is the type library version and must agree with IMPLEMENT_OLETYPELIB
    // above.
    return AfxOleRegisterControlClassEx(AfxGetInstanceHandle(), GetClassID(), GetProgID(), "Test Control", 1,
                                        afxRegApartmentThreading, 0x20191, LIBID_TestCtlLib, 1, 0);
}

// The VTS_ lists in the dispatch map must describe the same parameters as the C++ signatures, in
// the same order. Flag shares OnFileChanged with File, so a put to either one raises
// m_nFileChanged.
BEGIN_MESSAGE_MAP(CTestCtrl, COleControl)
    ON_WM_CREATE()
    ON_MESSAGE(kReleaseMessage, OnReleaseMessage)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CTestCtrl, COleControl)
    DISP_PROPERTY_NOTIFY_ID(CTestCtrl, "File", 1, m_strFile, OnFileChanged, VT_BSTR)
    DISP_PROPERTY_NOTIFY_ID(CTestCtrl, "Flag", 2, m_bFlag, OnFileChanged, VT_BOOL)
    DISP_PROPERTY_ID(CTestCtrl, "Level", 3, m_nLevel, VT_I2)
    DISP_PROPERTY_ID(CTestCtrl, "Scale", 4, m_dScale, VT_R8)
    DISP_PROPERTY_EX_ID(CTestCtrl, "Expose", 7, GetExpose, SetExpose, VT_BOOL)
    DISP_PROPERTY_EX_ID(CTestCtrl, "Title", 8, GetTitle, SetTitle, VT_BSTR)
    DISP_FUNCTION_ID(CTestCtrl, "Open", 26, Open, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CTestCtrl, "Add", 27, Add, VT_I2, VTS_I2 VTS_I2)
    DISP_FUNCTION_ID(CTestCtrl, "Mix", 28, Mix, VT_I4, VTS_I2 VTS_I4 VTS_R4 VTS_R8 VTS_BOOL)
    DISP_FUNCTION_ID(CTestCtrl, "Describe", 29, Describe, VT_BSTR, VTS_BSTR VTS_I2)
    DISP_FUNCTION_ID(CTestCtrl, "GetPair", 30, GetPair, VT_I2, VTS_I2 VTS_PBSTR VTS_PBSTR)
    DISP_FUNCTION_ID(CTestCtrl, "ReadBuffer", 31, ReadBuffer, VT_I2, VTS_PUI1 VTS_I4)
    DISP_FUNCTION_ID(CTestCtrl, "TakeVariant", 32, TakeVariant, VT_I2, VTS_VARIANT)
    DISP_FUNCTION_ID(CTestCtrl, "Fire", 33, Fire, VT_EMPTY, VTS_I2 VTS_I2)
    DISP_PROPERTY_PARAM_ID(CTestCtrl, "Tag", 67, GetTag, SetTag, VT_BSTR, VTS_I2)
    DISP_STOCKFUNC_ABOUTBOX()
    DISP_FUNCTION_ID(CTestCtrl, "TakeSized", 73, TakeSized, VT_I2, VTS_VARIANT VTS_UI8)
END_DISPATCH_MAP()

CTestCtrl::CTestCtrl()
{
    InitializeIIDs(&IID_DTestCtl, &IID_DTestCtlEvents);
    s_pLast = this;
    ++s_nLive;
}

CTestCtrl::~CTestCtrl()
{
    // With controls A then B, destroying A leaves s_pLast on B; destroying B clears it and does
    // not go back to A.
    if (s_pLast == this) s_pLast = nullptr;
    --s_nLive;
}

void CTestCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    ++m_nDraw;
    // Only the latest bounds are kept. The invalid rectangle is ignored, so the whole control is
    // filled each time.
    m_rcLastDraw = rcBounds;
    ::FillRect(pdc->m_hDC, &rcBounds, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
}

// One function serves both loading and saving, with pPX deciding the direction, so the order of
// the calls is part of the stored format.
void CTestCtrl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, 0x10002);
    COleControl::DoPropExchange(pPX);
    PX_String(pPX, "File", m_strFile);
    PX_Bool(pPX, "Flag", m_bFlag);
    // The defaults differ from the member initialisers (7 against 3 here), so a value seen after
    // loading tells whether the default was applied or the member was left alone.
    PX_Short(pPX, "Level", m_nLevel, 7);
    PX_Double(pPX, "Scale", m_dScale, 2.5);
    PX_Float(pPX, "Angle", m_fAngle, 0.25f);
    PX_Long(pPX, "Count", m_lCount);
    PX_String(pPX, "Title", m_strTitle, "untitled");
}

BOOL CTestCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Counted before the F5 test, so swallowed keys are included.
    ++m_nPreTranslate;
    // F5 is this control's hot key.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) return TRUE;
    return COleControl::PreTranslateMessage(pMsg);
}

void CTestCtrl::AboutBox() { ++m_nAbout; }

int CTestCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A result of -1 makes window creation fail, so m_nCreate counts only windows the base class
    // accepted.
    if (COleControl::OnCreate(lpCreateStruct) == -1) return -1;
    ++m_nCreate;
    m_hWndCreateParent = lpCreateStruct->hwndParent;
    return 0;
}

LRESULT CTestCtrl::OnReleaseMessage(WPARAM, LPARAM lParam)
{
    // The sender gives up the reference carried in lParam. If it was the last one on this control,
    // the destructor has already lowered s_nLive when Release returns, for example from 1 to 0.
    reinterpret_cast<IUnknown*>(lParam)->Release();
    // This object may be gone now: only statics from here on.
    s_nLiveAfterSelfRelease = s_nLive;
    return 0;
}

void CTestCtrl::OnFileChanged()
{
    ++m_nFileChanged;
    // Holds the current File text even when Flag was the property that changed.
    m_strLastCall = "OnFileChanged:" + m_strFile;
    SetModifiedFlag();
}

BOOL CTestCtrl::GetExpose() { return m_bExpose; }
void CTestCtrl::SetExpose(BOOL bValue)
{
    m_bExpose = bValue;
    SetModifiedFlag();
}
// Returns a fresh BSTR that the caller must free, as Describe and GetTag do.
BSTR CTestCtrl::GetTitle() { return m_strTitle.AllocSysString(); }
void CTestCtrl::SetTitle(LPCTSTR pszTitle) { m_strTitle = pszTitle; }

void CTestCtrl::Open(LPCTSTR pszName)
{
    // The exception leaves before m_strLastCall is written, so the earlier text survives.
    if (CString(pszName) == "throw") throw std::runtime_error("open failed");
    m_strLastCall = CString("Open:") + pszName;
}

// The sum is formed as int and then narrowed, so 32767 + 1 comes back as -32768.
short CTestCtrl::Add(short a, short b) { return short(a + b); }

long CTestCtrl::Mix(short s, long l, float f, double d, BOOL b)
{
    // Mix(1, 2, 1.5, 2.25, TRUE) records "Mix:1,2,1.50,2.250,1" and returns 3.
    m_strLastCall.Format("Mix:%d,%ld,%.2f,%.3f,%d", s, l, double(f), d, b);
    return long(s) + l;
}

BSTR CTestCtrl::Describe(LPCTSTR pszText, short nRepeat)
{
    CString s;
    // A zero or negative nRepeat skips the loop and yields an empty BSTR.
    for (short i = 0; i < nRepeat; ++i) s += pszText;
    return s.AllocSysString();
}

short CTestCtrl::GetPair(short nIndex, BSTR* pTag, BSTR* pValue)
{
    // A bad index returns before either BSTR is touched, so the caller still owns the old values.
    if (nIndex < 0 || nIndex > 2) return -1;
    // Both parameters are in/out: each must hold null or a valid BSTR on entry, because the old
    // string is freed before being replaced.
    SysFreeString(*pTag);
    SysFreeString(*pValue);
    CString tag;
    tag.Format("TAG%d", nIndex);
    *pTag = tag.AllocSysString();
    *pValue = m_strTags[nIndex].AllocSysString();
    return 0;
}

short CTestCtrl::ReadBuffer(unsigned char* pBuffer, long nSize)
{
    // The first byte must be saved before 0xEE overwrites it. nSize is only recorded, so a
    // non-null buffer needs at least one writable byte whatever nSize says.
    m_bFirstByte = pBuffer ? pBuffer[0] : 0;
    m_lBufferSize = nSize;
    if (pBuffer) pBuffer[0] = 0xEE;
    return 0;
}

short CTestCtrl::TakeVariant(const VARIANT& v)
{
    // Only the type tag is kept, so nothing in the caller's VARIANT needs copying or freeing.
    m_vtLastVariant = V_VT(&v);
    return 0;
}

short CTestCtrl::TakeSized(const VARIANT& v, ULONGLONG nSize)
{
    m_vtLastVariant = V_VT(&v);
    m_ullSize = nSize;
    return 0;
}

BSTR CTestCtrl::GetTag(short nIndex)
{
    // A bad index reads as an empty string, and SetTag ignores it, so neither reports an error.
    if (nIndex < 0 || nIndex > 2) return CString().AllocSysString();
    return m_strTags[nIndex].AllocSysString();
}

void CTestCtrl::SetTag(short nIndex, LPCTSTR pszValue)
{
    if (nIndex >= 0 && nIndex <= 2) m_strTags[nIndex] = pszValue;
}

// The fixed coordinates expose narrowing and sign loss: 123456 cut to 16 bits would arrive as
// -7616.
void CTestCtrl::Fire(short nButton, short nShift) { FireMouseDown(nButton, nShift, 123456L, -7L); }

// ---------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CTestPage, COlePropertyPage)
// {6E2B7C10-5A41-4C8B-9C7D-1F0A2B3C4D05}
IMPLEMENT_OLECREATE_EX(CTestPage, "QuillonTest.TestPage.1", 0x6e2b7c10, 0x5a41, 0x4c8b, 0x9c, 0x7d, 0x1f, 0x0a,
                       0x2b, 0x3c, 0x4d, 0x05)

BOOL CTestPage::CTestPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister) return AfxOleUnregisterClass(GetClassID(), nullptr);
    return AfxOleRegisterPropertyPageClassEx(AfxGetInstanceHandle(), GetClassID(), "Test Page",
                                             afxRegApartmentThreading);
}

CTestPage::CTestPage() : COlePropertyPage(100, 101)
{
    // The template is static data, so the pointer outlives the page.
    SetDialogTemplate(TestPageTemplate());
    s_pLast = this;
}

void CTestPage::DoDataExchange(CDataExchange* pDX)
{
    // DDP_Text comes before DDX_Text so that on loading the property reaches m_strFile before the
    // edit box is filled from it. DDP_PostProcessing goes last to finish property writes on
    // saving.
    DDP_Text(pDX, 100, m_strFile, "File");
    DDX_Text(pDX, 100, m_strFile);
    DDP_PostProcessing(pDX);
}

LPCDLGTEMPLATE TestPageTemplate()
{
    // DLGTEMPLATE, no menu, default class, no title, then one DWORD-aligned edit item.
    static std::vector<WORD> words = [] {
        // The zero fill supplies the menu, class and title words and the fields not set below.
        // Only 25 of the 64 words are used.
        std::vector<WORD> w(64, 0);
        auto* dlg = reinterpret_cast<DLGTEMPLATE*>(w.data());
        dlg->style = WS_CHILD | DS_CONTROL;
        dlg->cdit = 1;
        dlg->cx = 200;
        dlg->cy = 60;
        size_t pos = sizeof(DLGTEMPLATE) / sizeof(WORD);
        pos += 3;  // menu, class, title
        // Item templates must start on a DWORD boundary, meaning an even WORD index. Here 9 header
        // words plus 3 give 12, so nothing is skipped.
        if (pos % 2) ++pos;
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(&w[pos]);
        item->style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
        item->x = 10;
        item->y = 10;
        item->cx = 150;
        item->cy = 14;
        // Must match the control ID used in DoDataExchange.
        item->id = 100;
        pos += sizeof(DLGITEMTEMPLATE) / sizeof(WORD);
        // 0xFFFF announces that a predefined class atom follows instead of a class name string.
        w[pos++] = 0xFFFF;
        w[pos++] = 0x0081;  // edit class
        w[pos++] = 0;       // no text
        w[pos++] = 0;       // no creation data
        return w;
    }();
    return reinterpret_cast<LPCDLGTEMPLATE>(words.data());
}
