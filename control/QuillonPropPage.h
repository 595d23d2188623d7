// The control's property page: edits the drawing to show.
#pragma once
#include "framework/OlePropertyPage.h"

class CQuillonPropPage : public COlePropertyPage
{
    DECLARE_DYNCREATE(CQuillonPropPage)
    DECLARE_OLECREATE_EX(CQuillonPropPage)

public:
    CQuillonPropPage();

    CString m_strDrawingFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
