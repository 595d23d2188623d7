// The ActiveX control: the window a container embeds, its automation interface, events and persistence.
#pragma once
#include "framework/OleControl.h"

class CQuillonCtrl : public COleControl
{
    DECLARE_DYNCREATE(CQuillonCtrl)

public:
    CQuillonCtrl();
    ~CQuillonCtrl() override;

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnResetState() override;

    // Fire the events with button 1 (the left button); nFlags are the key-state flags of the mouse message.
    void FireLeftMouseDown(UINT nFlags, int x, int y);
    void FireLeftMouseUp(UINT nFlags, int x, int y);

    CString m_strDrawingFile;
    BOOL m_bShowToobar;
    BOOL m_bShowLayoutBar;

protected:
    DECLARE_OLECREATE_EX(CQuillonCtrl)
    DECLARE_OLETYPELIB(CQuillonCtrl)
    DECLARE_PROPPAGEIDS(CQuillonCtrl)
    DECLARE_OLECTLTYPE(CQuillonCtrl)

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

    void FireMouseDown(short nButton, short nShift, long x, long y);
    void FireMouseUp(short nButton, short nShift, long x, long y);

public:
    enum
    {
        eventidMouseDown = -605,
        eventidMouseUp = -607,
    };
};
