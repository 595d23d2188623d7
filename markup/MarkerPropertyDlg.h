// CMarkerPropertyDlg: the modal "Markup Property" sheet of one boxed markup: title, author and content on the first
// page (CMarkerPage1), text height, font, marker type, colours and transparency on the second (CMarkerPage2).
#pragma once

#include "framework/Framework.h"
#include "markupprops.h"
#include "ui/ColourPicker.h"
#include "ui/KVFontCombox.h"

class CMarkerPage1 : public CDialog
{
public:
    enum { IDD = IDD_MARKER_PAGE1 };
    CMarkerPage1() = default;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CString m_strAuthor;
    CString m_strTitle;
    CString m_strContent;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CMarkerPage2 : public CDialog
{
public:
    enum { IDD = IDD_MARKER_PAGE2 };
    CMarkerPage2() = default;

    // Takes the controls' values: FALSE, with the message shown and the focus on the control, for a text height
    // that is not a whole number above 0.
    BOOL Apply();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CComboBox m_typeCombo;
    CString m_strFontName;
    CColourPicker m_textColour;
    CColourPicker m_lineColour;
    CColourPicker m_backColour;
    CKVFontCombox m_fontCombo;
    int m_nTextHeight = 0;
    BOOL m_bKeepGlobal = FALSE;
    BOOL m_bTransparent = FALSE;
    COLORREF m_crText = 0;
    COLORREF m_crLine = 0;
    COLORREF m_crBack = 0;
    int m_nBmpID = 224;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTransparentClicked();
    afx_msg void OnKeepGlobalClicked();
    DECLARE_MESSAGE_MAP()
};

class CMarkerPropertyDlg : public CDialog
{
public:
    enum { IDD = IDD_MARKER_PROPERTY };
    explicit CMarkerPropertyDlg(CWnd* pParent = nullptr);

    CTabCtrl m_tabCtrl;
    CMarkerPage1 m_page1;
    CMarkerPage2 m_page2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Page 1's texts and page 2's settings; a refused value keeps the sheet open on its page.
    void OnOK() override;
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage(int nIndex);
};
