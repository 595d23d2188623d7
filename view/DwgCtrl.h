// The drawing view: the child window of the control in which one drawing is shown, navigated and marked up.
#pragma once
#include "framework/Framework.h"
#include "framework/PrintInfo.h"
#include "kit/db/DbDatabase.h"
#include "kit/gs/GsDevice.h"
#include "view/CaculateArea.h"
#include "view/EditObject.h"
#include "view/TiffDraw.h"
#include "view/KVGePoint.h"
#include "markup/KVDrawMarker.h"
#include "markup/KVGdiCache.h"
#include "markup/KVGlyphCache.h"
#include "markup/KVStampCache.h"
#include "markup/KVMarkupList.h"
#include "dimension/KVDrawMarkDim.h"
#include "ui/TitleTip.h"

#include <memory>

class CQuillonCtrl;
class CViewPrintPreview;
class CKVCanvas;
class CKVMarker;
class CKVRedLine;
class OdDbEntity;

// The view's context menu (its first pop-up) and the commands on it.
const UINT kViewMenuId = 211;
enum ViewMenuCommand : UINT
{
    kViewMenuPan = 32768,
    kViewMenuZoomWindow,
    kViewMenuZoomIn,
    kViewMenuZoomOut,
    kViewMenuZoomAll,
    kViewMenuFirst = kViewMenuPan,
    kViewMenuLast = kViewMenuZoomAll,
};

// Sent to the view window: opens the print settings over it.
const UINT kPrintSettingsMessage = WM_USER + 136;
// The markup menus (their first pop-ups): the red-line tool's, a dimension markup's and a markup's.
const UINT kRedLineMenuId = 234;
const UINT kDimMarkupMenuId = 235;
const UINT kMarkupMenuId = 236;
enum MarkupMenuCommand : UINT
{
    kMenuEndRedline = 32773,
    kMenuDimProperty = 32774,
    kMenuDimDelete = 32775,
    kMenuMarkupDelete = 32776,
    kMenuMarkupProperty = 32777,
    kMarkupMenuFirst = kMenuEndRedline,
    kMarkupMenuLast = kMenuMarkupProperty,
};

// The style given to new markups: text height in pixels, font, text, line and fill colours, transparency.
struct KVMarkupStyle
{
    int nTextHeight;
    CString strFontName;
    COLORREF crText;
    COLORREF crLine;
    COLORREF crFill;
    BOOL bTransparent;
};

class CDwgCtrl : public CWnd
{
public:
    CDwgCtrl();
    ~CDwgCtrl() override;

    // Creates the view window of class "CKVDwgCtrl" as a child of pParent.
    BOOL CreateView(CWnd* pParent, const RECT& rect, UINT nID);

    // Opens the named drawing (local, relative to the control's folder, or http:): 1 when it is open, 0 when not
    // (the reason is in m_strLastError).
    int OpenDrawing(const CString& strName);
    // Run by every open road before it reads: the last error, the measure and area tools, the hyperlink hover, the
    // dimension settings, the markup creation tool and every markup of the previous drawing go, whatever the read
    // then does.
    void ResetForNewDrawing();
    int OpenDwf(const CString& strName);
    // Downloads an http: file behind the modal wait dialog: 1 when the file arrived.
    int DownloadFile(const CString& strUrl, const CString& strLocalFile, CString* pstrReason = nullptr);
    // The same; a failure leaves "download file failed." with its reason and the address in the last error.
    int DownloadFileOrReport(const CString& strUrl, const CString& strLocalFile);
    // Deletes the local copy of a download once it has been read (nothing when the file was no download).
    void DropDownload(const CString& strPath);

