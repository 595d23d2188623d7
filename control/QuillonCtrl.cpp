#include "control/QuillonCtrl.h"

#include "control/QuillonApp.h"
#include "control/QuillonPropPage.h"
#include "framework/OleRegistry.h"
#include "kit/OdError.h"
#include "kit/db/DbDictionary.h"

#include <algorithm>
#include <vector>
#include "quillon_idl.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CQuillonCtrl, COleControl)

namespace {

struct ToolCommand
{
    UINT nID;
    const char* pszTip;
};

// The commands of the toolbar buttons, in toolbar order.
const UINT kToolButtons[CQuillonCtrl::kToolButtonCount] = {1144, 1145, 1146, 1147, 1148, 1152,
                                                           1153, 1154, 1151, 1150, 1149};

// Every command of the control with its tooltip text.
const ToolCommand kCommands[] = {
    {1144, "Zoom All (A)"},
    {1145, "Zoom Window (W)"},
    {1146, "Zoom Out (-)"},
    {1147, "Zoom In (+)"},
    {1148, "Pan (P)"},
    {1149, "Print"},
    {1150, "Print View"},
    {1151, "Print Setting"},
    {1152, "Layers "},
    {1153, "background Color"},
    {1154, "Rotate"},
    {1155, "Export"},
    {1156, "Measure"},
    {1157, "calculate polygon area"},
    {1158, "Red Line"},
    {1159, "Text Box Markup"},
    {1160, "Rectang Markup "},
    {1161, "Round Rectang Markup  "},
    {1162, "Ellipse Markup"},
    {1163, " Cloud Markup "},
};

// Used both for the registry entry and for the control's own type, so a host reads the same flags
// before and after it creates the control. They ask the host, among other things, to activate the
// control as soon as it is visible and to set the client site before it loads the saved state.
const DWORD kQuillonOleMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;


} // namespace

