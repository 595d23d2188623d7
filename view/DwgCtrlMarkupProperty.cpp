// The markup property sheet of the markup under the last context menu: its values in, and on OK back into the
// markup, which is drawn again; the chosen style can become the default of new markups of its family.
#include "view/DwgCtrl.h"

#include "markup/KVMarker.h"
#include "markup/KVMarkerText.h"
#include "markup/MarkerPropertyDlg.h"
#include "ui/DlgSetting.h"

void CDwgCtrl::EditMarkupProperties()
{
    CKVMarker* pMarker = DYNAMIC_DOWNCAST(CKVMarker, m_markups.GetCurMarkup());
    if (!pMarker || pMarker->IsDeleted())
        return;
    // An open edit ends first: its text is what the sheet shows, and it cannot end later over the sheet's result.
    EndTextEdit();

    const int nID = pMarker->GetEntityID();
    CDlgSetting guard(this);
    // Modal to the control's window, so that its container cannot open another drawing under the sheet.
    CMarkerPropertyDlg dlg(this);
    dlg.m_page1.m_strAuthor = pMarker->m_strAuthor;
    dlg.m_page1.m_strTitle = pMarker->m_strTitle;
    dlg.m_page1.m_strContent = pMarker->m_strContent;
    dlg.m_page2.m_strFontName = pMarker->m_strFontName;
    dlg.m_page2.m_nTextHeight = pMarker->m_nTextHeightPx;
    dlg.m_page2.m_nBmpID = pMarker->m_nBmpID;
    dlg.m_page2.m_crLine = pMarker->m_crLine;
    dlg.m_page2.m_crText = pMarker->m_crText;
    dlg.m_page2.m_crBack = pMarker->m_crFill;
    dlg.m_page2.m_bTransparent = pMarker->m_bTransparent;
    if (dlg.DoModal() != IDOK)
        return;
    // A script may have freed the markups while the sheet was up: the markup must still be in the list (ids are
    // never given twice, so a new markup at the same address does not pass for it).
    BOOL bStillThere = FALSE;
    for (CKVEntity* p : m_markups)
        bStillThere |= p == pMarker && p->GetEntityID() == nID;
    if (!bStillThere)
        return;

    pMarker->m_strAuthor = dlg.m_page1.m_strAuthor;
    pMarker->m_strTitle = dlg.m_page1.m_strTitle;
    pMarker->m_strContent = dlg.m_page1.m_strContent;
    pMarker->m_strFontName = dlg.m_page2.m_strFontName;
    pMarker->m_nTextHeightPx = dlg.m_page2.m_nTextHeight;
    pMarker->m_nBmpID = dlg.m_page2.m_nBmpID;
    pMarker->m_crLine = dlg.m_page2.m_crLine;
    pMarker->m_crText = dlg.m_page2.m_crText;
    pMarker->m_crFill = dlg.m_page2.m_crBack;
    pMarker->m_bTransparent = dlg.m_page2.m_bTransparent;
    pMarker->BuildLogFont();
    if (GetSafeHwnd())
    {
        CClientDC dc(this);
        pMarker->Redraw(&dc);
    }
    if (dlg.m_page2.m_bKeepGlobal)
    {
        KVMarkupStyle& style = pMarker->IsKindOf(RUNTIME_CLASS(CKVMarkerText)) ? m_defTextStyle : m_defShapeStyle;
        style = {dlg.m_page2.m_nTextHeight, dlg.m_page2.m_strFontName, dlg.m_page2.m_crText, dlg.m_page2.m_crLine,
                 dlg.m_page2.m_crBack, dlg.m_page2.m_bTransparent};
    }
    m_bMarkupsModified = TRUE;
}
