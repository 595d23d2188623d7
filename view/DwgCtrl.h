// The drawing view: the child window of the control in which one drawing is shown, navigated and marked up.
#pragma once
#include "framework/Framework.h"
#include "kit/db/DbDatabase.h"

class CDwgCtrl : public CWnd
{
public:
    CDwgCtrl();
    ~CDwgCtrl() override;

    // Creates the view window of class "CKVDwgCtrl" as a child of pParent.
    BOOL CreateView(CWnd* pParent, const RECT& rect, UINT nID);

    // Opens a drawing held in memory: 0 when it opened, -1 when not (the reason is in m_strLastError).
    int OpenFromBuffer(const BYTE* pData, size_t nSize);

    // Drawing and display.
    CString m_strFileName;
    OdDbDatabasePtr m_pDb;
    BOOL m_bShowHyperlink;
    COLORREF m_nBackground;

    // Tool and pick state.
    RECT m_rcPrintArea; // from x, from y, to x, to y
    BOOL m_bContextMenu;

    // Settings and results.
    BOOL m_bOpenZoomExtents;
    CString m_strDrawingName;
    BOOL m_bDialogUp;
    int m_nPrecision;
    double m_dDrawingScale;
    CString m_strUnitName;
    CString m_strCurLayout;
    BOOL m_bUseDefaultPrint;
    BOOL m_bPrintNoWindow;
    CString m_strLastError;
    BOOL m_bRealTimePan;
    BOOL m_bExposeMouseEvent;
    BOOL m_bBlackAndWhite;
    BOOL m_bPrintScaleToFit;
    double m_dPrintScale;
    BOOL m_bPrintBlackAndWhite;
    BOOL m_bPrintInMM;
    BOOL m_bPrintMarkup;
    int m_nPrintType;
    int m_nPrintLandscape;
    BOOL m_bFillTrueTypeFont;

    HCURSOR m_hCurPick;

    // Tool and pick state of the zoom and pan tools.
    POINT m_ptToolAnchor;
    POINT m_ptToolLast;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// The view of the process (the one created last), or null.
CDwgCtrl* GetCurDwgCtrl();

// The per-user registry key of the control's settings and its background value.
extern const char kViewSettingsKey[];
extern const char kBackgroundValue[];
