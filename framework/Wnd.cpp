/*
 * Connects window handles to CWnd objects and routes their messages to message-map handlers.
 * CreateEx arms a thread hook that subclasses the new window before its first messages, after
 * which AfxWndProc looks the object up and CallWndProc runs WindowProc. That tries OnWndMsg, which
 * offers control messages to the child first and then searches the map, and falls back to the
 * previous window procedure. Permanent map entries point to attached objects, while FromHandle
 * makes temporary wrappers that last until DeleteTempMap. WM_NCDESTROY ends the link through
 * Detach and PostNcDestroy.
 */
#include "framework/Wnd.h"
#include "framework/Controls.h"
#include "framework/DC.h"
#include "framework/DataExchange.h"
#include "framework/Menu.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"

#include <shellapi.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef GET_X_LPARAM
// The cast to short keeps the sign: a low word of 0xFFF6 becomes -10, not 65526. Monitors left of
// or above the primary one produce such coordinates.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif

namespace {

// HWND -> object maps, shared by the threads of the process.
struct WndMaps {
    // Guards both maps and is not recursive, so nothing run while it is held may call FromHandle,
    // Attach or Detach.
    std::mutex lock;
    // Does not own the objects. A handle has at most one entry, which Attach enforces.
    std::unordered_map<HWND, CWnd*> permanent;
    struct Temp {
        // The thread that made the wrapper; DeleteTempMap removes just the entries of its own
        // thread.
        DWORD thread;
        std::unique_ptr<CWnd> wnd;
    };
    std::unordered_map<HWND, Temp> temporary;
};

WndMaps& Maps()
{
    static WndMaps* maps = new WndMaps;  // never destroyed: windows may outlive static destruction
    return *maps;
}

// Per-thread window-creation hook and the message being handled.
thread_local HHOOK t_hHook = nullptr;
// The object waiting for its window between AfxHookWindowCreate and the hook call that claims it.
thread_local CWnd* t_pWndInit = nullptr;
// Points to a MSG on CallWndProc's stack, so it is valid only while that message is being handled.
thread_local const MSG* t_pCurrentMsg = nullptr;

struct ClassRegistry {
    std::mutex lock;
    std::set<std::string> names;  // node-based: c_str() stays valid
    // Classes this code registered itself and therefore unregisters; a class found already
    // registered is not listed.
    std::vector<std::string> registered;
};

ClassRegistry& Classes()
{
    static ClassRegistry* reg = new ClassRegistry;
    return *reg;
}

// The system may create input-method windows on the thread while ours is being created.
bool IsImeWindow(HWND h)
{
    char cls[32] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    return lstrcmpiA(cls, "IME") == 0 || lstrcmpiA(cls, "MSCTFIME UI") == 0;
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    // This notification comes before WM_NCCREATE and WM_CREATE, so subclassing here lets the
    // object receive both.
    if (code == HCBT_CREATEWND && t_pWndInit && !IsImeWindow(reinterpret_cast<HWND>(wParam))) {
        CWnd* pWnd = t_pWndInit;
        // Cleared before subclassing so that one window claims the object; further windows created
        // on the thread pass through untouched.
        t_pWndInit = nullptr;
        pWnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(t_hHook, code, wParam, lParam);
}

class TempWnd : public CWnd {
public:
    explicit TempWnd(HWND h) noexcept
    {
        m_hWnd = h;
        m_bTemporary = TRUE;
    }
    // Runs before ~CWnd, which then sees no handle. It neither destroys a window the wrapper does
    // not own nor takes the map lock, which FromHandle holds while it erases stale wrappers.
    ~TempWnd() override { m_hWnd = nullptr; }
};

// Runs one message with its parameters published in t_pCurrentMsg, which is how Default() can pass
// them on. Handlers often send further messages, so the previous pointer is kept on the stack and
// restored at the end. A handler that throws makes the message return 0.
LRESULT CallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    const MSG* pPrevious = t_pCurrentMsg;
    t_pCurrentMsg = &msg;
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(message, wParam, lParam);
    } catch (const CUserException&) {
        // Already reported to the user.
    } catch (const std::exception& e) {
        // Exceptions must not unwind through the system's frames.
        char text[300];
        std::snprintf(text, sizeof text, "framework: exception in message 0x%04X: %s\n", message, e.what());
        ::OutputDebugStringA(text);
    } catch (...) {
        ::OutputDebugStringA("framework: unknown exception in a window procedure\n");
    }
    // The last message a window gets. The map is checked again because the handler may have
    // detached or deleted the object; in that case pWnd must not be touched.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
        // If someone subclassed the window after us, their procedure is current and replacing it
        // would cut them out of the chain.
        if (pWnd->m_pfnSuper && current == AfxWndProc)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
        pWnd->m_pfnSuper = nullptr;
        // Detaching first means that an override of PostNcDestroy may delete the object without
        // ~CWnd trying to destroy the window again. Nothing after that call uses pWnd.
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    t_pCurrentMsg = pPrevious;
    return result;
}

