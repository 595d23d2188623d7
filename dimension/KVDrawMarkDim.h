// CKVDrawMarkDim: the view's dimension tool. It grip-edits the dimension markup the controller hands it and holds
// the dimension settings that markup files carry in their "KVDIMSetting" element.
#pragma once

#include <windows.h>

#include "framework/String.h"
#include "view/KVGePoint.h"

class CDwgCtrl;
class CKVEntity;
class CKVMDimension;
class CXmlNode;

class CKVDrawMarkDim
{
public:
    CKVDrawMarkDim() = default;
    virtual ~CKVDrawMarkDim();
    CKVDrawMarkDim(const CKVDrawMarkDim&) = delete;
    CKVDrawMarkDim& operator=(const CKVDrawMarkDim&) = delete;

    // Ends any grip edit; the edited markup stays in the view's list and is not touched (it may be freed already).
    // A drag in progress lets the mouse go, and the view is repainted to take its rubber band away.
    void Reset();

    // The grip edit (KVDrawMarkDimEdit.cpp).
    // The grip-edit state for a markup: 4 linear, 5 angular, 6 radius, 0 for a markup that is no dimension.
    static int EditStateOf(const CKVEntity* pEntity);
    // The grip of the edited markup under the client point: the view's m_nDimMode becomes 5 on a grip, else -1,
    // and the view sets the matching cursor. Returns the new m_nDimMode.
    int PickGrip(int x, int y);
    // A press on a grip of the edited markup starts a drag, with the mouse captured: 1 when it did.
    int OnLButtonDown(UINT nFlags, int x, int y);
    // While dragging with the left button alone, the rubber band follows the grip. Always 0.
    int OnMouseMove(UINT nFlags, int x, int y);
    // Ends a drag at the release point and redraws the view: 1 when a drag ended.
    int OnLButtonUp(UINT nFlags, POINT pt);
    // The right button does not cancel a grip edit: always 0.
    int OnRButtonDown();
    // The view lost the mouse during a drag: the drag ends where the grip was last moved to.
    void OnCaptureLost();
    BOOL IsDragging() const noexcept { return m_bDragging; }
    // The dimension properties dialog for a dimension markup, modal to the view; on OK the markup takes the values
    // (and the tool too when they are kept as global settings) and the view is redrawn.
    void EditDimensionProperties(CKVEntity* pEntity);

    // The three lengths back to their defaults (on every open); the font name is kept.
    void ResetDimSettings();
    // Appends the "KVDIMSetting" element.
    void WriteDimSettingsXml(CString& strText) const;
    // Sets each of the three lengths that the element holds (names compared without case).
    void ReadDimSettingsXml(const CXmlNode& node);

    CDwgCtrl* m_pView = nullptr;     // not owned
    CKVEntity* m_pEntity = nullptr;  // the dimension markup being grip-edited; not owned
    int m_nState = 0;                // 0 idle; 4 linear, 5 angular, 6 radius grip edit
    BOOL m_bDragging = FALSE;
    double m_dDimArrowLen = kDefaultArrowLen;
    double m_dDimExtend = kDefaultExtend;
    double m_dDimTextHei = kDefaultTextHei;
    CString m_strFontName = "Arial";

    static constexpr double kDefaultArrowLen = 0.5;
    static constexpr double kDefaultExtend = 0.2501;
    static constexpr double kDefaultTextHei = 1.5;

private:
    // The markup of a grip-edit state, or null.
    CKVMDimension* EditedDimension() const;
    // The rubber band drawn once on the view's window: a second call at the same place takes it away.
    void DrawRubberBand(CKVMDimension* pDim) const;
    HWND ViewWindow() const;
    // Lets the mouse go if the view holds it.
    void ReleaseMouse() const;
    // Whether the markup is still one of the view's (a pointer kept across a modal dialog may be stale, or
    // belong to a markup made since at the same address: ids are never given twice).
    BOOL IsInViewList(const CKVEntity* pEntity, int nID) const;

    CKVGePoint m_ptDrag;     // where the last move of the drag took the grip
    BOOL m_bMoved = FALSE;   // the drag has moved the grip
};
