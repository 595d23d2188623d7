// Tab pages: borderless child dialogs placed in a tab control's display area.
#pragma once

#include <initializer_list>

#include "framework/Framework.h"

// The rectangle, in pDlg's client coordinates, that the pages of the tab control take: below the tabs (the height
// of tab 0 plus 3 pixels) and 3 pixels in from the other sides.
CRect TabPageRect(CWnd* pDlg, CTabCtrl& tab);
// Moves the pages that have windows into that rectangle, leaving their order and activation alone.
void PlaceTabPages(CWnd* pDlg, CTabCtrl& tab, std::initializer_list<CDialog*> pages);