BOOL ReflectTo(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only permanently attached children can take a reflected message; for others FALSE leaves it
    // with the parent.
    CWnd* pChild = CWnd::FromHandlePermanent(hWndChild);
    if (!pChild) return FALSE;
    return pChild->OnChildNotify(message, wParam, lParam, pResult);
}

}  // namespace

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // Reached for windows whose class uses this procedure but which have no object attached.
    if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    return CallWndProc(pWnd, hWnd, message, wParam, lParam);
}

void AfxHookWindowCreate(CWnd* pWnd)
{
    // The hook is limited to this thread, and an installed one is reused. Each call has to be
    // followed by AfxUnhookWindowCreate.
    if (!t_hHook) t_hHook = ::SetWindowsHookExA(WH_CBT, CbtHook, nullptr, ::GetCurrentThreadId());
    t_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    if (t_hHook) {
        ::UnhookWindowsHookEx(t_hHook);
        t_hHook = nullptr;
    }
    if (t_pWndInit) {
        t_pWndInit = nullptr;
        return FALSE;  // the hooked window was never created
    }
    return TRUE;
}

// Builds the class name from the module and all four arguments, so equal requests share one class
// and different ones cannot collide. The returned pointer refers to a string in the names set,
// which is never erased, so it stays valid even after AfxUnregisterWndClasses.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    char name[128];
    std::snprintf(name, sizeof name, "Fw:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor,
                  (void*)hbrBackground, (void*)hIcon);
    ClassRegistry& reg = Classes();
    // Held across lookup and registration, so two threads asking for the same class do not both
    // try to register it.
    std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.names.insert(name).first;
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(hInst, name, &wc)) {
        wc.style = nClassStyle;
        // A plain default procedure is enough, since SubclassWindow installs AfxWndProc on each
        // window and keeps this one as m_pfnSuper.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = it->c_str();
        if (!::RegisterClassA(&wc)) return nullptr;
        reg.registered.push_back(name);
    }
    return it->c_str();
}

// Registers a caller-defined class, filling in a missing instance or procedure on a copy so that
// the caller's structure stays unchanged. A class that already exists counts as success, even if
// its settings differ.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName) return FALSE;
    WNDCLASSA wc = *lpWndClass;
    if (!wc.hInstance) wc.hInstance = AfxGetInstanceHandle();
    if (!wc.lpfnWndProc) wc.lpfnWndProc = AfxWndProc;
    WNDCLASSA existing = {};
    if (::GetClassInfoA(wc.hInstance, wc.lpszClassName, &existing)) return TRUE;
    if (!::RegisterClassA(&wc)) return FALSE;
    ClassRegistry& reg = Classes();
    std::lock_guard<std::mutex> guard(reg.lock);
    // A class named by an atom has no string behind the pointer, so it cannot be copied into the
    // list.
    if (!IS_INTRESOURCE(wc.lpszClassName)) reg.registered.push_back(wc.lpszClassName);
    return TRUE;
}