    // Display: device and palette for the current layout, layouts, background, zoom.
    void SetupDevice(const CString& strUnused);
    void ResizeDevice();
    void RedrawNow();
    // Redraws the whole window, then tells the device the client size again (after a grip edit); 0.
    int RedrawAll(int nUnused);
    void SwitchLayout(const CString& strName);
    void SetBackgroundColor(int nIndex);
    void ChooseBackgroundColor();
    void Rotate(float dAngle);
    void RotateByDialog();
    // Rolls the active view by the angle and lays the boxed markups shown out again for the rolled screen; every
    // rotation goes this way.
    void RollView(double dDegrees);
    void ShowLayerDialog();
    // TrueType text filled or outlined: the flag goes to the kit's host services, and an open drawing is redrawn.
    void SetFillTrueTypeFont(BOOL bFill);
    void Export();
    void PrintSetting();

    // Printing: the settings, the printer choice and one job through a second kit device on the printer's context.
    void Print();
    // The settings dialog (skipped with PrintNoWindow), then the pick, the preview or a job: 1 when a job printed.
    int PrintWithSettings(int nUnused);
    // Chooses the printer and prints one document; FALSE (the reason in m_strLastError) when nothing was printed.
    BOOL PrintJob();
    void BeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    void PrintPage(CDC* pDC, CPrintInfo* pInfo);
    void EndPrinting(CDC* pDC, CPrintInfo* pInfo);
    void PrintPreview();
    void ApplyPenWidths();
    void SetEntityLineWeight(OdDbEntity* pEntity);
    static int PenWidthToLineWeight(double dWidthMM);
    HDC CreateDefaultPrinterDC();
    // The print-window pick: a press takes a corner (the second one reopens the settings); a move drags the band.
    void PrintAreaClick(POINT pt);
    void PrintAreaMove(POINT pt);
    // The print area and scale on the page rectangle (printer pixels) and the printer device's view.
    void FitPageToClientAspect(CRect& rcPage) const;
    void FitPageToWindowAspect(CRect& rcPage) const;
    void ApplyPrintScale(CRect& rcPage, double dPixelsPerMM) const;
    void ZoomPrintViewExtents();
    void ZoomPrintViewToCorners();
    void ZoomPrintViewToWindow();
    void ZoomPrintViewToRect(CRect rc);
    // The arithmetic of those steps. The page keeps its top-left corner and takes the shape of a client area of
    // the given size, or of the print window; sizes of zero change nothing.
    static void FitPageToAspect(CRect& rcPage, long nClientWidth, long nClientHeight);
    static void FitPageToWindow(CRect& rcPage, const RECT& rcArea);
    // The page that holds dx by dy drawing units (eye coordinates) at dPrintScale units per plotted millimetre;
    // FALSE (the page unchanged) for a scale or resolution that is not a positive number.
    static BOOL ScalePageToExtents(CRect& rcPage, double dx, double dy, double dPixelsPerMM, double dPrintScale);
    // The printer to print on, by the rules of UseDefaultPrint, the remembered printer and the orientation; FALSE
    // when the user cancelled the system print dialog.
    BOOL ChoosePrinter();
    // Takes a printer context as the remembered one; the view deletes the one it replaces when it owns it.
    void SetPrinterDC(HDC hdc, BOOL bOwned);
    OdGsView* GetPrintView() const;
    COLORREF GetBackgroundColor() const;
    OdGsView* GetActiveView() const;
    void ZoomExtents();
    // The kit's zoom to the extents alone, with no redraw: whether it zoomed.
    bool ZoomToExtents();
    void ZoomAll();
    void ZoomIn();
    void ZoomOut();
    void PanByMouse();
    void ZoomWindowByMouse();
    void Pan(short nXoffset, short nYoffset);
    void ZoomWindowIn(short nXLeft, short nYTop, short nXRight, short nYBottom);
    void ZoomAtCursor(int x, int y, short nDelta);
    // Pans and zooms the active view so that the rectangle of client pixels fills its viewport; FALSE for an empty
    // rectangle, which changes nothing. No redraw.
    BOOL ZoomToPixelRect(const CRect& rcPixels);
    // The view's viewport in device pixels (empty without a view).
    CRect GetViewportRect(OdGsView* pView) const;
    void PanByPixels(int dx, int dy);
    // The drawing moves by (dx, dy) pixels on the printer's view while printing (bPrinter), else on the screen's.
    void PanViewByPixels(int dx, int dy, BOOL bPrinter);
    void FinishToolDrag();
    // One step of a real-time or middle-button pan: the drawing moves by the mouse's travel since the anchor.
    void RealTimePanStep();
    // After a zoom or pan: the snap tolerance follows the new scale, and a running measure or area tool gets the
    // left button back with its rubber line re-anchored at the new pixels.
    void AfterViewChange();
    // The snap tolerance: the drawing length of kSnapTolerancePixels pixels at the current view.
    void UpdateSnapTolerance();