BEGIN_MESSAGE_MAP(CQuillonCtrl, COleControl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_NOTIFY_RANGE(TTN_GETDISPINFOA, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY(CTN_SELECTIONCHANGED, CQuillonCtrl::kLayoutBarId, OnLayoutTabChanged)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQuillonCtrl, COleControl)
    DISP_PROPERTY_NOTIFY_ID(CQuillonCtrl, "DrawingFile", 1, m_strDrawingFile, OnDrawingFileChanged, VT_BSTR)
    DISP_PROPERTY_NOTIFY_ID(CQuillonCtrl, "FontPath", 2, m_strFontPath, OnFontPathChanged, VT_BSTR)
    DISP_PROPERTY_NOTIFY_ID(CQuillonCtrl, "ShowToobar", 3, m_bShowToobar, OnShowToobarChanged, VT_BOOL)
    DISP_PROPERTY_NOTIFY_ID(CQuillonCtrl, "EnableContextMenu", 4, m_bEnableContextMenu, OnEnableContextMenuChanged,
                            VT_BOOL)
    DISP_PROPERTY_NOTIFY_ID(CQuillonCtrl, "ShowLayoutBar", 5, m_bShowLayoutBar, OnShowLayoutBarChanged, VT_BOOL)
    DISP_PROPERTY_NOTIFY_ID(CQuillonCtrl, "Background", 6, m_nBackground, OnBackgroundChanged, VT_I2)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "bExposeMouseEvent", 7, GetbExposeMouseEvent, SetbExposeMouseEvent, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "bRealTimePan", 8, GetbRealTimePan, SetbRealTimePan, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintNoWindow", 9, GetPrintNoWindow, SetPrintNoWindow, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintBlackAndWhite", 10, GetPrintBlackAndWhite, SetPrintBlackAndWhite, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintScale", 11, GetPrintScale, SetPrintScale, VT_R8)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintScaleType", 12, GetPrintScaleType, SetPrintScaleType, VT_I2)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintType", 13, GetPrintType, SetPrintType, VT_I2)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "UseDefaultPenWidth", 14, GetUseDefaultPenWidth, SetUseDefaultPenWidth, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "UseDefaultPrint", 15, GetUseDefaultPrint, SetUseDefaultPrint, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "ShowHyperlink", 16, GetShowHyperlink, SetShowHyperlink, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "OpenZoomextend", 17, GetOpenZoomextend, SetOpenZoomextend, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "BlackAndWhite", 18, GetBlackAndWhite, SetBlackAndWhite, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "ExtractBlocksCount", 19, GetExtractBlocksCount, SetExtractBlocksCount, VT_I4)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "CurBlockValuesCount", 20, GetCurBlockValuesCount, SetCurBlockValuesCount,
                        VT_I4)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "CurBlkName", 21, GetCurBlkName, SetCurBlkName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintLandscape", 22, GetPrintLandscape, SetPrintLandscape, VT_I2)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "PrintMarkup", 23, GetPrintMarkup, SetPrintMarkup, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "FillTrueTypeFont", 24, GetFillTrueTypeFont, SetFillTrueTypeFont, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuillonCtrl, "SelectEntCount", 25, GetSelectEntCount, SetSelectEntCount, VT_I4)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetDwgFile", 26, SetDwgFile, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoomAll", 27, ZoomAll, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoomIn", 28, ZoomIn, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoomOut", 29, ZoomOut, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "Pan", 30, Pan, VT_EMPTY, VTS_I2 VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoomWindow", 31, ZoomWindow, VT_EMPTY, VTS_I2 VTS_I2 VTS_I2 VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoomRectByMouse", 32, ZoomRectByMouse, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "PanByMouse", 33, PanByMouse, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "Print", 34, Print, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "Rotate", 35, Rotate, VT_EMPTY, VTS_R4)
    DISP_FUNCTION_ID(CQuillonCtrl, "Layer", 36, Layer, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "GetLastError", 37, GetLastError, VT_BSTR, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "PrintA", 38, PrintA, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetPrintArea", 39, SetPrintArea, VT_EMPTY, VTS_I2 VTS_I2 VTS_I2 VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetAllPenWidth", 40, SetAllPenWidth, VT_EMPTY, VTS_R8)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetPenWidth", 41, SetPenWidth, VT_EMPTY, VTS_I2 VTS_R8)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoomWinDrawingUnit", 42, ZoomWinDrawingUnit, VT_EMPTY,
                     VTS_R8 VTS_R8 VTS_R8 VTS_R8 VTS_R8 VTS_R8)
    DISP_FUNCTION_ID(CQuillonCtrl, "LoadMarkupFile", 43, LoadMarkupFile, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CQuillonCtrl, "SaveMarkupFile", 44, SaveMarkupFile, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CQuillonCtrl, "Measure", 45, Measure, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "Area", 46, Area, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "MarkerRedLine", 47, MarkerRedLine, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "MarkerText", 48, MarkerText, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "MarkerRect", 49, MarkerRect, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "MarkerCircleRect", 50, MarkerCircleRect, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "MarkerEllipse", 51, MarkerEllipse, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "MarkerCound", 52, MarkerCound, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "DelAllMarkup", 53, DelAllMarkup, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "AddFontPath", 54, AddFontPath, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CQuillonCtrl, "ExtractBlockAttByWindow", 55, ExtractBlockAttByWindow, VT_I2, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetCurBlockIndex", 56, SetCurBlockIndex, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "GetCurBlockDataValuebyIndex", 57, GetCurBlockDataValuebyIndex, VT_I2,
                     VTS_I2 VTS_PBSTR VTS_PBSTR)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetTrueTextFill", 58, SetTrueTextFill, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "SelectEntityBegin", 59, SelectEntityBegin, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "ClearSelectEnitities", 60, ClearSelectEnitities, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "GetHandleByIndex", 61, GetHandleByIndex, VT_BSTR, VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "SelectEntityEnd", 62, SelectEntityEnd, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "SelectEntityBegin2", 63, SelectEntityBegin2, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "SelectEntityEnd2", 64, SelectEntityEnd2, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "ZoombyEnt", 65, ZoombyEnt, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CQuillonCtrl, "AppendSelectedEnt", 66, AppendSelectedEnt, VT_I2, VTS_BSTR)
    DISP_PROPERTY_PARAM_ID(CQuillonCtrl, "CurBlkTagByIndex", 67, GetCurBlkTagByIndex, SetCurBlkTagByIndex, VT_BSTR,
                           VTS_I2)
    DISP_PROPERTY_PARAM_ID(CQuillonCtrl, "CurBlkValueByIndex", 68, GetCurBlkValueByIndex, SetCurBlkValueByIndex,
                           VT_BSTR, VTS_I2)
    DISP_FUNCTION_ID(CQuillonCtrl, "SetViewArea", 69, SetViewArea, VT_I2, VTS_R8 VTS_R8 VTS_R8 VTS_R8 VTS_R8 VTS_R8)
    DISP_FUNCTION_ID(CQuillonCtrl, "ReadFileBuffer", 71, ReadFileBuffer, VT_I2, VTS_PUI1 VTS_I4)
    DISP_FUNCTION_ID(CQuillonCtrl, "InputArray", 72, InputArray, VT_I2, VTS_VARIANT)
    DISP_FUNCTION_ID(CQuillonCtrl, "InputArray2", 73, InputArray2, VT_I2, VTS_VARIANT VTS_UI8)
    DISP_STOCKFUNC_ABOUTBOX()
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

