#include "markup/KVInPlaceEdit.h"

#include <algorithm>

#include "framework/DC.h"
#include "markup/KVMarker.h"
#include "view/DwgCtrl.h"

namespace {

// The control id and the extra style that the markups open their editor with.
const UINT kInPlaceEditId = 211;

} // namespace

BEGIN_MESSAGE_MAP(CKVInPlaceEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
END_MESSAGE_MAP()

CKVInPlaceEdit* CKVMarker::OpenInPlaceEditor(CDwgCtrl* pView, BOOL bFlag)
{
    RECT rc;
    if (!pView || !pView->GetSafeHwnd() || !GetInPlaceEditorRect(rc))
        return nullptr;
    auto* pEdit = new CKVInPlaceEdit(pView, rc, 0, kInPlaceEditId, m_strContent, bFlag, this);
    if (!pEdit->IsOpen())
    {
        pEdit->EndEdit();
        return nullptr;
    }
    return pEdit;
}

CKVInPlaceEdit::CKVInPlaceEdit(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID, const CString& strInitial,
                               BOOL /*bFlag*/, CKVMarker* pMarker)
    : m_strInitial(strInitial), m_pMarker(pMarker), m_rcInitial(rect)
{
    // Auto-scrolling keeps the edit taking lines past its bottom until it has grown to show them.
    const DWORD style = dwStyle | WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    if (!Create(style, rect, pParent, nID))
        return;
    if (pMarker && m_font.CreateFontIndirect(&pMarker->m_logFont))
        SetFont(static_cast<HFONT>(m_font.GetSafeHandle()));
    SetWindowText(strInitial);
    FitToText();
    SetFocus();
}

void CKVInPlaceEdit::EndEdit()
{
    if (GetSafeHwnd())
    {
        if (m_pMarker)
            GetWindowText(m_pMarker->m_strContent);
        DestroyWindow();
    }
    delete this;
}

BOOL CKVInPlaceEdit::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd != GetSafeHwnd())
        return FALSE;
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP)
    {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return pMsg->message == WM_SYSCHAR;
}

void CKVInPlaceEdit::OnKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    if (nChar != VK_ESCAPE)
    {
        Default();
        return;
    }
    // Esc puts the text back as it was; the edit ends when the view ends it.
    SetWindowText(m_strInitial);
    if (CWnd* pParent = GetParent())
        pParent->SetFocus();
}

void CKVInPlaceEdit::OnKeyUp(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    if (nChar != VK_ESCAPE)
    {
        Default();
        return;
    }
    if (CWnd* pParent = GetParent())
        pParent->SetFocus();
}

void CKVInPlaceEdit::OnChar(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    Default();
    SetRedraw(TRUE);
    FitToText();
}

void CKVInPlaceEdit::FitToText()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)));
    ::SetBkColor(dc.GetSafeHdc(), m_crBack);
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc.GetSafeHdc(), &tm);
    ::SelectObject(dc.GetSafeHdc(), old);

    CRect rc;
    GetWindowRect(&rc);
    const int nLines = std::max(1, GetLineCount());
    const int nWanted = std::max<int>(m_rcInitial.Height(), nLines * tm.tmHeight + 4);
    if (nWanted <= rc.Height())
        return;
    SetWindowPos(nullptr, 0, 0, rc.Width(), nWanted, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Grown tall enough: show the text from its first line again.
    LineScroll(-static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE, 0, 0)));
}