    // Measure tool: two clicks, then the measure dialog with both points, the distance and the unit name.
    void StartMeasure();
    void MeasureClick(int x, int y);
    // The dotted green rubber line, by exclusive or: drawing the same line again removes it.
    void DrawMeasureLine(int x1, int y1, int x2, int y2);
    // The right button during a measure: the tool is put down with its rubber line and snap outline.
    void CancelMeasure();
    // Erases the snap outline of the picker from the window.
    void EraseSnapOutline();
    // A repaint has wiped the snap outline, the rubber line, the zoom or pan band and the pick rectangles: nothing
    // of them is left to erase.
    void ForgetXorFeedback();
    // The name of the drawing's insertion units.
    CString DrawingUnitsName() const;
    static CString UnitsName(int nInsUnits);

    // Area tool: clicked vertices, closed by the right button with a report of area and perimeter.
    void StartArea();
    void AreaClick(int x, int y);
    void EndArea();
    // One thick red polygon edge.
    void DrawRubberLine(int x1, int y1, int x2, int y2);
    // The closed polygon, once.
    void DrawAreaOutline();
    // The clicked edges, on every paint.
    void DrawAreaPolygon();

    // Hyperlinks: the hover test on a mouse move shows the tip and the link cursor (TRUE over a link); the click
    // follows the link that the last hover found.
    BOOL HoverHyperlink(int x, int y);
    void FollowHyperlink();
    // A link that is not followed: the reason goes to the last error and into the tip.
    void RefuseHyperlink(const CString& strRefusal);

    // Esc: ends the picks, puts the zoom or pan tool down and clears the selections. Measure and area go on.
    void CancelCommand();

    // Block-attribute pick: a two-press window, then the attributes of the block references in it. The call waits
    // in a message loop: -1 without a drawing, 1 when the pick ended (at once when one is running already), 0 when
    // the quit message came first.
    short ExtractBlockAttByWindow();
    void EndBlockAttPick();
    void FinishBlockAttPick();
    int GetExtractBlocksCount() const;
    // 1 and the record becomes the current one for a valid index; 0 otherwise.
    int SetCurBlockIndex(int nIndex);
    CString GetCurBlkName() const;
    int GetCurBlockValuesCount() const;
    // The current record's pair at the index; a negative index throws std::invalid_argument.
    BOOL GetCurBlockDataValueByIndex(int nIndex, CString& strTag, CString& strValue) const;
    CString GetCurBlkTagByIndex(int nIndex) const;
    CString GetCurBlkValueByIndex(int nIndex) const;

    // Entity-selection pick: clicks and drags select until the pick ends; the call waits in a message loop.
    void SelectEntityBegin();
    void EndSelectPick();
    void SelectEntityEnd();
    // Ends the pick, unhighlights and forgets the selection, redraws.
    void ClearSelectEntities();
    int GetSelectEntCount();
    CString GetHandleByIndex(int nIndex);
    // Zooms to the selected entities; a selection thinner than one unit gets a window of some height or width.
    void ZoomByEntity();
    // 0 when the handle names an entity of the active layout, which is selected; -1 otherwise.
    short AppendSelectedEnt(const CString& strHandle);
    // Zooms to the window between two drawing points, the first giving left and top.
    void ZoomWinDrawingUnit(double x1, double y1, double z1, double x2, double y2, double z2);