void AfxUnregisterWndClasses()
{
    ClassRegistry& reg = Classes();
    std::lock_guard<std::mutex> guard(reg.lock);
    // Windows refuses to unregister a class that still has windows, so these should be destroyed
    // first; the list is emptied either way.
    for (const std::string& name : reg.registered) ::UnregisterClassA(name.c_str(), AfxGetInstanceHandle());
    reg.registered.clear();
}

void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These objects carry special z-order values for SetWindowPos, not real windows. They are not in
// the permanent map, so ~CWnd does not try to destroy them.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() noexcept = default;

CWnd::CWnd(HWND hWndConstant) noexcept : m_hWnd(hWndConstant) {}

CWnd::~CWnd()
{
    // Destroys the window only if this object is its registered owner. Virtual calls made by
    // messages during this destruction reach CWnd's own versions, because the derived part is
    // already gone; a derived class that needs its handlers must destroy the window earlier.
    if (m_hWnd && !m_bTemporary && FromHandlePermanent(m_hWnd) == this) {
        HWND h = m_hWnd;
        ::DestroyWindow(h);
        // Attached without subclassing (no WM_NCDESTROY reached us), or the window could not
        // be destroyed here: give the window its own procedure back.
        if (m_hWnd) UnsubclassWindow();
    }
}

HWND CWnd::GetSafeHwnd() const noexcept
{
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
}

// Returns null for a window without an attached object and never creates a wrapper, which makes it
// the right lookup for message routing.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) noexcept
{
    if (!hWnd) return nullptr;
    WndMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.permanent.find(hWnd);
    return it == m.permanent.end() ? nullptr : it->second;
}

// Prefers the attached object, then an existing wrapper, and otherwise makes a new wrapper. The
// result may therefore be temporary and should not be stored: it is gone after the creating
// thread's next DeleteTempMap.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd) return nullptr;
    WndMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.permanent.find(hWnd);
    if (it != m.permanent.end()) return it->second;
    auto t = m.temporary.find(hWnd);
    if (t != m.temporary.end()) return t->second.wnd.get();
    // Drop wrappers of windows that no longer exist before the map grows further.
    if (m.temporary.size() >= 256) {
        for (auto i = m.temporary.begin(); i != m.temporary.end();) {
            if (!::IsWindow(i->first)) i = m.temporary.erase(i); else ++i;
        }
    }
    auto& slot = m.temporary[hWnd];
    slot.thread = ::GetCurrentThreadId();
    slot.wnd = std::make_unique<TempWnd>(hWnd);
    return slot.wnd.get();
}

void CWnd::DeleteTempMap()
{
    WndMaps& m = Maps();
    // Wrappers are moved here and destroyed when the function returns, after the inner block has
    // released the lock.
    std::vector<std::unique_ptr<CWnd>> doomed;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        DWORD me = ::GetCurrentThreadId();
        for (auto i = m.temporary.begin(); i != m.temporary.end();) {
            if (i->second.thread == me) {
                doomed.push_back(std::move(i->second.wnd));
                i = m.temporary.erase(i);
            } else {
                ++i;
            }
        }
    }
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // An object holds one window at a time; Detach has to come before attaching another.
    if (!hWndNew || m_hWnd) return FALSE;
    WndMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.permanent.find(hWndNew);
    // Another object already owns this handle. Taking it over would leave that object with a
    // handle whose messages no longer reach it.
    if (it != m.permanent.end() && it->second != this) return FALSE;
    m.permanent[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// Breaks the link between object and handle without destroying the window or restoring its
// procedure; UnsubclassWindow does the latter.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        WndMaps& m = Maps();
        std::lock_guard<std::mutex> guard(m.lock);
        auto it = m.permanent.find(h);
        // The entry is removed only if it is ours, as the handle may be mapped to a different
        // object.
        if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // The map entry must exist before the procedure is swapped, or the first messages through
    // AfxWndProc would find no object.
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // A class registered with AfxWndProc already has it in place. Storing it as m_pfnSuper would
    // make DefWindowProc call back into AfxWndProc without end, so the field stays null and
    // ::DefWindowProcA is used.
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hParent = CWnd::HwndOf(pParent);
    HWND h = hParent ? ::GetDlgItem(hParent, (int)nID) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // m_pfnSuper is null when the window was merely attached, and then there is no procedure to
    // put back.
    if (m_hWnd && m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A null class name gets a shared default with an arrow cursor, double-click messages and no
    // background brush. An override can change any field of cs before creation and returns FALSE
    // to cancel it.
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
        if (!cs.lpszClass) return FALSE;
    }
    return TRUE;
}

