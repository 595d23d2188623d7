// CColorStatic: a static control that shows the colour of a drawing colour index as a filled swatch.
#pragma once
#include "framework/Framework.h"

class CColorStatic : public CStatic
{
public:
    CColorStatic() = default;

    // Stores the index (-1 for none, else 0..255) and draws the swatch at once; -1 draws nothing.
    void SetColorIndex(int nColorIndex);
    int GetColorIndex() const { return m_nColorIndex; }
    // The colour an index shows.
    static COLORREF ColorOfIndex(int nColorIndex);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void DrawSwatch(HDC hdc);

    int m_nColorIndex = -1;
};
