#include "ui/TabPages.h"

CRect TabPageRect(CWnd* pDlg, CTabCtrl& tab)
{
    CRect rc, item(0, 0, 0, 0);
    tab.GetWindowRect(&rc);
    pDlg->ScreenToClient(&rc);
    tab.GetItemRect(0, &item);
    rc.top += item.Height() + 3;
    rc.left += 3;
    rc.right -= 3;
    rc.bottom -= 3;
    return rc;
}

void PlaceTabPages(CWnd* pDlg, CTabCtrl& tab, std::initializer_list<CDialog*> pages)
{
    const CRect rc = TabPageRect(pDlg, tab);
    for (CDialog* page : pages)
        if (page && page->GetSafeHwnd())
            page->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
