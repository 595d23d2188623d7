// CDimPropertyDlg: the "Geometry" page of the dimension properties dialog: the text, its height and font, the arrow
// size and the extension, and whether they become the dimension tool's global settings.
#pragma once

#include "framework/Framework.h"
#include "dimension.h"
#include "ui/KVFontCombox.h"

class CDwgCtrl;

class CDimPropertyDlg : public CDialog
{
public:
    enum { IDD = IDD_DIM_PROPERTY };

    CDimPropertyDlg() = default;

    // The chosen font into m_strFontName: the combo's entry when the user picked one, else the font as given
    // (which the combo may not list).
    void TakeChosenFont();
    // A key-down of Esc on the page is swallowed, so that it does not close the dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CDwgCtrl* m_pView = nullptr;
    BOOL m_bKeepGlobal = FALSE;
    CString m_strFontName;
    CKVFontCombox m_fontCombo;
    double m_dArrowLen = 0.0;
    double m_dExtendLen = 0.0;
    CString m_strText;
    double m_dTextHeight = 0.0;

protected:
    // Text and the three sizes; an arrow size or text height of 0 or less is refused on saving.
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter and Esc belong to the dialog that holds the page.
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnKeepGlobal();
    afx_msg void OnFontChange();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bFontPicked = FALSE;
};