IMPLEMENT_OLECTLTYPE(CQuillonCtrl, IDS_QUILLON, kQuillonOleMisc)

BOOL CQuillonCtrl::CQuillonCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // Serves both directions: TRUE writes the class entries, with the apartment threading model,
    // and FALSE removes them.
    if (bRegister)
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(), IDS_QUILLON, IDB_QUILLON,
                                          afxRegApartmentThreading, kQuillonOleMisc, LIBID_QUILLONLib, _wVerMajor,
                                          _wVerMinor);
    return AfxOleUnregisterClass(GetClassID(), GetProgID());
}

CQuillonCtrl::CQuillonCtrl()
    : m_toolButtons{}, m_nToolBarHeight(0), m_nLayoutBarHeight(18), m_bToolBarShown(TRUE), m_bLayoutBarShown(TRUE),
      m_bShowToobar(TRUE), m_bEnableContextMenu(TRUE), m_bShowLayoutBar(TRUE), m_nBackground(0),
      m_bChildrenCreated(FALSE)
{
    InitializeIIDs(&DIID__DQuillon, &DIID__DQuillonEvents);
}

CQuillonCtrl::~CQuillonCtrl()
{
}

// ---------------------------------------------------------------------------------------------------------------
// The window

BOOL CQuillonCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    // With this style cleared, the parent window is sent WM_PARENTNOTIFY when the control is
    // created, destroyed or clicked.
    cs.dwExStyle &= ~WS_EX_NOPARENTNOTIFY;
    return COleControl::PreCreateWindow(cs);
}

int CQuillonCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (COleControl::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The bars as the container persisted them: the first size lays them out shown or hidden.
    m_bToolBarShown = m_bShowToobar;
    m_bLayoutBarShown = m_bShowLayoutBar;
    CreateChildren();
    SetFocus();
    if (!m_strDrawingFile.IsEmpty())
        SetDwgFile(m_strDrawingFile);
    else if (m_dwgCtrl.m_pDb)
        FillLayoutBar(); // a window made again for a drawing opened from memory
    m_nBackground = 0;
    m_bChildrenCreated = TRUE;
    return 0;
}

void CQuillonCtrl::OnDestroy()
{
    // The children go with the window; a container may make it again later.
    m_bChildrenCreated = FALSE;
    COleControl::OnDestroy();
}

void CQuillonCtrl::CreateChildren()
{
    CRect rc;
    GetClientRect(&rc);
    SetupToolBar();
    CreateToolBar();

    int nBarHeight = rc.Height() < 18 ? rc.Height() : 18;
    CRect rcBar(rc.left, rc.bottom - nBarHeight, rc.right, rc.bottom);
    m_layoutTab.Create(WS_CHILD | WS_VISIBLE, rcBar, this, kLayoutBarId);
    m_layoutTab.ShowWindow(SW_SHOW);
    m_nLayoutBarHeight = nBarHeight;
    // The bar keeps its items when a window it had goes: a new one starts from "Model" alone.
    m_layoutTab.DeleteAllItems();
    m_layoutTab.InsertItem(0, "Model", 4);
    m_layoutTab.SetCurSel(0);

    CRect rcView(rc.left + 1, rc.top + m_nToolBarHeight, rc.right - 1, rc.bottom - m_nLayoutBarHeight);
    m_dwgCtrl.CreateView(this, rcView, 0);
    m_dwgCtrl.ShowWindow(SW_SHOW);
}