// Collects the arguments in a CREATESTRUCT so that PreCreateWindow can adjust them, then creates
// the window with the hook armed. By the time CreateWindowExA returns, the hook has normally
// attached the object and WM_CREATE has been handled.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // Gives a class that deletes itself in PostNcDestroy its chance to do so when creation is
        // cancelled, so this object is not used afterwards.
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Runs on success and failure alike; an object left in t_pWndInit would otherwise be attached
    // to the next window created on the thread.
    AfxUnhookWindowCreate();
    if (h && !m_hWnd) SubclassWindow(h);  // created without passing through the hook
    return h != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // For a child window the menu parameter carries the control ID. The rectangle holds edges, so
    // left 10 and right 110 become a width of 100.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, CWnd::HwndOf(pParentWnd), reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    BOOL ok = ::DestroyWindow(h);
    if (m_hWnd == h && !::IsWindow(h)) Detach();  // attached without subclassing
    return ok;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Default processing runs only if no handler took the message; a handler that wants it too
    // calls Default().
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Leads to the procedure the window had before subclassing, which is where a system control
    // such as an edit box has its behaviour.
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Resends the message with the parameters it arrived with, so values a handler changed in its
    // own arguments have no effect. Outside message handling there is nothing to resend and the
    // result is 0.
    const MSG* m = t_pCurrentMsg;
    if (!m) return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

