// CLineWeightDlg: the "Pen Width" page of the print settings dialog: a pen width in millimetres for each of the
// 256 colour indexes, written into the process-wide pen-width table.
#pragma once

#include "framework/Framework.h"
#include "print.h"
#include "ui/ColorStatic.h"

class CKVOpenDwg;

class CLineWeightDlg : public CDialog {
public:
    enum { IDD = IDD_PEN_WIDTH };

    CLineWeightDlg();

    CColorStatic m_swatch;
    CListCtrl m_list;
    CComboBox m_combo;
    BOOL m_bUseDefault = FALSE;
    // The holder of the pen-width table; set by the caller. Null: the list stays empty of widths.
    CKVOpenDwg* m_pPenTable = nullptr;

    // Writes the list's widths and the check box into the pen-width table (text that is not a number: 0).
    void ApplyPenWidths();

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter inside the page applies the widths; the dialog that holds the page goes on.
    void OnOK() override;
    void OnCancel() override {}
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnModify();
    afx_msg void OnUseDefault();
};
