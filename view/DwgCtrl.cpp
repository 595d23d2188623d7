#include "view/DwgCtrl.h"

#include "control/QuillonApp.h"
#include "kit/OdError.h"
#include "ui/ColorCursor.h"
#include "ui/ViewPrintPreview.h"

const char kViewSettingsKey[] = "SOFTWARE\\Halvern\\QUILLON";
const char kBackgroundValue[] = "Background";

namespace {

const char kViewClassName[] = "CKVDwgCtrl";
const UINT kPickCursorId = 201;
const UINT kZoomCursorId = 214;
const UINT kPanCursorId = 215;
const UINT kLinkCursorId = 222;
const UINT kPenCursorId = 230;
const UINT kSnapEndBitmapId = 237;
const UINT kSnapMidBitmapId = 238;
const UINT kSnapCenterBitmapId = 239;

// A cursor of the module, else the system's stand-in.
HCURSOR LoadViewCursor(UINT nId, LPCSTR pszFallback)
{
    // The fallback is a system cursor, which is loaded with a null module handle.
    HCURSOR h = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(nId));
    return h ? h : LoadCursor(nullptr, pszFallback);
}

// A snap cursor from a bitmap of the module, white see-through; null when the bitmap is missing.
HCURSOR MakeSnapCursor(UINT nBitmapId)
{
    HBITMAP hBitmap = LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(nBitmapId));
    if (!hBitmap)
        return nullptr;
    HCURSOR h = CColorCursor::CreateCursorFromBitmap(hBitmap, RGB(255, 255, 255), 16, 16);
    // The bitmap is only the source for the cursor and is deleted whether or not one was made.
    DeleteObject(hBitmap);
    return h;
}

// Meant for cursors created at run time; those from LoadCursor are shared and must not be
// destroyed. The handle is taken by reference and reset, so a second call does nothing.
void DestroyOwnedCursor(HCURSOR& h)
{
    if (h)
        DestroyCursor(h);
    h = nullptr;
}

// Answers 0, which is black, when the key or value is missing or is not a REG_DWORD.
COLORREF ReadBackground()
{
    HKEY hKey = nullptr;
    DWORD value = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kViewSettingsKey, 0, KEY_READ | KEY_WRITE, &hKey) == ERROR_SUCCESS)
    {
        DWORD type = 0, cb = sizeof(value);
        // cb limits the read to four bytes; longer data makes the query fail and so also ends as
        // 0.
        if (RegQueryValueExA(hKey, kBackgroundValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            value = 0;
        RegCloseKey(hKey);
    }
    return value;
}

void WriteBackground(COLORREF color)
{
    HKEY hKey = nullptr;
    // Creation is tried only when opening fails, as on the first run, and the function gives up
    // only when both fail.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kViewSettingsKey, 0, KEY_READ | KEY_WRITE, &hKey) != ERROR_SUCCESS &&
        RegCreateKeyExA(HKEY_CURRENT_USER, kViewSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey,
                        nullptr) != ERROR_SUCCESS)
        return;
    DWORD value = color;
    RegSetValueExA(hKey, kBackgroundValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(hKey);
}

} // namespace

BEGIN_MESSAGE_MAP(CDwgCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEACTIVATE()
    ON_WM_MOUSEWHEEL()
    ON_COMMAND_RANGE(kViewMenuFirst, kViewMenuLast, OnViewMenuCommand)
    ON_MESSAGE(kPrintSettingsMessage, OnPrintSettingsMessage)
    ON_COMMAND_RANGE(kMarkupMenuFirst, kMarkupMenuLast, OnMarkupMenuCommand)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CDwgCtrl* GetCurDwgCtrl()
{
    // OnCreate sets this pointer and the destructor clears it, so callers must not keep the result
    // beyond the view's life.
    return g_pCurDwgCtrl;
}

CDwgCtrl::CDwgCtrl()
    : m_bShowHyperlink(TRUE), m_nBackground(0), m_rcPrintArea{0, 0, 0, 0}, m_bAreaActive(FALSE), m_bToolBusy(FALSE),
      m_nSnapKind(-1), m_ptSnap(0, 0, 0), m_ptMeasureStart(0, 0, 0), m_ptMeasureEnd(0, 0, 0), m_ptSnapPix{0, 0},
      m_ptRubberStart{0, 0}, m_ptLastClick{0, 0}, m_ptRubberEnd{0, 0}, m_dNearest(kNoSnapTolerance),
      m_bRubberLine(FALSE), m_bContextMenu(TRUE), m_bOpenZoomExtents(TRUE), m_bDialogUp(FALSE), m_nOperation(-1),
      m_nMeasureMode(-1), m_nPrecision(4), m_dDrawingScale(1.0), m_bPickDirty(FALSE), m_bUseDefaultPrint(FALSE),
      m_bPrintNoWindow(FALSE), m_bRealTimePan(FALSE), m_bExposeMouseEvent(FALSE), m_bBlackAndWhite(FALSE),
      m_bPrintScaleToFit(TRUE), m_dPrintScale(0.18), m_bPrintBlackAndWhite(FALSE), m_bPrintInMM(TRUE),
      m_bPrintMarkup(FALSE), m_nPrintType(1), m_nPrintLandscape(0), m_bFillTrueTypeFont(TRUE), m_hCurPick(nullptr),
      m_hCurPan(nullptr), m_hCurZoom(nullptr), m_hCurLink(nullptr), m_hCurSizeAll(nullptr), m_hCurSizeNESW(nullptr),
      m_hCurSizeNWSE(nullptr), m_hCurArrow(nullptr), m_hCurPen(nullptr), m_hCurSnapEnd(nullptr),
      m_hCurSnapMid(nullptr), m_hCurSnapCenter(nullptr), m_bTempDownload(FALSE), m_ptToolAnchor{0, 0},
      m_ptToolLast{0, 0}
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    m_hCurPick = LoadCursor(hInst, MAKEINTRESOURCE(kPickCursorId));
    if (!m_hCurPick)
        m_hCurPick = LoadCursor(nullptr, IDC_CROSS);
    WNDCLASSA wc = {};
    if (!GetClassInfoA(hInst, kViewClassName, &wc))
    {
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = m_hCurPick;
        wc.lpszClassName = kViewClassName;
        AfxRegisterClass(&wc);
    }
    m_nBackground = ReadBackground();
    m_defTextStyle.crLine = m_nBackground;
}

