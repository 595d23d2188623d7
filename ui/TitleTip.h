// CKVTitleTip: a small top-most pop-up that shows one line of text above a double green rule while the pointer
// rests on something of its parent. It hides as soon as the pointer leaves the spot or a key or button message
// reaches it, and hands presses and keys on to the window underneath so that it never swallows a click.
#pragma once
#include "framework/Framework.h"

class CKVTitleTip : public CWnd
{
public:
    // Registers the window class "CKVTitleTip" once; throws std::runtime_error when it cannot be registered.
    CKVTitleTip();
    ~CKVTitleTip() override;

    // Makes the hidden pop-up window for pParentWnd: non-zero on success.
    virtual BOOL Create(CWnd* pParentWnd);
    // Shows lpszTitleText with its top-left corner at rectTitle's (in the parent's client coordinates), shifted
    // right by nMargin. The text is stored even when the tip is already up (which it then leaves as it is) or when
    // no window of the thread has the keyboard focus (which shows nothing). lpszDescr takes no part in the size.
    void Show(CRect rectTitle, LPCTSTR lpszTitleText, LPCTSTR lpszDescr = nullptr, int nMargin = 5);
    // Hides the window when there is one.
    void Hide();
    // Presses and keys addressed to the tip go to the window underneath or to the parent.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    BOOL IsShown() const { return m_bShown; }
    const CString& GetTitle() const { return m_strTitle; }
    // Where the pointer may move, in the tip's client coordinates, without closing it.
    const CRect& GetHoverRect() const { return m_rectHover; }

    // The window class of every tip.
    static const char kClassName[];

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The filter of PreTranslateMessage for a message of this window: TRUE when it was taken.
    BOOL FilterMessage(MSG* pMsg);
    // The window under a screen point, the parent in place of the tip itself; null when there is none.
    CWnd* WindowUnder(POINT ptScreen) const;

    CFont m_font;
    BOOL m_bShown;
    CString m_strTitle;
    CWnd* m_pParentWnd;
    CRect m_rectHover;
};
