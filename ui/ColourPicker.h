// CColourPicker: an owner-drawn push button showing a colour swatch beside a drop-down arrow. A click opens a
// CColourPopup under it; the choice made there becomes the button's colour and is reported to the parent with
// the CPM_* messages (lParam the button's control id).
#pragma once
#include "ui/ColourPopup.h"

class CColourPicker : public CButton
{
    DECLARE_DYNCREATE(CColourPicker)
public:
    CColourPicker();
    ~CColourPicker() override;

    // The chosen colour; CLR_DEFAULT after "Automatic".
    COLORREF GetColour() const { return m_crColour; }
    // Stores the colour and redraws the button at once when it has a window.
    void SetColour(COLORREF crColour);

    // Attaching to a dialog's button: makes it owner-drawn and sizes it.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    BOOL SubclassWindow(HWND hWnd);
    // The set-up of an attached button; the two attach calls above run it.
    void PreSubclassWindow();

    BOOL IsActive() const { return m_bActive; }
    const CRect& GetArrowRect() const { return m_rectArrow; }
    // The open popup's window, null when closed.
    HWND GetPopupWindow() const { return m_hPopup; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClicked();
    afx_msg LRESULT OnSelEndOK(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelEndCancel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SetWindowSize();
    void NotifyParent(UINT nMessage, COLORREF crColour);

    BOOL m_bActive;
    COLORREF m_crColour;
    CRect m_rectArrow;
    CString m_strDefaultText;
    CString m_strCustomText;
    HWND m_hPopup;
};
