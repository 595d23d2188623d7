// CCmdTarget: the root of message-map dispatch; CCmdUI for command-state updates.
#pragma once

#include "framework/Object.h"
#include "framework/MessageMap.h"

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (nCode CN_COMMAND or a control notification code) or, with
    // nCode CN_UPDATE_COMMAND_UI and pExtra a CCmdUI*, its update; TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // Finds the first entry of this object's map chain for the message / code / id.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    // Wait cursor helpers (nCode 1 begin, -1 end, 0 restore).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Calls a WM_COMMAND / ON_UPDATE_COMMAND_UI entry; TRUE when it handled the command.
    BOOL DispatchCmdMsg(const AFX_MSGMAP_ENTRY* pEntry, UINT nID, int nCode, void* pExtra);
};

// Enable/check/text state of a command, filled by ON_UPDATE_COMMAND_UI handlers.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    HMENU m_hMenu = nullptr;
    class CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    // By default update a menu item (m_hMenu, by command id) or the window m_pOther.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Routes to pTarget's ON_UPDATE_COMMAND_UI; TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget);
};
