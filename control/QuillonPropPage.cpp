/*
 * Binds the control's DrawingFile property to the edit box on its property page, and registers or
 * unregisters the page's class when its factory is asked to.
 */
#include "control/QuillonPropPage.h"

#include "control/QuillonApp.h"
#include "framework/OleRegistry.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CQuillonPropPage, COlePropertyPage)

BEGIN_MESSAGE_MAP(CQuillonPropPage, COlePropertyPage)
END_MESSAGE_MAP()

// {3667699E-499B-4F52-B002-D1FBD745022E}
IMPLEMENT_OLECREATE_EX(CQuillonPropPage, "QUILLON.QuillonPropPage.1", 0x3667699e, 0x499b, 0x4f52, 0xb0, 0x02, 0xd1,
                       0xfb, 0xd7, 0x45, 0x02, 0x2e)

BOOL CQuillonPropPage::CQuillonPropPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), GetClassID(), IDS_QUILLON_PPG);
    return AfxOleUnregisterClass(GetClassID(), nullptr);
}

CQuillonPropPage::CQuillonPropPage() : COlePropertyPage(IDD_PROPPAGE_QUILLON, IDS_QUILLON_PPG_CAPTION)
{
}

void CQuillonPropPage::DoDataExchange(CDataExchange* pDX)
{
    // On load, the property must reach m_strDrawingFile before DDX_Text shows it; on save, the
    // property write waits for DDP_PostProcessing, after DDX_Text has read the box.
    DDP_Text(pDX, IDC_DRAWINGFILE, m_strDrawingFile, "DrawingFile");
    DDX_Text(pDX, IDC_DRAWINGFILE, m_strDrawingFile);
    DDP_PostProcessing(pDX);
}
