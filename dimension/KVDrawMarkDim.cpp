#include "dimension/KVDrawMarkDim.h"

#include "markup/MarkupNumbers.h"
#include "markup/XmlNode.h"
#include "view/DwgCtrl.h"

CKVDrawMarkDim::~CKVDrawMarkDim()
{
    Reset();
    m_pView = nullptr;
}

HWND CKVDrawMarkDim::ViewWindow() const
{
    return m_pView ? m_pView->GetSafeHwnd() : nullptr;
}

void CKVDrawMarkDim::ReleaseMouse() const
{
    HWND hWnd = ViewWindow();
    if (hWnd && ::GetCapture() == hWnd)
        ::ReleaseCapture();
}

void CKVDrawMarkDim::Reset()
{
    if (m_bDragging)
    {
        // The markup may be gone already: the repaint, not the markup, takes the rubber band away.
        m_bDragging = FALSE;
        ReleaseMouse();
        if (HWND hWnd = ViewWindow())
            ::InvalidateRect(hWnd, nullptr, FALSE);
    }
    m_pEntity = nullptr;
    m_nState = 0;
}

void CKVDrawMarkDim::ResetDimSettings()
{
    m_dDimExtend = kDefaultExtend;
    m_dDimArrowLen = kDefaultArrowLen;
    m_dDimTextHei = kDefaultTextHei;
}

void CKVDrawMarkDim::WriteDimSettingsXml(CString& strText) const
{
    strText += "<KVDIMSetting><DIMExtend>";
    strText += KVFormatFixed(m_dDimExtend, 3);
    strText += "</DIMExtend>\t\t<DIMArrowLen>";
    strText += KVFormatFixed(m_dDimArrowLen, 3);
    strText += "</DIMArrowLen>\t\t<DIMTextHei>";
    strText += KVFormatFixed(m_dDimTextHei, 3);
    strText += "</DIMTextHei></KVDIMSetting>";
}

void CKVDrawMarkDim::ReadDimSettingsXml(const CXmlNode& node)
{
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CXmlNode* pChild = node.GetChildAt(i);
        const CString& name = pChild->GetName();
        if (name.CompareNoCase("DIMExtend") == 0)
            m_dDimExtend = KVReadDouble(pChild->GetValue());
        else if (name.CompareNoCase("DIMArrowLen") == 0)
            m_dDimArrowLen = KVReadDouble(pChild->GetValue());
        else if (name.CompareNoCase("DIMTextHei") == 0)
            m_dDimTextHei = KVReadDouble(pChild->GetValue());
    }
}