    // The nested message loop of a waiting pick: every message taken is dispatched until the member flag is
    // cleared. The quit message is posted again for the outer loop and the pick stays armed (kPickQuit); a close
    // request ends the pick and is posted again to its window; the view's destruction ends the wait without
    // touching the view. bEscClearsSelection: a key-down of Esc ends the pick and clears the selection.
    enum PickWait
    {
        kPickEnded,
        kPickQuit,
    };
    PickWait WaitForPick(BOOL CDwgCtrl::*pmArmed, BOOL bEscClearsSelection);

    // The picks' share of the mouse: presses, the selection's releases, moves with the rubber rectangle.
    void PickButtonDown(POINT pt);
    void SelectPickButtonUp(UINT nFlags, POINT pt);
    void PickMouseMove(POINT pt);
    void SelectPickPoint(UINT nFlags, POINT pt);
    void SelectPickWindow();

    // Snapping for the tools: TRUE when an entity under the 10 by 10 pixel box around the point offers a snap; the
    // point then becomes the snapped pixel.
    BOOL SnapToEntity(POINT& pt);
    // The same snap, leaving the point alone.
    BOOL HitEntityAt(int x, int y);
    // After a pick has used the view: the device learns the window size again.
    void RestoreViewAfterPick();
    // The cursor of the current snap.
    void SetSnapCursor();
    // The layout that the drawing shows, or null.
    OdDbObjectId ActiveLayoutId() const;

    // The rubber rectangle of a two-corner pick, inverted on the window; drawing it again removes it.
    void DrawXorPickRect(POINT ptFrom, POINT ptTo);
    // Removes the rectangle of the block-attribute or selection pick where it was last drawn.
    void ErasePickRect();
    // The right button's menu at the client point; returns once the menu is closed, the command comes afterwards.
    void ShowContextMenu(int x, int y);

    // While one lives, the conversions between pixels and drawing coordinates use the matrices of the moment, so a
    // walk over many markups computes them once. Nothing may change the view meanwhile.
    class TransformScope
    {
    public:
        explicit TransformScope(const CDwgCtrl& view);
        ~TransformScope();
        TransformScope(const TransformScope&) = delete;
        TransformScope& operator=(const TransformScope&) = delete;

    private:
        const CDwgCtrl& m_view;
        const TransformScope* m_pOuter;
        bool m_bValid = false;
        OdGeMatrix3d m_toDevice;
        OdGeMatrix3d m_toWorld;
        friend class CDwgCtrl;
    };

    // Client pixels and drawing coordinates through the active view; without a device the output is unchanged.
    void TransPtPixToPaper(int x, int y, CKVGePoint& pt) const;
    void TransXyPixToPaper(double x, double y, CKVGePoint& pt) const;
    void TransPtPaperToPix(CKVGePoint pt, POINT& pix) const;
    void TransXyzPaperToPix(double x, double y, double z, POINT& pix) const;

    // Opens a drawing held in memory: 0 when it opened, -1 when not (the reason is in m_strLastError).
    int OpenFromBuffer(const BYTE* pData, size_t nSize);
    // Shows a database made elsewhere as the open drawing: 1 when shown, 0 for a null database.
    int OpenDatabase(const OdDbDatabasePtr& pDb);

    // Frees every markup, then releases the screen device (before a new drawing is read, and at the end).
    // bReleaseDevice: the screen device goes too (not when an open may still keep the drawing shown).
    // Every pointer to a markup (tools, menus, the highlighted red line) is forgotten first.
    void DeleteAllMarkups(BOOL bReleaseDevice = TRUE);

    // Markup creation: the five shape tools stay armed until a shape is made; the red line until End Redline.
    void BeginMarkupText();
    void BeginMarkupRect();
    void BeginMarkupCirRect();
    void BeginMarkupEllipse();
    void BeginMarkupCloud();
    void StartRedLine();
    void EndRedLine();
    // A text box of 220 by 60 pixels at the click, with its editor open.
    void AddTextMarkupAt(int x, int y);
    // The shape of the dragged band, when the tool is armed; a band without width or height makes none.
    void FinishMarkerShape(int x, int y);
    // Ends a grip drag: the markup takes the drag and the view is repainted.
    void EndMarkerRubberBand();

