/*
 * Wraps Win32 menus and keeps a process-wide map of non-owning wrappers for bare handles.
 * FromHandle finds or creates a wrapper under the map's lock and tags a new one with the calling
 * thread; DeleteTempMap later drops that thread's entries. Since the CMenu destructor destroys its
 * handle, a wrapper's m_hMenu is cleared before the wrapper is freed.
 */
#include "framework/Menu.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct MenuMaps {
    std::mutex lock;
    struct Temp {
        DWORD thread;
        std::unique_ptr<CMenu> menu;
    };
    std::unordered_map<HMENU, Temp> temporary;
};

MenuMaps& Maps()
{
    static MenuMaps* maps = new MenuMaps;  // never destroyed: wrappers may outlive static destruction
    return *maps;
}

}  // namespace

HMENU CMenu::GetSafeHmenu() const noexcept
{
    const CMenu* volatile self = this;
    return self ? self->m_hMenu : nullptr;
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu) return nullptr;
    MenuMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.temporary.find(hMenu);
    if (it != m.temporary.end()) return it->second.menu.get();
    // Once 128 entries exist, a new handle first triggers a sweep of wrappers whose menu is gone;
    // live ones stay, so the map can grow past 128.
    if (m.temporary.size() >= 128) {
        for (auto i = m.temporary.begin(); i != m.temporary.end();) {
            if (!::IsMenu(i->first)) {
                i->second.menu->m_hMenu = nullptr;
                i = m.temporary.erase(i);
            } else {
                ++i;
            }
        }
    }
    auto& slot = m.temporary[hMenu];
    slot.thread = ::GetCurrentThreadId();
    slot.menu = std::make_unique<CMenu>();
    slot.menu->m_hMenu = hMenu;
    return slot.menu.get();
}

void CMenu::DeleteTempMap()
{
    MenuMaps& m = Maps();
    // Declared before guard so that it is destroyed after it: the wrappers are freed once the lock
    // is released.
    std::vector<std::unique_ptr<CMenu>> doomed;
    std::lock_guard<std::mutex> guard(m.lock);
    DWORD me = ::GetCurrentThreadId();
    for (auto i = m.temporary.begin(); i != m.temporary.end();) {
        if (i->second.thread == me) {
            i->second.menu->m_hMenu = nullptr;  // a temporary wrapper never destroys the menu
            doomed.push_back(std::move(i->second.menu));
            i = m.temporary.erase(i);
        } else {
            ++i;
        }
    }
}

BOOL CMenu::Attach(HMENU hMenu) noexcept
{
    if (!hMenu || m_hMenu) return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach() noexcept
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    // Detach clears m_hMenu before the call, so the destructor can't destroy the handle a second
    // time.
    return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    rString.Empty();
    // Asks for the length only; "Open" gives 4, and the buffer below takes 5 to hold the
    // terminator.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) return 0;
    ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer();
    return rString.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, CWnd::HwndOf(pWnd), lpRect);
}
