// CKVInPlaceEdit: the multi-line edit window in which the user types a boxed markup's text over the drawing. The
// view holds the one open editor in its creation tool, gives it the markup's fill colour and ends it with EndEdit.
#pragma once

#include "framework/Controls.h"
#include "framework/GdiObject.h"

class CKVMarker;

class CKVInPlaceEdit : public CEdit
{
public:
    // Creates the edit window over rect (client pixels of pParent) with the initial text and the markup's font,
    // and gives it the focus. The flag is kept for the callers; the editor does not use it.
    CKVInPlaceEdit(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID, const CString& strInitial, BOOL bFlag,
                   CKVMarker* pMarker);
    ~CKVInPlaceEdit() override = default;
    CKVInPlaceEdit(const CKVInPlaceEdit&) = delete;
    CKVInPlaceEdit& operator=(const CKVInPlaceEdit&) = delete;

    // Whether the window was made.
    BOOL IsOpen() const { return GetSafeHwnd() != nullptr; }
    // Writes the text, as it stands, into the markup (unless the window went first, with its parent), closes the
    // window and frees the editor: the holder's pointer is not to be used afterwards. The holder owns the editor
    // until then, also when the window has gone.
    void EndEdit();

    // Keys go to the editor at once, so that Enter, Tab, arrows and the control's hot keys stay in the edit; a
    // system character (Alt with a key) is swallowed.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    COLORREF m_crBack = RGB(0xFF, 0xFF, 0xFF);
    CString m_strInitial;
    CKVMarker* m_pMarker = nullptr; // not owned
    CFont m_font;
    CRect m_rcInitial;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    // Grows the window downwards so that every line of the text shows; never below its first height.
    void FitToText();
};