    // Selection and grips of the current layout's markups.
    BOOL SelectMarkupsAtButtonDown(int x, int y);
    BOOL BeginGripDrag(int x, int y);
    void SelectMarkupAt(int x, int y);
    // The grip under the cursor (0 to 5; 4 inside a box) or -1.
    int HitTestMarkupGrips(int x, int y);
    // Context-menu tests: a boxed markup under the point becomes the current markup; a dimension markup near it.
    BOOL IsMarkupAt(int x, int y);
    CKVEntity* PickMarkupAt(int x, int y);
    // Marks the selected markups of the current layout deleted.
    void DeleteSelectedMarkups();
    // The property sheet of the current markup (the sheet's own file).
    void EditMarkupProperties();
    // Double click: the in-place editor on a marker's text.
    BOOL EditTextAt(int x, int y);
    void EditDimensionProperties(CKVEntity* pEntity);
    // Draws the current layout's markups that are not deleted, in list order; monochrome draws them black.
    void DrawMarkups(CDC* pDC, BOOL bMonochrome);
    void DrawMarkupsOn(CKVCanvas& canvas, BOOL bMonochrome);
    // Closes an open in-place editor, which writes its text into its markup.
    void EndTextEdit();
    // Inside the marker's box, 2 pixels in from each edge.
    BOOL IsPointInMarkerBox(CKVMarker* pMarker, int x, int y) const;
    // The size cursors for m_nDimMode; FALSE when it has none.
    BOOL SetDimToolCursor();
    // Whether the markup belongs to the layout shown (compared without case).
    BOOL IsOnCurrentLayout(const CKVEntity* pEntity) const;
    // The world length of a run of pixels along the client x axis; 0 without a view.
    double DeviceLengthToWorld(int nPixels) const;

    // Markup files: the text of the markup layer, and files by name (local, or http: for reading). Failures and
    // refused names are reported through m_strLastError.
    void BuildMarkupText(CString& strText) const;
    // Appends the markups of the text; FALSE (and nothing added) when the text cannot be read.
    BOOL LoadMarkupText(const CString& strText);
    void OpenMarkupFile(const CString& strName);
    void WriteMarkupFile(const CString& strName);

    // The markups of the open drawing, owned, in creation and load order.
    CKVMarkupList m_markups;
    // The dimension tool: grip edits of dimension markups and the dimension settings of markup files.
    CKVDrawMarkDim m_drawMarkDim;
    // The markup creation tool.
    CKVDrawMarker m_drawMarker;
    // The pens, brushes and fonts of the markups, kept from one paint to the next.
    CKVGdiCache m_gdiCache;
    // The glyphs of markup texts painted into the display device's back buffer, kept from one paint to the next.
    CKVGlyphCache m_glyphCache;
    // The arcs, ellipses and rounded shapes of the markups as GDI drew them, kept from one paint to the next.
    CKVStampCache m_stampCache;
    int m_nDimMode = -1; // grip or move state under the cursor: 0 to 3 corners, 4 move, 5 tip or dimension grip
    CKVRedLine* m_pCurRedLine = nullptr;    // the red line highlighted last; not owned
    CKVEntity* m_pCurDimMarkup = nullptr;   // the dimension markup of the last context menu; not owned
    KVMarkupStyle m_defShapeStyle = {15, "Arial", RGB(0, 0, 0), RGB(0x66, 0x66, 0x66), RGB(0xFF, 0xFF, 0xFF), FALSE};
    KVMarkupStyle m_defTextStyle = {18, "Arial", RGB(0xFF, 0, 0), 0, RGB(0xFF, 0xFF, 0xFF), TRUE};
    // Set when the property sheet changed a markup.
    BOOL m_bMarkupsModified = FALSE;

