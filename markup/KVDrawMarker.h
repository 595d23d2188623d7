// CKVDrawMarker: the view's tool for making and reshaping markups with the mouse. It keeps the kind being made, the
// rubber band's corners, the red line's pixels, the grip being dragged and the open in-place text editor, and draws
// the rubber bands inverted on the view's window, so that drawing one twice takes it away.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "framework/String.h"
#include "markup/KVGridPoint.h"
#include "markup/KVMarkupElements.h"

class CDC;
class CDwgCtrl;
class CKVInPlaceEdit;
class CKVMarker;
class CKVRedLine;

class CKVDrawMarker
{
public:
    CKVDrawMarker() = default;
    // Closes an open in-place editor.
    virtual ~CKVDrawMarker();
    CKVDrawMarker(const CKVDrawMarker&) = delete;
    CKVDrawMarker& operator=(const CKVDrawMarker&) = delete;

    // Erases the outline drawn last and draws the current one, by kind (kind 7: the grip-drag outline).
    void DrawRubberBand(CDC* pDC);
    // Takes the outline drawn last off the window, if one is shown.
    void EraseRubberBand(CDC* pDC);
    // The shape of kinds 1 to 4 between the anchor and the current point; null for any other kind.
    std::unique_ptr<CKVMarker> CreateMarker(CDwgCtrl* pView);
    // Red line: the pixels collected while the button is held; each segment is drawn at once.
    void StartRedLine(int x, int y);
    void AddRedLinePoint(int x, int y);
    std::unique_ptr<CKVRedLine> CreateRedLine(CDwgCtrl* pView);
    // The outline of the markup being reshaped with its grip at the client point, inverted.
    void DrawGripDragOutline(CDC* pDC, int x, int y);
    // Moves the grip by the drag from the anchor to the current point; the markup ends deselected.
    void ApplyGripDrag(CDC* pDC);
    // Ends the edit in the in-place editor, which writes its text into its markup and goes.
    void EndEdit();
    // Forgets every markup it points at (they are about to be freed): the grip drag ends, the editor is closed.
    void ForgetMarkups();

    BOOL m_bArmed = FALSE;
    POINT m_ptAnchor = {0, 0};
    POINT m_ptCurrent = {0, 0};
    POINT m_ptPrevious = {0, 0};
    BOOL m_bFirstDraw = FALSE;
    BOOL m_bDragging = FALSE;
    BOOL m_bGripEdit = FALSE;
    int m_nKind = kKindNone;
    CKVGridPoint m_gripEdit;        // copy of the dragged grip; its m_pMarker is the markup being reshaped
    int m_nGripIndex = -1;
    CKVInPlaceEdit* m_pEdit = nullptr; // owned until its EndEdit, which frees it, also after its window went
    CString m_strAuthor;
    CDwgCtrl* m_pView = nullptr;    // not owned
    std::vector<POINT> m_arrRedLinePts;
    POINT m_ptLastRed = {0, 0};

private:
    // The outline of the band between two corners for the current kind.
    void DrawBandOutline(CDC* pDC, POINT a, POINT b);
};