const MSG* CWnd::GetCurrentMessage() noexcept { return t_pCurrentMsg; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Asks the focused window first and then its parents, so a control can claim a key before its
// dialog does. hWndStop is still asked before the walk ends; with null it runs to the top. Windows
// without an attached object are skipped.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // Uses the message in progress, so it works only from inside a handler.
    const MSG* m = t_pCurrentMsg;
    if (!m) return FALSE;
    return ReflectTo(hWndChild, m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtrl = reinterpret_cast<HWND>(lParam);
    if (hCtrl) {
        // The control gets the first chance to handle its own notification. The check against
        // m_hWnd keeps a window from reflecting a message to itself.
        if (hCtrl != m_hWnd && ReflectTo(hCtrl, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    } else {
        // An accelerator arrives with code 1 and a menu with 0; mapping both to CN_COMMAND lets
        // one map entry serve the two.
        nCode = CN_COMMAND;  // menu (0) or accelerator (1)
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (!pNMHDR) return FALSE;
    LRESULT dummy = 0;
    if (!pResult) pResult = &dummy;
    // The sending control may handle the notification itself, and then the parent's map is not
    // searched.
    if (pNMHDR->hwndFrom && pNMHDR->hwndFrom != m_hWnd &&
        ReflectTo(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    const UINT nID = (UINT)pNMHDR->idFrom;
    // Goes from the most derived class to its bases, so a derived entry is found before an
    // inherited one.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            // An entry covers the IDs from nID to nLastID, both included; with 100 to 105, a
            // control with ID 106 is passed over.
            if (e->nMessage != WM_NOTIFY || e->nCode != pNMHDR->code || nID < e->nID || nID > e->nLastID) continue;
            switch (e->nSig) {
            case AfxSig_notify_v:
                (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(pNMHDR, pResult);
                return TRUE;
            case AfxSig_notify_w:
                (this->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, pNMHDR, pResult);
                return TRUE;
            case AfxSig_notify_ex:
                // A handler of this kind may return FALSE to decline, and the search goes on to
                // later entries and base classes.
                if ((this->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, pNMHDR, pResult))
                    return TRUE;
                break;
            default:
                break;
            }
        }
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks in the control's own map for a handler of a message its parent received. Reflected entries
// are stored under the message number plus WM_REFLECT_BASE, which keeps them apart from messages
// sent to the control directly. FALSE hands the message back to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult) pResult = &dummy;
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND + WM_REFLECT_BASE, HIWORD(wParam), 0);
        if (!e) return FALSE;
        *pResult = 0;
        return DispatchCmdMsg(e, 0, HIWORD(wParam), nullptr);
    }
    if (message == WM_NOTIFY) {
        NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY + WM_REFLECT_BASE, p->code, 0);
        if (!e) return FALSE;
        // This signature returns whether the notification was handled, so the parent may still see
        // it. Handlers with the other signature count as having handled it.
        if (e->nSig == AfxSig_notify_b)
            return (this->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pResult);
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pResult);
        return TRUE;
    }
    // The colour messages are consecutive, and subtracting the first gives the control type:
    // WM_CTLCOLORSTATIC yields 6, which equals CTLCOLOR_STATIC.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0);
        if (!e) return FALSE;
        HBRUSH h = (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
        // A null brush means the control has no preference, so the parent chooses.
        if (!h) return FALSE;
        *pResult = reinterpret_cast<LRESULT>(h);
        return TRUE;
    }
    return FALSE;
}

// Decides who handles a message: commands and notifications have their own routes, owner-draw
// messages try the control first, and the rest go to the message map. FALSE makes WindowProc run
// default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult) pResult = &dummy;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        // A separate result keeps *pResult unchanged if the notification turns out to be
        // unhandled.
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        *pResult = r;
        return TRUE;
    }
    // Owner-draw messages go to the control first.
    HWND hOwnerDrawn = nullptr;
    switch (message) {
    // A wParam of 0 means a menu item, whose hwndItem is a menu handle and not a window.
    case WM_DRAWITEM: hOwnerDrawn = wParam ? reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem : nullptr; break;
    case WM_MEASUREITEM:
        // This structure carries no window handle, only the control ID, so the child has to be
        // looked up.
        if (wParam) hOwnerDrawn = ::GetDlgItem(m_hWnd, (int)reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID);
        break;
    case WM_COMPAREITEM: hOwnerDrawn = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem; break;
    case WM_DELETEITEM: hOwnerDrawn = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem; break;
    default: break;
    }
    if (hOwnerDrawn && hOwnerDrawn != m_hWnd && ReflectTo(hOwnerDrawn, message, wParam, lParam, pResult)) return TRUE;

    const bool ctlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    // The map has one WM_CTLCOLOR entry for the whole range of colour messages.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(ctlColor ? (UINT)WM_CTLCOLOR : message, 0, 0);
    if (!e) {
        // Without a handler in the parent, the control may supply its own brush. When the parent
        // does have one, CWnd::OnCtlColor makes this offer instead.
        if (ctlColor) return ReflectTo(reinterpret_cast<HWND>(lParam), message, wParam, lParam, pResult);
        return FALSE;
    }
    return OnWndMsgEntry(e, message, wParam, lParam, pResult);
}

