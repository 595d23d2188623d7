// The ActiveX control: the window a container embeds, its automation interface, events and persistence.
#pragma once
#include "framework/OleControl.h"
#include "ui/CustomTabCtrl.h"
#include "view/DwgCtrl.h"

class CQuillonCtrl : public COleControl
{
    // Creation through the runtime class uses the constructor without parameters, so that
    // constructor has to stay available.
    DECLARE_DYNCREATE(CQuillonCtrl)

public:
    CQuillonCtrl();
    ~CQuillonCtrl() override;

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnResetState() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The windows inside the control between the message's window and the control pre-translate it (the in-place
    // text editor keeps its keys so), then the framework's default.
    BOOL PreTranslateInside(MSG* pMsg);

    // Operations for the view and the hyperlinks.
    void ActivateAndFocus();
    BOOL HasLayout(const CString& strName) const;
    void SelectLayoutTab(const CString& strName);
    void FillLayoutBar();
    void ShowToolBar(BOOL bShow);
    void ShowLayoutBar(BOOL bShow);
    // Fire the events with button 1 (the left button); nFlags are the key-state flags of the mouse message.
    void FireLeftMouseDown(UINT nFlags, int x, int y);
    void FireLeftMouseUp(UINT nFlags, int x, int y);

    enum
    {
        // Also the size of m_toolButtons, so a new button needs this count raised together with
        // the code that fills the array.
        kToolButtonCount = 11,
        kLayoutBarId = 477,
    };

    TBBUTTON m_toolButtons[kToolButtonCount];
    CToolBarCtrl m_toolBar;
    int m_nToolBarHeight;
    int m_nLayoutBarHeight;
    CDwgCtrl m_dwgCtrl;
    CCustomTabCtrl m_layoutTab;
    BOOL m_bToolBarShown;
    BOOL m_bLayoutBarShown;
    CStringArray m_arrLayoutNames;
    // Holds the path last asked for, not proof of an open drawing: it is stored before the open is
    // tried and keeps its value when that fails. The memory-open methods leave it alone, so it can
    // name a different drawing from the one on screen.
    CString m_strDrawingFile;
    // Goes to SetFontPath as one string. Folders added through AddFontPath are kept in a separate
    // global list and do not appear here.
    CString m_strFontPath;
    // The property as the container set it. It takes effect when OnShowToobarChanged passes it to
    // ShowToolBar, so assigning the field alone changes nothing on screen.
    BOOL m_bShowToobar;
    // The view works from its own m_bContextMenu, and OnEnableContextMenuChanged copies this value
    // there. Code that writes this field directly must call the notification too, or the two
    // disagree.
    BOOL m_bEnableContextMenu;
    BOOL m_bShowLayoutBar;
    // Kept as a short and handed unchanged to the view's SetBackgroundColor by
    // OnBackgroundChanged.
    short m_nBackground;
    // Guards work that needs the child windows: OpenedFromMemory leaves the layout bar alone while
    // this is FALSE, because a container may load bytes before the control has a window.
    BOOL m_bChildrenCreated;

protected:
    DECLARE_OLECREATE_EX(CQuillonCtrl)
    DECLARE_OLETYPELIB(CQuillonCtrl)
    DECLARE_PROPPAGEIDS(CQuillonCtrl)
    DECLARE_OLECTLTYPE(CQuillonCtrl)

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLayoutTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void CreateChildren();
    void SetupToolBar();
    void CreateToolBar();
    void Relayout();
    static void SortLayoutsByTabOrder(CStringArray& arrNames, CArray<int, int>& arrOrders);
    static int FindLayoutIndex(const CStringArray& arrNames, const CString& strName);

    // Member property notifications.
    void OnDrawingFileChanged();
    void OnFontPathChanged();
    void OnShowToobarChanged();
    void OnEnableContextMenuChanged();
    void OnShowLayoutBarChanged();
    void OnBackgroundChanged();