    // Drawing and display.
    CString m_strFileName;
    OdDbDatabasePtr m_pDb;
    OdGiContextForDbDatabasePtr m_pGiCtx;
    OdGsDevicePtr m_pDevice;
    BOOL m_bShowHyperlink;
    // Hyperlink hover: the last test's result, the link's target and display text, and the tip that shows it.
    BOOL m_bLinkHover = FALSE;
    CString m_strLinkName;
    CString m_strLinkText;
    CKVTitleTip m_titleTip;
    COLORREF m_nBackground;

    // Tool and pick state.
    CKVGePoint m_ptRubberAnchor; // start of the rubber line in drawing units while a zoom or pan interrupts
    RECT m_rcPrintArea;          // from x, from y, to x, to y
    BOOL m_bAreaActive;
    CaculateArea m_area;
    CEditObject m_editObject;
    CTiffDraw m_tiffDraw;
    BOOL m_bToolBusy;            // the measure or area tool takes the left button
    int m_nSnapKind;             // -1 none, 0 end point, 1 centre, 2 midpoint
    OdGePoint3d m_ptSnap;
    OdGePoint3d m_ptMeasureStart, m_ptMeasureEnd;
    POINT m_ptSnapPix;
    POINT m_ptRubberStart;
    POINT m_ptLastClick;
    POINT m_ptRubberEnd;
    double m_dNearest;           // the snap tolerance in drawing units
    BOOL m_bRubberLine;
    BOOL m_bContextMenu;

    // Settings and results.
    BOOL m_bOpenZoomExtents;
    CString m_strDrawingName;
    BOOL m_bDialogUp;
    int m_nOperation;   // -1 none, 1 red line, 2 measure, 3 area
    int m_nMeasureMode; // -1 none, 2 measure, 3 area
    int m_nPrecision;
    double m_dDrawingScale;
    CString m_strUnitName;
    BOOL m_bPickDirty;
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
    CKVGePoint m_ptPrintFrom;    // the print area's corners in drawing coordinates
    CKVGePoint m_ptPrintTo;
    int m_nPrintAreaClicks = 0;
    BOOL m_bPrintAreaPick = FALSE;
    HDC m_hPrinterDC = nullptr;  // the remembered printer
    BOOL m_bOwnPrinterDC = FALSE; // the view deletes m_hPrinterDC when it goes
    BOOL m_bPrinterChosen = FALSE;
    int m_nPrintFromPage = 0;
    int m_nPrintToPage = 0;
    OdGsDevicePtr m_pPrintDevice; // from the first page of a pass to EndPrinting
    BOOL m_bPrinting = FALSE;
    // The print preview frame, made on the first preview and kept for the view's life.
    std::unique_ptr<CViewPrintPreview> m_pPreview;
    BOOL m_bPrintPageFailed = FALSE; // a page of the pass could not be drawn (the reason in m_strLastError)
    // The drawing's lineweight display before the pass, put back at its end.
    int m_nLwDisplayBeforePrint = 0;
    const OdDbDatabase* m_pLwDisplayDb = nullptr;
    BOOL m_bFillTrueTypeFont;

    // The block-attribute and entity-selection picks.
    CBlockAttDataArray m_arrBlockAtts; // one record per attributed block reference of the last pick
    CBlockAttData m_curBlockAtt;       // the record chosen by SetCurBlockIndex
    int m_nPickClicks = 0;             // presses taken by either pick
    BOOL m_bBlockAttPick = FALSE;
    POINT m_ptPickFrom = {0, 0};
    POINT m_ptPickTo = {0, 0};
    BOOL m_bSelectPick = FALSE;
    POINT m_ptLastRubber = {0, 0};     // where the rubber rectangle was last drawn to

    // Cursors: the class cursor and those that the modes choose.
    HCURSOR m_hCurPick;
    HCURSOR m_hCurPan;
    HCURSOR m_hCurZoom;
    HCURSOR m_hCurLink;
    HCURSOR m_hCurSizeAll;
    HCURSOR m_hCurSizeNESW;
    HCURSOR m_hCurSizeNWSE;
    HCURSOR m_hCurArrow;
    HCURSOR m_hCurPen;
    // Made from the snap-mark bitmaps; owned by the view.
    HCURSOR m_hCurSnapEnd;
    HCURSOR m_hCurSnapMid;
    HCURSOR m_hCurSnapCenter;
    BOOL m_bTempDownload;