// Unpacks wParam and lParam into the arguments named by the entry's signature and calls the
// handler through a cast member pointer. The handler's declaration must match nSig exactly,
// because the casts switch off the compiler's type check.
BOOL CWnd::OnWndMsgEntry(const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Computed for every message but meaningful only where lParam holds a position.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // Handlers without a return value report 0, which for many messages means processed.
    LRESULT r = 0;
    switch (e->nSig) {
    case AfxSig_vv:
        (this->*reinterpret_cast<void (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_is:
        r = (this->*reinterpret_cast<int (CWnd::*)(LPCREATESTRUCT)>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    // Sizes are unsigned words, so a width of 40000 stays 40000; the next case takes signed words
    // because positions can be negative.
    case AfxSig_vwii:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, int, int)>(e->pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vii:
        (this->*reinterpret_cast<void (CWnd::*)(int, int)>(e->pfn))((short)LOWORD(lParam), (short)HIWORD(lParam));
        break;
    case AfxSig_bD:
        r = (this->*reinterpret_cast<BOOL (CWnd::*)(CDC*)>(e->pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_vwp:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, CPoint)>(e->pfn))((UINT)wParam, pt);
        break;
    case AfxSig_bwsp:
        r = (this->*reinterpret_cast<BOOL (CWnd::*)(UINT, short, CPoint)>(e->pfn))(
            GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt);
        break;
    case AfxSig_bWww:
        // The hit-test code goes through short to keep its sign: HTERROR (-2) arrives as
        // 0xFFFFFFFE, which still compares equal to (UINT)HTERROR.
        r = (this->*reinterpret_cast<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(e->pfn))(
            FromHandle(reinterpret_cast<HWND>(wParam)), (UINT)(short)LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_iWww:
        r = (this->*reinterpret_cast<int (CWnd::*)(CWnd*, UINT, UINT)>(e->pfn))(
            FromHandle(reinterpret_cast<HWND>(wParam)), (UINT)(short)LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwww:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT, UINT)>(e->pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vt:
        (this->*reinterpret_cast<void (CWnd::*)(UINT_PTR)>(e->pfn))((UINT_PTR)wParam);
        break;
    // lParam is null for the window's own scroll bars, so the handler then gets a null pointer.
    case AfxSig_vwwS:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(e->pfn))(
            LOWORD(wParam), HIWORD(wParam), static_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_vWp:
        (this->*reinterpret_cast<void (CWnd::*)(CWnd*, CPoint)>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), pt);
        break;
    case AfxSig_vW:
        // WM_CAPTURECHANGED names the new capture window in lParam; focus messages in wParam.
        (this->*reinterpret_cast<void (CWnd::*)(CWnd*)>(e->pfn))(
            FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? (WPARAM)lParam : wParam)));
        break;
    case AfxSig_hDWw:
        r = reinterpret_cast<LRESULT>((this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
            message - WM_CTLCOLORMSGBOX));
        break;
    case AfxSig_lwl:
        r = (this->*reinterpret_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
        break;
    case AfxSig_uv:
        r = (this->*reinterpret_cast<UINT (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_vDI:
        (this->*reinterpret_cast<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e->pfn))((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The owner-draw messages expect TRUE when processed, although the handler returns
        // nothing.
        r = TRUE;
        break;
    case AfxSig_vMI:
        (this->*reinterpret_cast<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(e->pfn))((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vbw:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL, UINT)>(e->pfn))((BOOL)wParam, (UINT)lParam);
        break;
    case AfxSig_lp:
        r = (this->*reinterpret_cast<LRESULT (CWnd::*)(CPoint)>(e->pfn))(pt);
        break;
    case AfxSig_vPOS:
        (this->*reinterpret_cast<void (CWnd::*)(WINDOWPOS*)>(e->pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_vb:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL)>(e->pfn))((BOOL)wParam);
        break;
    case AfxSig_vwWb:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, CWnd*, BOOL)>(e->pfn))(
            LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        break;
    case AfxSig_bv:
        r = (this->*reinterpret_cast<BOOL (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_lv:
        r = (this->*reinterpret_cast<LRESULT (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_vbd:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL, DWORD)>(e->pfn))((BOOL)wParam, (DWORD)lParam);
        break;
    case AfxSig_vws:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, LPCTSTR)>(e->pfn))((UINT)wParam, reinterpret_cast<LPCTSTR>(lParam));
        break;
    case AfxSig_vMMI:
        (this->*reinterpret_cast<void (CWnd::*)(MINMAXINFO*)>(e->pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    default:
        // An unknown signature counts as unhandled, so the message still gets default processing.
        return FALSE;
    }
    *pResult = r;
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) const
{
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ::SendMessage(h, message, wParam, lParam);
        if (bDeep) {
            // A temporary object borrows the child's handle just to recurse. The handle is cleared
            // again so that the destructor finds no window to deal with.
            CWnd tmp;
            tmp.m_hWnd = h;
            tmp.SendMessageToDescendants(message, wParam, lParam, TRUE);
            tmp.m_hWnd = nullptr;
        }
    }
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Null becomes HWND_TOP, so pass SWP_NOZORDER to keep the window's place in the z-order.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

// Treats the RECT as two consecutive POINTs, the top-left and bottom-right corners, and converts
// them one after the other.
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    // Without an alternate, a child is centred on its parent and a top-level window on its owner,
    // which may be null.
    if (!hCenter) hCenter = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CRect rcArea, rcCenter, rcWnd;
    GetWindowRect(&rcWnd);
    HMONITOR mon = ::MonitorFromWindow(hCenter ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfo(mon, &mi);
    rcArea = mi.rcWork;
    // A hidden or minimised window gives no useful centre, so the monitor's work area is used
    // instead.
    if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) ::GetWindowRect(hCenter, &rcCenter);
    else rcCenter = rcArea;
    // For a centre window spanning 0 to 1000 and a width of 300, x is 500 - 150 = 350.
    int x = (rcCenter.left + rcCenter.right) / 2 - rcWnd.Width() / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - rcWnd.Height() / 2;
    if (x + rcWnd.Width() > rcArea.right) x = rcArea.right - rcWnd.Width();
    // The left and top limits are applied last, so a window larger than the work area keeps its
    // top-left corner visible.
    if (x < rcArea.left) x = rcArea.left;
    if (y + rcWnd.Height() > rcArea.bottom) y = rcArea.bottom - rcWnd.Height();
    if (y < rcArea.top) y = rcArea.top;
    if (GetStyle() & WS_CHILD) {
        // The position was worked out in screen coordinates, while a child is placed relative to
        // its parent's client area.
        POINT p = {x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit in both masks ends up set: 0x2 with
    // remove 0x3 and add 0x1 gives 0x1.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, (LONG_PTR)newStyle);
    // A frame change becomes visible only after SetWindowPos with SWP_FRAMECHANGED, which callers
    // pass in nFlags; with 0 just the style bits change.
    if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetExStyle();
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, (LONG_PTR)newStyle);
    if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Give the result back through ReleaseDC on this same window, since that call passes m_hWnd along
// with the device context.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

void CWnd::GetWindowText(CString& rString) const
{
    // The reported length can be larger than the text, so ReleaseBuffer afterwards cuts at the
    // actual terminator.
    int n = ::GetWindowTextLengthA(m_hWnd);
    char* buf = rString.GetBuffer(n + 1);
    ::GetWindowTextA(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first so that a missing control leaves an empty string and not the caller's old
    // text.
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) return 0;
    int n = ::GetWindowTextLengthA(h);
    char* buf = rString.GetBuffer(n + 1);
    ::GetWindowTextA(h, buf, n + 1);
    rString.ReleaseBuffer();
    return rString.GetLength();
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // An installed hook replaces the box entirely and supplies the return value; it gets no
    // caption.
    if (AFX_MESSAGEBOX_HOOK hook = AfxGetMessageBoxHook()) return hook(lpszText ? lpszText : "", nType);
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

HWND CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop)
{
    // Falls back from the given parent to the thread's active window and then the main window. The
    // result is raised to its top-level ancestor, so a child control never becomes the owner, and
    // may still be null.
    HWND h = hParent;
    if (!h) h = ::GetActiveWindow();
    if (!h) {
        CWnd* pMain = AfxGetMainWnd();
        h = pMain ? pMain->m_hWnd : nullptr;
    }
    if (h) h = ::GetAncestor(h, GA_ROOT);
    if (pWndTop) *pWndTop = h;
    return h;
}

// Default handlers: the window's default processing of the current message.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// The parameters are unused because Default() takes the message from t_pCurrentMsg; an override
// calling its base version with other values does not change what is processed.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
// Default processing also validates the update region. An override that neither does this nor
// calls BeginPaint would keep receiving WM_PAINT.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnMouseLeave() { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT r = 0;
    // Offers the message to the control first, since having an OnCtlColor entry means OnWndMsg did
    // not reflect it.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
// The structure is shared through lParam, so changes an override makes to it before calling this
// version do reach default processing.
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnQueryNewPalette() { return (BOOL)Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
LRESULT CWnd::OnThemeChanged() { return Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
