// Hyperlinks of the drawing: the tip and the link cursor while the mouse rests on a linked entity, and the click
// that follows the link (a layout of the drawing, a web or mail address, or a document the shell opens).
#include "view/DwgCtrl.h"

#include <shellapi.h>

#include <cstring>

#include "control/QuillonCtrl.h"
#include "kit/OdError.h"
#include "view/HyperlinkTarget.h"

namespace {

const char kLayoutLinkPrefix[] = "GotoLayout:";
// Half the side of the hover pick box, in pixels.
const int kLinkPickHalf = 5;
// The tip's rectangle and margin.
const int kTipWidth = 100;
const int kTipHeight = 20;
const int kTipMargin = 5;

// Opens the target with the verb "open", shown normally; a target the shell cannot open fails silently.
void ShellOpen(const CString& strTarget)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = strTarget;
    info.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExA(&info);
}

HyperlinkShellHook g_pfnShellOpen = ShellOpen;

} // namespace

HyperlinkShellHook SetHyperlinkShellHook(HyperlinkShellHook pfnHook)
{
    HyperlinkShellHook pfnPrevious = g_pfnShellOpen;
    g_pfnShellOpen = pfnHook ? pfnHook : ShellOpen;
    return pfnPrevious;
}

BOOL CDwgCtrl::HoverHyperlink(int x, int y)
{
    if (!m_bShowHyperlink || !m_pDb)
        return FALSE;
    CRect box(x - kLinkPickHalf, y - kLinkPickHalf, x + kLinkPickHalf, y + kLinkPickHalf);
    m_bLinkHover = m_editObject.FindHyperlink(GetActiveView(), ActiveLayoutId(), box, m_strLinkName, m_strLinkText);
    if (m_bLinkHover)
    {
        // A display text of a comma and a layout name of the layout bar links to that layout.
        BOOL bLayoutLink = FALSE;
        m_strLinkText.Trim();
        if (!m_strLinkText.IsEmpty() && m_strLinkText[0] == ',')
        {
            m_strLinkText.Delete(0);
            CQuillonCtrl* pCtrl = ParentControl();
            bLayoutLink = pCtrl && pCtrl->HasLayout(m_strLinkText);
        }
        if (!m_titleTip.GetSafeHwnd() && m_hWnd)
            m_titleTip.Create(this);
        if (m_titleTip.GetTitle() != m_strLinkName || !m_titleTip.IsShown())
        {
            m_titleTip.Hide();
            CRect rc(x, y, x + kTipWidth, y + kTipHeight);
            CString strTip;
            if (bLayoutLink)
            {
                strTip.Format("%s%s", kLayoutLinkPrefix, static_cast<const char*>(m_strLinkText));
                m_strLinkName = strTip;
            }
            else
                strTip = m_strLinkName;
            m_titleTip.Show(rc, strTip, "", kTipMargin);
        }
        ::SetCursor(m_hCurLink);
    }
    else if (m_titleTip.IsShown())
    {
        m_titleTip.Hide();
        ::SetCursor(m_hCurPick);
        // Nothing of the tip may stay on the drawing.
        RedrawNow();
    }
    return m_bLinkHover;
}

void CDwgCtrl::FollowHyperlink()
{
    if (!m_bShowHyperlink || !m_bLinkHover)
        return;
    int nAt = m_strLinkName.Find(kLayoutLinkPrefix);
    if (nAt >= 0)
    {
        CString strLayout = m_strLinkName.Mid(nAt + static_cast<int>(std::strlen(kLayoutLinkPrefix)));
        if (strLayout == m_strCurLayout)
            return;
        try
        {
            SwitchLayout(strLayout);
        }
        catch (const OdError&)
        {
            // The drawing has no such layout; the bar stays as it is.
            m_strLastError = "Error Selecting Layout";
            return;
        }
        if (CQuillonCtrl* pCtrl = ParentControl())
            pCtrl->SelectLayoutTab(strLayout);
        return;
    }
    CString strLink = m_strLinkName;
    CString strTarget = m_strLinkName;
    strTarget.TrimLeft();
    if (strTarget.Left(2) == ".\\")
    {
        // Relative to the drawing's folder; a drawing named without a folder has none.
        int nSlash = m_strFileName.ReverseFind('\\');
        if (nSlash < 0)
            return;
        strLink = m_strFileName.Left(nSlash) + strTarget.Mid(1);
    }
    CString strOpen, strRefusal;
    if (!CheckHyperlinkTarget(strLink, strOpen, strRefusal))
    {
        RefuseHyperlink(strRefusal);
        return;
    }
    g_pfnShellOpen(strOpen);
}

void CDwgCtrl::RefuseHyperlink(const CString& strRefusal)
{
    m_strLastError = strRefusal;
    if (!m_titleTip.GetSafeHwnd())
        return;
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    m_titleTip.Hide();
    m_titleTip.Show(CRect(pt.x, pt.y, pt.x + kTipWidth, pt.y + kTipHeight), strRefusal, "", kTipMargin);
}