    // Tool and pick state of the zoom and pan tools.
    POINT m_ptToolAnchor;
    POINT m_ptToolLast;

private:
    // One per running pick loop, innermost first; the view's destruction marks them all.
    struct PickLoopGuard
    {
        bool bAlive = true;
        PickLoopGuard* pOuter = nullptr;
    };
    PickLoopGuard* m_pPickLoop = nullptr;

protected:

protected:
    mutable const TransformScope* m_pTransforms = nullptr; // the innermost live scope
    void ReleaseDrawing();
    // A new background colour on a new device, keeping the visible window in view.
    void ApplyBackground(COLORREF color);
    // The steps after any road has read a drawing: the raster-image and attribute step over the database read from
    // strLocalPath (empty for one from memory), then ShowOpenedDrawing.
    int AfterRead(const CString& strLocalPath, const CString& strFailure);
    // Device, zoom to the extents when asked, size, redraw and the drawing's name: 1. A drawing that gets no device
    // or no memory for its display is released: 0, with strFailure and the reason in m_strLastError.
    int ShowOpenedDrawing(const CString& strFailure);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnViewMenuCommand(UINT nID);
    afx_msg void OnMarkupMenuCommand(UINT nID);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    // Shows the first pop-up of a menu resource at the client point; without the command when one is given.
    void TrackMenu(UINT nMenuId, int x, int y, UINT nRemoveCommand = 0);
    // A new markup of the kind, in the style, joins the list with the next id.
    CKVMarker* AppendNewMarker(std::unique_ptr<CKVMarker> pMarker, const KVMarkupStyle& style);
    // Opens the in-place editor on the marker and keeps it in the creation tool.
    void OpenTextEditor(CKVMarker* pMarker);
    // The highlighted red line when it is shown on the current layout, else null.
    CKVRedLine* CurrentRedLine() const;
    // Arms the creation tool with a shape kind.
    void ArmMarkupTool(int nKind);
    // Another window took the mouse: a dimension grip drag ends.
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    // The control that holds this view (its parent window), or null.
    CQuillonCtrl* ParentControl() const;
    // Activates the control and gives it the focus.
    void ActivateControl() const;
    OdGsView* TransformView() const;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    void ZoomBy(double dFactor, int nKind);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // WM_USER + 136: the settings dialog over the view, whatever PrintNoWindow says.
    afx_msg LRESULT OnPrintSettingsMessage(WPARAM wParam, LPARAM lParam);
    int RunPrintSettings(BOOL bHonourNoWindow);
    DECLARE_MESSAGE_MAP()
};

// The snap tolerance in pixels, and the tolerance in drawing units before the first view change.
const int kSnapTolerancePixels = 3;
const double kNoSnapTolerance = 9999999999.0;

// Hands a hyperlink's target to the system shell to open; tests put their own in its place.
using HyperlinkShellHook = void (*)(const CString& strTarget);
// Installs a replacement for the shell launch (null restores the shell's) and returns the one it replaces.
HyperlinkShellHook SetHyperlinkShellHook(HyperlinkShellHook pfnHook);

// Where a print job gets its printer: tests hand a context of their own instead of the system's printers.
struct PrinterHook
{
    // The printer's context (the hook keeps owning it); null: no printer.
    HDC (*pfnPrinterDC)() = nullptr;
    // The context belongs to no spooler: document and page calls are taken as done.
    bool bNoSpooler = false;
};
// Installs a hook (a null function restores the system's printers) and returns the one it replaces.
PrinterHook SetPrinterHook(const PrinterHook& hook);

// The view of the process (the one created last), or null.
CDwgCtrl* GetCurDwgCtrl();

// The per-user registry key of the control's settings and its background value.
extern const char kViewSettingsKey[];
extern const char kBackgroundValue[];