void CQuillonCtrl::SetupToolBar()
{
    // Image i belongs to command kToolButtons[i], so a change in the order of that table needs the
    // same change in the images of IDB_TOOLBAR. Button 5, for example, sends 1152 and shows the
    // sixth image.
    for (int i = 0; i < kToolButtonCount; ++i)
    {
        TBBUTTON& b = m_toolButtons[i];
        b = TBBUTTON{};
        b.iBitmap = i;
        b.idCommand = static_cast<int>(kToolButtons[i]);
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = BTNS_BUTTON;
        b.dwData = 0;
        b.iString = i;
    }
}

void CQuillonCtrl::CreateToolBar()
{
    CRect rcBar(0, 0, 160, 16);
    m_toolBar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP, rcBar, this, 0);
    CRect rcClient;
    m_toolBar.GetClientRect(&rcClient);
    m_nToolBarHeight = rcClient.Height();
    // The toolbar needs the structure size before it accepts buttons, and the bitmap size before
    // it accepts images, so these calls come ahead of AddBitmap and AddButtons.
    m_toolBar.SetButtonStructSize(sizeof(TBBUTTON));
    m_toolBar.SetBitmapSize(CSize(16, 16));
    m_toolBar.SetButtonSize(CSize(16, 16));
    m_toolBar.AddBitmap(kToolButtonCount, IDB_TOOLBAR);
    m_toolBar.AddButtons(kToolButtonCount, m_toolButtons);
    m_toolBar.AutoSize();
    // FALSE means shown. Print stays visible, while Print View and Print Setting are added but
    // hidden, which leaves 9 of the 11 buttons on view.
    m_toolBar.HideButton(1149, FALSE);
    m_toolBar.HideButton(1150, TRUE);
    m_toolBar.HideButton(1151, TRUE);
}

void CQuillonCtrl::OnSize(UINT nType, int cx, int cy)
{
    COleControl::OnSize(nType, cx, cy);
    if (m_bChildrenCreated)
        Relayout();
}

// Works in two passes: first it shows or hides each bar and settles its height, then it places the
// bars and gives the view what remains. A hidden bar counts as height 0. In an area of 400 by 300
// with bars of 28 and 18, the view lands at (1, 28) with a size of 398 by 254; without the toolbar
// it starts at 0 and is 282 high.
void CQuillonCtrl::Relayout()
{
    CRect rcClient;
    if (m_bLayoutBarShown)
    {
        m_layoutTab.ShowWindow(SW_SHOW);
        // The height is read from the bar itself. A hidden bar's window keeps its size, so the bar
        // comes back at its former height although the member was set to 0 meanwhile.
        m_layoutTab.GetClientRect(&rcClient);
        m_nLayoutBarHeight = rcClient.Height();
    }
    else
    {
        m_layoutTab.ShowWindow(SW_HIDE);
        m_nLayoutBarHeight = 0;
    }
    if (m_bToolBarShown)
    {
        m_toolBar.ShowWindow(SW_SHOW);
        m_toolBar.GetClientRect(&rcClient);
        m_nToolBarHeight = rcClient.Height();
    }
    else
    {
        m_toolBar.ShowWindow(SW_HIDE);
        m_nToolBarHeight = 0;
    }

    // The window rectangle is in screen coordinates and must be converted, because child windows
    // are placed relative to the control's client area.
    CRect r;
    GetWindowRect(&r);
    ScreenToClient(&r);
    if (m_bToolBarShown)
        m_toolBar.MoveWindow(r.left, r.top, r.Width(), m_nToolBarHeight, TRUE);
    if (m_bLayoutBarShown)
    {
        int h = m_nLayoutBarHeight;
        m_layoutTab.MoveWindow(r.left, r.bottom - h, r.Width(), h, TRUE);
        m_nLayoutBarHeight = h;
    }
    m_dwgCtrl.MoveWindow(r.left + 1, r.top + m_nToolBarHeight, r.Width() - 2,
                         r.Height() - m_nToolBarHeight - m_nLayoutBarHeight, TRUE);
    // Marks the control's state as changed after a plain resize too, not only when a bar is
    // switched.
    SetModifiedFlag();
}

