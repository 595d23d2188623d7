// CKVDrawMarkDim: the view's dimension tool. It grip-edits the dimension markup the controller hands it and holds
// the dimension settings that markup files carry in their "KVDIMSetting" element.
#pragma once

#include <windows.h>

#include "framework/String.h"

class CDwgCtrl;
class CKVEntity;
class CXmlNode;

class CKVDrawMarkDim
{
public:
    CKVDrawMarkDim() = default;
    virtual ~CKVDrawMarkDim();
    CKVDrawMarkDim(const CKVDrawMarkDim&) = delete;
    CKVDrawMarkDim& operator=(const CKVDrawMarkDim&) = delete;

    // Ends any grip edit; the edited markup stays in the view's list.
    void Reset();

    // The grip edit (KVDrawMarkDimEdit.cpp).
    // The grip-edit state for a markup: 4 linear, 5 angular, 6 radius, 0 for a markup that is no dimension.
    static int EditStateOf(const CKVEntity* pEntity);
    // The grip of m_pEntity under the client point, by m_nState: the view's new m_nDimMode (5 on a grip, else -1).
    int PickGrip(int x, int y);
    // The view's mouse messages; non-zero when the tool took them.
    int OnLButtonDown(UINT nFlags, int x, int y);
    int OnMouseMove(UINT nFlags, int x, int y);
    int OnLButtonUp(UINT nFlags, POINT pt);
    int OnRButtonDown();
    // The dimension properties dialog for a dimension markup; the markup is drawn again.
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
};
