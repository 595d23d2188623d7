// Message maps: static tables from window messages / commands / notifications to member functions.
#pragma once

#include <windows.h>

class CCmdTarget;
class CCmdUI;

typedef void (CCmdTarget::*AFX_PMSG)();

// Handler signatures, one per argument shape.
enum AfxSig : int {
    AfxSig_end = 0,
    AfxSig_vv,        // void ()
    AfxSig_is,        // int (LPCREATESTRUCT)
    AfxSig_vwii,      // void (UINT, int, int)              WM_SIZE
    AfxSig_bD,        // BOOL (CDC*)                        WM_ERASEBKGND
    AfxSig_vwp,       // void (UINT, CPoint)                mouse buttons, WM_MOUSEMOVE
    AfxSig_bwsp,      // BOOL (UINT, short, CPoint)         WM_MOUSEWHEEL
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)           WM_SETCURSOR
    AfxSig_vwww,      // void (UINT, UINT, UINT)            keys, WM_CHAR
    AfxSig_vt,        // void (UINT_PTR)                    WM_TIMER
    AfxSig_vwwS,      // void (UINT, UINT, CScrollBar*)     WM_HSCROLL, WM_VSCROLL
    AfxSig_vWp,       // void (CWnd*, CPoint)               WM_CONTEXTMENU
    AfxSig_vW,        // void (CWnd*)                       focus, WM_CAPTURECHANGED
    AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)         WM_CTLCOLORxxx
    AfxSig_hDw,       // HBRUSH (CDC*, UINT)                reflected WM_CTLCOLORxxx
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)           ON_MESSAGE
    AfxSig_uv,        // UINT ()                            WM_GETDLGCODE
    AfxSig_iWww,      // int (CWnd*, UINT, UINT)            WM_MOUSEACTIVATE
    AfxSig_vDI,       // void (int, LPDRAWITEMSTRUCT)       WM_DRAWITEM
    AfxSig_vMI,       // void (int, LPMEASUREITEMSTRUCT)    WM_MEASUREITEM
    AfxSig_vbw,       // void (BOOL, UINT)                  WM_SHOWWINDOW
    AfxSig_vii,       // void (int, int)                    WM_MOVE
    AfxSig_lp,        // LRESULT (CPoint)                   WM_NCHITTEST
    AfxSig_vPOS,      // void (WINDOWPOS*)                  WM_WINDOWPOSCHANGED/CHANGING
    AfxSig_vb,        // void (BOOL)                        WM_ENABLE
    AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)           WM_ACTIVATE
    AfxSig_bv,        // BOOL ()                            WM_QUERYNEWPALETTE
    AfxSig_lv,        // LRESULT ()                         WM_THEMECHANGED
    AfxSig_vbd,       // void (BOOL, DWORD)                 WM_ACTIVATEAPP
    AfxSig_vws,       // void (UINT, LPCTSTR)               WM_SETTINGCHANGE
    AfxSig_vMMI,      // void (MINMAXINFO*)                 WM_GETMINMAXINFO
    AfxSig_cmd_v,     // void ()                            ON_COMMAND, ON_CONTROL, ON_xN_xxx
    AfxSig_cmd_w,     // void (UINT)                        ON_COMMAND_RANGE
    AfxSig_cmd_b,     // BOOL (UINT)                        ON_COMMAND_EX
    AfxSig_cmdui,     // void (CCmdUI*)                     ON_UPDATE_COMMAND_UI
    AfxSig_notify_v,  // void (NMHDR*, LRESULT*)            ON_NOTIFY, ON_NOTIFY_REFLECT
    AfxSig_notify_w,  // void (UINT, NMHDR*, LRESULT*)      ON_NOTIFY_RANGE
    AfxSig_notify_b,  // BOOL (NMHDR*, LRESULT*)            ON_NOTIFY_REFLECT_EX
    AfxSig_notify_ex, // BOOL (UINT, NMHDR*, LRESULT*)      ON_NOTIFY_EX, ON_NOTIFY_EX_RANGE
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message; WM_COMMAND / WM_NOTIFY for commands and notifications
    UINT nCode;     // control notification code
    UINT nID;       // control / command id, first of a range
    UINT nLastID;   // last id of the range
    int nSig;       // an AfxSig
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages arrive at the child with this offset added.
#define WM_REFLECT_BASE 0xBC00
// Pseudo message for ON_WM_CTLCOLOR; every WM_CTLCOLORxxx maps to it.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        (void)sizeof(ThisClass); \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            {0, 0, 0, 0, AfxSig_end, (AFX_PMSG)nullptr} \
        }; \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap; \
    }

