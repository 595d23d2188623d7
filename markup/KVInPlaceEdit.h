// CKVInPlaceEdit: the multi-line edit window in which the user types a boxed markup's text over the drawing. The
// view holds the one open editor in its creation tool, gives it the markup's fill colour and ends it with EndEdit.
#pragma once

#include "framework/Controls.h"

class CKVMarker;

class CKVInPlaceEdit : public CEdit
{
public:
    // Writes the text into the markup and closes the window; the object frees itself when its window goes.
    void EndEdit();

    COLORREF m_crBack = RGB(0xFF, 0xFF, 0xFF);
    CKVMarker* m_pMarker = nullptr; // not owned
};