BOOL CQuillonCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case 1144: m_dwgCtrl.ZoomAll(); break;
    case 1145: m_dwgCtrl.ZoomWindowByMouse(); break;
    case 1146: m_dwgCtrl.ZoomOut(); break;
    case 1147: m_dwgCtrl.ZoomIn(); break;
    case 1148: m_dwgCtrl.PanByMouse(); break;
    case 1149: m_dwgCtrl.Print(); break;
    case 1150: m_dwgCtrl.PrintPreview(); break;
    case 1151: m_dwgCtrl.PrintSetting(); break;
    case 1152: m_dwgCtrl.ShowLayerDialog(); break;
    case 1153: m_dwgCtrl.ChooseBackgroundColor(); break;
    case 1154: m_dwgCtrl.RotateByDialog(); break;
    case 1155: m_dwgCtrl.Export(); break;
    case 1156: m_dwgCtrl.StartMeasure(); break;
    case 1157: m_dwgCtrl.StartArea(); break;
    case 1158: m_dwgCtrl.StartRedLine(); break;
    case 1159: m_dwgCtrl.BeginMarkupText(); break;
    case 1160: m_dwgCtrl.BeginMarkupRect(); break;
    case 1161: m_dwgCtrl.BeginMarkupCirRect(); break;
    case 1162: m_dwgCtrl.BeginMarkupEllipse(); break;
    case 1163: m_dwgCtrl.BeginMarkupCloud(); break;
    default: break;
    }
    return COleControl::OnCommand(wParam, lParam);
}

BOOL CQuillonCtrl::PreTranslateInside(MSG* pMsg)
{
    if (m_hWnd && pMsg->hwnd && pMsg->hwnd != m_hWnd && ::IsChild(m_hWnd, pMsg->hwnd))
        for (HWND h = pMsg->hwnd; h && h != m_hWnd; h = ::GetParent(h))
            if (CWnd* pWnd = CWnd::FromHandlePermanent(h))
                if (pWnd->PreTranslateMessage(pMsg))
                    return TRUE;
    return COleControl::PreTranslateMessage(pMsg);
}

BOOL CQuillonCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return PreTranslateInside(pMsg);
    // Esc cancels in the view and still goes on, also while a dialog of the view is up.
    if (pMsg->wParam == VK_ESCAPE)
        m_dwgCtrl.CancelCommand();
    // The in-place text editor keeps its keys while it is open (the view's dialog-up flag is set then).
    if (m_dwgCtrl.m_bDialogUp)
        return PreTranslateInside(pMsg);
    switch (pMsg->wParam)
    {
    case 43:
    case 187:
        m_dwgCtrl.ZoomOut();
        return TRUE;
    case 95:
    case 189:
        m_dwgCtrl.ZoomIn();
        return TRUE;
    case VK_DELETE:
        m_dwgCtrl.DeleteSelectedMarkups();
        return TRUE;
    case 65:
    case 97:
        m_dwgCtrl.ZoomAll();
        return TRUE;
    case 80:
    case 82:
    case 112:
    case 114:
        m_dwgCtrl.PanByMouse();
        return TRUE;
    case 87:
    case 119:
        m_dwgCtrl.ZoomWindowByMouse();
        return TRUE;
    default:
        return PreTranslateInside(pMsg);
    }
}

BOOL CQuillonCtrl::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    // pt is passed on in screen coordinates, as the wheel message delivers it. The sign of zDelta
    // gives the direction of rotation, and one notch is normally 120.
    m_dwgCtrl.ZoomAtCursor(pt.x, pt.y, zDelta);
    return TRUE;
}

void CQuillonCtrl::OnToolTipText(UINT /*nID*/, NMHDR* pNMHDR, LRESULT* pResult)
{
    NMTTDISPINFOA* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    // For a toolbar's tip, the id in the notification header is the command of the button under
    // the mouse.
    UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    for (const ToolCommand& c : kCommands)
        if (c.nID == nID)
        {
            // The tooltip keeps only the pointer, so the text must outlive this call, which a
            // string literal does. The cast is needed because the field is not const. An id
            // missing from the table leaves the text as it was.
            pInfo->lpszText = const_cast<char*>(c.pszTip);
            break;
        }
    *pResult = TRUE;
}