// Casts a handler of ThisClass to the table's generic member pointer, checking its signature.
#define FW_PMSG(type, fn) reinterpret_cast<AFX_PMSG>(static_cast<type>(fn))

// Window messages (handlers declared in CWnd with these names and signatures).
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AfxSig_is, FW_PMSG(int (CWnd::*)(LPCREATESTRUCT), &ThisClass::OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnDestroy)},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnNcDestroy)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnClose)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, FW_PMSG(void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, AfxSig_vii, FW_PMSG(void (CWnd::*)(int, int), &ThisClass::OnMove)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnPaint)},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, AfxSig_bD, FW_PMSG(BOOL (CWnd::*)(CDC*), &ThisClass::OnEraseBkgnd)},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDown)},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonDown)},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonUp)},
#define ON_WM_RBUTTONDBLCLK() {WM_RBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonDblClk)},
#define ON_WM_MBUTTONDOWN() {WM_MBUTTONDOWN, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMButtonDown)},
#define ON_WM_MBUTTONUP() {WM_MBUTTONUP, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMButtonUp)},
#define ON_WM_MBUTTONDBLCLK() {WM_MBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMButtonDblClk)},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMouseMove)},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, 0, AfxSig_bwsp, FW_PMSG(BOOL (CWnd::*)(UINT, short, CPoint), &ThisClass::OnMouseWheel)},
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnMouseLeave)},
#define ON_WM_MOUSEACTIVATE() {WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_iWww, FW_PMSG(int (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)},
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, AfxSig_bWww, FW_PMSG(BOOL (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnSetCursor)},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AfxSig_vwww, FW_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyDown)},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, AfxSig_vwww, FW_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyUp)},
#define ON_WM_SYSKEYDOWN() {WM_SYSKEYDOWN, 0, 0, 0, AfxSig_vwww, FW_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnSysKeyDown)},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, AfxSig_vwww, FW_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnChar)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AfxSig_vt, FW_PMSG(void (CWnd::*)(UINT_PTR), &ThisClass::OnTimer)},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, AfxSig_vwwS, FW_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnHScroll)},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, AfxSig_vwwS, FW_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnVScroll)},
#define ON_WM_CONTEXTMENU() {WM_CONTEXTMENU, 0, 0, 0, AfxSig_vWp, FW_PMSG(void (CWnd::*)(CWnd*, CPoint), &ThisClass::OnContextMenu)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AfxSig_vW, FW_PMSG(void (CWnd::*)(CWnd*), &ThisClass::OnSetFocus)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, FW_PMSG(void (CWnd::*)(CWnd*), &ThisClass::OnKillFocus)},
#define ON_WM_CAPTURECHANGED() {WM_CAPTURECHANGED, 0, 0, 0, AfxSig_vW, FW_PMSG(void (CWnd::*)(CWnd*), &ThisClass::OnCaptureChanged)},
#define ON_WM_CTLCOLOR() {WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, FW_PMSG(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)},
#define ON_WM_CTLCOLOR_REFLECT() {WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, AfxSig_hDw, FW_PMSG(HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::CtlColor)},
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, AfxSig_uv, FW_PMSG(UINT (CWnd::*)(), &ThisClass::OnGetDlgCode)},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, AfxSig_vDI, FW_PMSG(void (CWnd::*)(int, LPDRAWITEMSTRUCT), &ThisClass::OnDrawItem)},
#define ON_WM_MEASUREITEM() {WM_MEASUREITEM, 0, 0, 0, AfxSig_vMI, FW_PMSG(void (CWnd::*)(int, LPMEASUREITEMSTRUCT), &ThisClass::OnMeasureItem)},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, FW_PMSG(void (CWnd::*)(BOOL, UINT), &ThisClass::OnShowWindow)},
#define ON_WM_NCHITTEST() {WM_NCHITTEST, 0, 0, 0, AfxSig_lp, FW_PMSG(LRESULT (CWnd::*)(CPoint), &ThisClass::OnNcHitTest)},
#define ON_WM_WINDOWPOSCHANGED() {WM_WINDOWPOSCHANGED, 0, 0, 0, AfxSig_vPOS, FW_PMSG(void (CWnd::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanged)},
#define ON_WM_WINDOWPOSCHANGING() {WM_WINDOWPOSCHANGING, 0, 0, 0, AfxSig_vPOS, FW_PMSG(void (CWnd::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanging)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, AfxSig_vb, FW_PMSG(void (CWnd::*)(BOOL), &ThisClass::OnEnable)},
#define ON_WM_ACTIVATE() {WM_ACTIVATE, 0, 0, 0, AfxSig_vwWb, FW_PMSG(void (CWnd::*)(UINT, CWnd*, BOOL), &ThisClass::OnActivate)},
#define ON_WM_SYSKEYUP() {WM_SYSKEYUP, 0, 0, 0, AfxSig_vwww, FW_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnSysKeyUp)},
#define ON_WM_NCLBUTTONDOWN() {WM_NCLBUTTONDOWN, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcLButtonDown)},
#define ON_WM_NCRBUTTONDOWN() {WM_NCRBUTTONDOWN, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcRButtonDown)},
#define ON_WM_NCMBUTTONDOWN() {WM_NCMBUTTONDOWN, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcMButtonDown)},
#define ON_WM_NCMOUSEMOVE() {WM_NCMOUSEMOVE, 0, 0, 0, AfxSig_vwp, FW_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcMouseMove)},
#define ON_WM_NCPAINT() {WM_NCPAINT, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnNcPaint)},
#define ON_WM_QUERYNEWPALETTE() {WM_QUERYNEWPALETTE, 0, 0, 0, AfxSig_bv, FW_PMSG(BOOL (CWnd::*)(), &ThisClass::OnQueryNewPalette)},
#define ON_WM_PALETTECHANGED() {WM_PALETTECHANGED, 0, 0, 0, AfxSig_vW, FW_PMSG(void (CWnd::*)(CWnd*), &ThisClass::OnPaletteChanged)},
#define ON_WM_ACTIVATEAPP() {WM_ACTIVATEAPP, 0, 0, 0, AfxSig_vbd, FW_PMSG(void (CWnd::*)(BOOL, DWORD), &ThisClass::OnActivateApp)},
#define ON_WM_THEMECHANGED() {0x031A /* WM_THEMECHANGED */, 0, 0, 0, AfxSig_lv, FW_PMSG(LRESULT (CWnd::*)(), &ThisClass::OnThemeChanged)},
#define ON_WM_SETTINGCHANGE() {WM_SETTINGCHANGE, 0, 0, 0, AfxSig_vws, FW_PMSG(void (CWnd::*)(UINT, LPCTSTR), &ThisClass::OnSettingChange)},
#define ON_WM_GETMINMAXINFO() {WM_GETMINMAXINFO, 0, 0, 0, AfxSig_vMMI, FW_PMSG(void (CWnd::*)(MINMAXINFO*), &ThisClass::OnGetMinMaxInfo)},
#define ON_WM_SYSCOLORCHANGE() {WM_SYSCOLORCHANGE, 0, 0, 0, AfxSig_vv, FW_PMSG(void (CWnd::*)(), &ThisClass::OnSysColorChange)},