CDwgCtrl::~CDwgCtrl()
{
    // A pick that waits further up the stack must not touch this view again.
    for (PickLoopGuard* pGuard = m_pPickLoop; pGuard; pGuard = pGuard->pOuter)
        pGuard->bAlive = false;
    // The preview prints through this view: it goes while the view is whole.
    m_pPreview.reset();
    WriteBackground(m_nBackground);
    DeleteAllMarkups();
    ReleaseDrawing();
    if (g_pCurDwgCtrl == this)
        g_pCurDwgCtrl = nullptr;
    if (m_hWnd)
        DestroyWindow();
    DestroyOwnedCursor(m_hCurSnapEnd);
    DestroyOwnedCursor(m_hCurSnapMid);
    DestroyOwnedCursor(m_hCurSnapCenter);
    SetPrinterDC(nullptr, FALSE);
}

BOOL CDwgCtrl::CreateView(CWnd* pParent, const RECT& rect, UINT nID)
{
    // Relies on the class registered by the constructor; the class name also serves as the
    // window's title.
    return CreateEx(0, kViewClassName, kViewClassName, WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

int CDwgCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_hCurPan = LoadViewCursor(kPanCursorId, IDC_SIZEALL);
    m_hCurZoom = LoadViewCursor(kZoomCursorId, IDC_CROSS);
    m_hCurLink = LoadViewCursor(kLinkCursorId, IDC_HAND);
    m_hCurSizeAll = LoadCursor(nullptr, IDC_SIZEALL);
    m_hCurSizeNESW = LoadCursor(nullptr, IDC_SIZENESW);
    m_hCurSizeNWSE = LoadCursor(nullptr, IDC_SIZENWSE);
    m_hCurArrow = LoadCursor(nullptr, IDC_ARROW);
    m_hCurPen = LoadViewCursor(kPenCursorId, IDC_ARROW);
    if (!m_hCurSnapEnd)
        m_hCurSnapEnd = MakeSnapCursor(kSnapEndBitmapId);
    if (!m_hCurSnapMid)
        m_hCurSnapMid = MakeSnapCursor(kSnapMidBitmapId);
    if (!m_hCurSnapCenter)
        m_hCurSnapCenter = MakeSnapCursor(kSnapCenterBitmapId);
    g_pCurDwgCtrl = this;
    m_editObject.m_pView = this;
    m_drawMarkDim.m_pView = this;
    m_drawMarker.m_pView = this;
    theApp.m_openDwg.m_services.setTEXTFILL(m_bFillTrueTypeFont != FALSE);
    // A window made again for an open drawing: the device drew on the one that went.
    if (m_pDevice)
        m_pDevice->properties().putAt(L"WindowHWND",
                                      OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(m_hWnd))));
    return 0;
}

void CDwgCtrl::SetFillTrueTypeFont(BOOL bFill)
{
    m_bFillTrueTypeFont = bFill;
    // The kit reads the flag from its host services at every drawing.
    theApp.m_openDwg.m_services.setTEXTFILL(bFill != FALSE);
    if (m_pDb)
        RedrawNow();
}

void CDwgCtrl::OnDestroy()
{
    // A pick that waits for this window ends with it.
    EndBlockAttPick();
    EndSelectPick();
    CWnd::OnDestroy();
}

BOOL CDwgCtrl::OnEraseBkgnd(CDC* /*pDC*/)
{
    // TRUE tells Windows that the background is dealt with, which avoids flicker; painting
    // therefore has to cover the whole invalid area itself.
    return TRUE;
}