void CQuillonCtrl::OnLayoutTabChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    CString name;
    // The tab's text is the key: the view finds the layout by name, not by position. An answer of
    // 0 means the text was read; with any other answer no switch is tried.
    if (m_layoutTab.GetItemText(m_layoutTab.GetCurSel(), name) == 0)
    {
        // A kit exception must not leave a window message handler, so it ends here as an error
        // text in the view.
        try
        {
            m_dwgCtrl.SwitchLayout(name);
        }
        catch (const OdError&)
        {
            m_dwgCtrl.m_strLastError = "Error Selecting Layout";
        }
    }
    *pResult = 0;
}

void CQuillonCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& /*rcInvalid*/)
{
    // Shows only where no child window covers the control, such as the one-pixel strips beside the
    // view. The stock brush belongs to the system and is not deleted.
    pdc->FillRect(rcBounds, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
}

void CQuillonCtrl::ActivateAndFocus()
{
    OnActivateInPlace(TRUE, nullptr);
    // A window inside the view (the in-place text editor) keeps the focus: a mouse move must not take the keys
    // from the text being typed.
    const HWND hFocus = ::GetFocus();
    const HWND hView = m_dwgCtrl.GetSafeHwnd();
    if (hFocus && hView && ::IsChild(hView, hFocus))
        return;
    SetFocus();
}

BOOL CQuillonCtrl::HasLayout(const CString& strName) const
{
    // Searches the names from the last FillLayoutBar and respects case, unlike FindLayoutIndex:
    // "MODEL" does not match "Model" here. Before the first fill the answer is FALSE.
    for (INT_PTR i = 0; i < m_arrLayoutNames.GetSize(); ++i)
        if (m_arrLayoutNames[i] == strName)
            return TRUE;
    return FALSE;
}

// Marks the tab with exactly this text and calls nothing on the view, so the caller has to switch
// the layout separately. An unknown name leaves the selection as it was.
void CQuillonCtrl::SelectLayoutTab(const CString& strName)
{
    for (int i = 0; i < m_layoutTab.GetItemCount(); ++i)
    {
        CString text;
        m_layoutTab.GetItemText(i, text);
        if (text == strName)
        {
            m_layoutTab.SetCurSel(i);
            m_layoutTab.Invalidate(FALSE);
            return;
        }
    }
}

// Empties the tabs and the name list first, so that without a database both stay empty. It then
// gathers the layouts by name, reorders a second list by tab order and inserts the tabs from that.
// m_arrLayoutNames keeps the name order, so its indexes are not tab indexes.
void CQuillonCtrl::FillLayoutBar()
{
    m_layoutTab.DeleteAllItems();
    m_arrLayoutNames.RemoveAll();
    OdDbDatabasePtr pDb = m_dwgCtrl.m_pDb;
    if (!pDb)
        return;
    CStringArray arrNames;
    CArray<int, int> arrOrders;
    try
    {
        OdDbDictionaryPtr pLayouts = pDb->getLayoutDictionaryId().openAs<OdDbDictionary>();
        // Stays null when the current layout cannot be opened; m_strCurLayout then keeps its
        // earlier value.
        OdDbObjectId activeBlock;
        if (OdDbLayoutPtr pActive = pDb->currentLayoutId().openAs<OdDbLayout>())
            activeBlock = pActive->getBlockTableRecordId();
        if (pLayouts)
        {
            // The dictionary's sorted order: by name.
            std::vector<OdDbDictionary::Entry> entries = pLayouts->entries();
            // Plain character order puts "Layout10" before "Layout2"; the order the user sees
            // comes from SortLayoutsByTabOrder afterwards.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const OdDbDictionary::Entry& a, const OdDbDictionary::Entry& b) {
                                 return a.name.compare(b.name) < 0;
                             });
            for (const OdDbDictionary::Entry& entry : entries)
            {
                OdDbLayoutPtr pLayout = entry.id.openAs<OdDbLayout>();
                // Skipped before any list grows, so names and tab orders stay paired by index.
                if (!pLayout)
                    continue;
                CString name(entry.name.c_str());
                m_arrLayoutNames.Add(name);
                arrNames.Add(name);
                arrOrders.Add(pLayout->getTabOrder());
                // The active layout is recognised by its block table record, and the name under
                // which the dictionary lists it becomes the current one.
                if (!activeBlock.isNull() && pLayout->getBlockTableRecordId() == activeBlock)
                    m_dwgCtrl.m_strCurLayout = name;
            }
        }
    }
    catch (const OdError&)
    {
        // No tab has been inserted yet, so the bar stays empty, while m_arrLayoutNames keeps the
        // names read before the failure.
        m_dwgCtrl.m_strLastError = "Error Selecting Layout";
        return;
    }
    SortLayoutsByTabOrder(arrNames, arrOrders);
    int nSelect = FindLayoutIndex(arrNames, m_dwgCtrl.m_strCurLayout);
    for (INT_PTR i = 0; i < arrNames.GetSize(); ++i)
        m_layoutTab.InsertItem(static_cast<int>(i), arrNames[i], 0);
    // FindLayoutIndex answers 0 for an empty list as well, so the size is checked before a tab is
    // selected.
    if (arrNames.GetSize() > 0)
        m_layoutTab.SetCurSel(nSelect);
}