// User messages: LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl, FW_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn)},

// Commands: void memberFxn(), ranges void memberFxn(UINT nID).
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd_v, FW_PMSG(void (CCmdTarget::*)(), &ThisClass::memberFxn)},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd_b, FW_PMSG(BOOL (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_cmd_w, FW_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui, FW_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn)},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_cmd_v, FW_PMSG(void (CCmdTarget::*)(), &ThisClass::memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_cmd_w, FW_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
// A control handling its own WM_COMMAND notification sent to its parent.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_cmd_v, FW_PMSG(void (CCmdTarget::*)(), &ThisClass::memberFxn)},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// Notifications (WM_NOTIFY): void memberFxn(NMHDR* pNMHDR, LRESULT* pResult).
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify_v, \
     FW_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notify_w, \
     FW_PMSG(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)},
// BOOL memberFxn(UINT id, NMHDR*, LRESULT*); FALSE lets later entries handle it too.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify_ex, \
     FW_PMSG(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notify_ex, \
     FW_PMSG(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)},
// A control handling its own WM_NOTIFY sent to its parent.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(wNotifyCode), 0, 0, AfxSig_notify_v, \
     FW_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)},
// As ON_NOTIFY_REFLECT; a FALSE return lets the parent handle the notification too.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(wNotifyCode), 0, 0, AfxSig_notify_b, \
     FW_PMSG(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)},