    // Get/set properties.
    BOOL GetbExposeMouseEvent();
    void SetbExposeMouseEvent(BOOL bNewValue);
    BOOL GetbRealTimePan();
    void SetbRealTimePan(BOOL bNewValue);
    BOOL GetPrintNoWindow();
    void SetPrintNoWindow(BOOL bNewValue);
    BOOL GetPrintBlackAndWhite();
    void SetPrintBlackAndWhite(BOOL bNewValue);
    double GetPrintScale();
    void SetPrintScale(double dNewValue);
    short GetPrintScaleType();
    void SetPrintScaleType(short nNewValue);
    short GetPrintType();
    void SetPrintType(short nNewValue);
    BOOL GetUseDefaultPenWidth();
    void SetUseDefaultPenWidth(BOOL bNewValue);
    BOOL GetUseDefaultPrint();
    void SetUseDefaultPrint(BOOL bNewValue);
    BOOL GetShowHyperlink();
    void SetShowHyperlink(BOOL bNewValue);
    BOOL GetOpenZoomextend();
    void SetOpenZoomextend(BOOL bNewValue);
    BOOL GetBlackAndWhite();
    void SetBlackAndWhite(BOOL bNewValue);
    long GetExtractBlocksCount();
    void SetExtractBlocksCount(long nNewValue);
    long GetCurBlockValuesCount();
    void SetCurBlockValuesCount(long nNewValue);
    // The string is newly allocated on each call and belongs to the caller, who releases it with
    // SysFreeString. The other methods here that return a BSTR follow the same rule.
    BSTR GetCurBlkName();
    void SetCurBlkName(LPCTSTR lpszNewValue);
    short GetPrintLandscape();
    void SetPrintLandscape(short nNewValue);
    BOOL GetPrintMarkup();
    void SetPrintMarkup(BOOL bNewValue);
    BOOL GetFillTrueTypeFont();
    void SetFillTrueTypeFont(BOOL bNewValue);
    long GetSelectEntCount();
    void SetSelectEntCount(long nNewValue);

    // Methods.
    void SetDwgFile(LPCTSTR szFileName);
    void ZoomAll();
    void ZoomIn();
    void ZoomOut();
    void Pan(short nXoffset, short nYoffset);
    void ZoomWindow(short nXLeft, short nYTop, short nXRight, short nYBottom);
    void ZoomRectByMouse();
    void PanByMouse();
    void Print();
    void Rotate(float dAngle);
    void Layer();
    BSTR GetLastError();
    void PrintA();
    void SetPrintArea(short nFromX, short nFromY, short nToX, short nToY);
    void SetAllPenWidth(double dPenWidth);
    void SetPenWidth(short nColorIndex, double dPenWidth);
    void ZoomWinDrawingUnit(double dLTx, double dLTy, double dLTz, double dRBx, double dRBy, double dRBz);
    void LoadMarkupFile(LPCTSTR szMarkupFile);
    void SaveMarkupFile(LPCTSTR szMarkupFile);
    void Measure();
    void Area();
    void MarkerRedLine();
    void MarkerText();
    void MarkerRect();
    void MarkerCircleRect();
    void MarkerEllipse();
    void MarkerCound();
    void DelAllMarkup();
    void AddFontPath(LPCTSTR strFontPath);
    short ExtractBlockAttByWindow();
    void SetCurBlockIndex(short nBlockIndex);
    // Answers 0 when the attribute was found and -1 when not. Either pointer may be null if the
    // caller wants just the other string.
    short GetCurBlockDataValuebyIndex(short nValueIndex, BSTR* szTag, BSTR* szValue);
    void SetTrueTextFill(short bFillText);
    void SelectEntityBegin();
    void ClearSelectEnitities();
    BSTR GetHandleByIndex(short nIndex);
    void SelectEntityEnd();
    void SelectEntityBegin2();
    void SelectEntityEnd2();
    void ZoombyEnt();
    short AppendSelectedEnt(LPCTSTR EntHandle);
    BSTR GetCurBlkTagByIndex(short nIndex);
    void SetCurBlkTagByIndex(short nIndex, LPCTSTR lpszNewValue);
    BSTR GetCurBlkValueByIndex(short nIndex);
    void SetCurBlkValueByIndex(short nIndex, LPCTSTR lpszNewValue);
    short SetViewArea(double dFirX, double dFirY, double dFirZ, double dSecX, double dSecY, double dSecZ);
    short ReadFileBuffer(unsigned char* pBuffer, long nFileSize);
    short InputArray(const VARIANT& vData);
    short InputArray2(const VARIANT& vData, ULONGLONG nSize);
    // After a memory open: the layout bar shows the new drawing's layouts.
    short OpenedFromMemory(int nResult);
    void AboutBox() override;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

    void FireMouseDown(short nButton, short nShift, long x, long y);
    void FireMouseUp(short nButton, short nShift, long x, long y);

public:
    enum
    {
        // These are the standard OLE dispatch ids for the stock mouse events, which containers
        // recognise by number, so they must not be renumbered. The gap at -606 belongs to the
        // stock mouse move event.
        eventidMouseDown = -605,
        eventidMouseUp = -607,
    };
};