// Sorts ascending by exchange, moving each name along with its order, so arrNames needs at least
// as many items as arrOrders. Names A, B, C with orders 2, 0, 1 first become B, A, C with 0, 2, 1
// and then B, C, A with 0, 1, 2. The effort grows with the square of the count.
void CQuillonCtrl::SortLayoutsByTabOrder(CStringArray& arrNames, CArray<int, int>& arrOrders)
{
    INT_PTR n = arrOrders.GetSize();
    for (INT_PTR i = 0; i < n; ++i)
        for (INT_PTR j = i + 1; j < n; ++j)
            if (arrOrders[j] < arrOrders[i])
            {
                int order = arrOrders[i];
                arrOrders[i] = arrOrders[j];
                arrOrders[j] = order;
                CString name = arrNames[i];
                arrNames[i] = arrNames[j];
                arrNames[j] = name;
            }
}

// Answers 0 both for a match at the first place and for no match, so an unknown name falls back to
// the first tab. Case is ignored.
int CQuillonCtrl::FindLayoutIndex(const CStringArray& arrNames, const CString& strName)
{
    for (INT_PTR i = 0; i < arrNames.GetSize(); ++i)
        if (arrNames[i].CompareNoCase(strName) == 0)
            return static_cast<int>(i);
    return 0;
}

void CQuillonCtrl::ShowToolBar(BOOL bShow)
{
    m_bToolBarShown = bShow;
    // Before the window exists, creation takes the property's value.
    if (m_bChildrenCreated)
        Relayout();
}

void CQuillonCtrl::ShowLayoutBar(BOOL bShow)
{
    m_bLayoutBarShown = bShow;
    if (m_bChildrenCreated)
        Relayout();
}

// ---------------------------------------------------------------------------------------------------------------
// Persistence and events

void CQuillonCtrl::DoPropExchange(CPropExchange* pPX)
{
    // Comes first because the version leads the saved data. The minor number fills the low word
    // and the major the high word, so 1.0 becomes 0x00010000.
    ExchangeVersion(pPX, MAKELONG(_wVerMinor, _wVerMajor));
    COleControl::DoPropExchange(pPX);
    // The quoted names are the keys under which hosts store the values, so "ShowToobar" must keep
    // its spelling for saved pages to load. A binary stream is read back in the order it was
    // written, so the order of these calls is part of the format as well.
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
    // FireEvent takes a variable argument list and reads it by the event's VTS_ entries in the
    // event map, so number, order and types here must agree with them.
    FireEvent(eventidMouseDown, nButton, nShift, x, y);
}

void CQuillonCtrl::FireMouseUp(short nButton, short nShift, long x, long y)
{
    FireEvent(eventidMouseUp, nButton, nShift, x, y);
}

void CQuillonCtrl::FireLeftMouseDown(UINT nFlags, int x, int y)
{
    // Button 1 stands for the left one. The flags are passed on unchanged in their low 16 bits.
    FireMouseDown(1, static_cast<short>(nFlags), x, y);
}

void CQuillonCtrl::FireLeftMouseUp(UINT nFlags, int x, int y)
{
    FireMouseUp(1, static_cast<short>(nFlags), x, y);
}

void CQuillonCtrl::AboutBox()
{
    CDialog dlgAbout(IDD_ABOUTBOX_QUILLON);
    // Returns only when the dialog is closed, so a script that calls AboutBox waits until then.
    dlgAbout.DoModal();
}
