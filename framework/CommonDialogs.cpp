#include "framework/CommonDialogs.h"

#include <cstring>

#include "framework/DeferredImports.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

namespace {
const size_t kFileBufferChars = 32768;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_fileBuffer(kFileBufferChars, '\0'),
      m_titleBuffer(MAX_PATH, '\0'), m_strDefExt(lpszDefExt)
{
    // A long name is cut to fit and still null-terminated; with no name, the zero-filled buffer
    // tells the dialog there is no initial file.
    if (lpszFileName) lstrcpynA(m_fileBuffer.data(), lpszFileName, (int)m_fileBuffer.size());
    // "a|b|c|d||" -> "a\0b\0c\0d\0\0"
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        // Ensures at least two trailing separators, which become the double null that ends the
        // list: "a|b" grows to "a|b|" and then "a|b||".
        if (m_strFilter.Right(1) != "|") m_strFilter += '|';
        m_strFilter += '|';
        m_strFilter.Replace('|', '\0');
    }
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = (DWORD)m_fileBuffer.size();
    m_ofn.lpstrFileTitle = m_titleBuffer.data();
    m_ofn.nMaxFileTitle = (DWORD)m_titleBuffer.size();
    m_ofn.lpstrFilter = lpszFilter ? m_strFilter.GetString() : nullptr;
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.hInstance = nullptr;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = GetSafeOwner_(CWnd::HwndOf(m_pParentWnd));
    BOOL ok = m_bOpenFileDialog ? deferred::GetOpenFileNameA(&m_ofn) : deferred::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    // Without a backslash ReverseFind gives -1, so the +1 starts at 0 and keeps the whole string.
    return path.Mid(path.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // The last dot decides: "plan.v2.dwg" gives "dwg" here and "plan.v2" in GetFileTitle.
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags | CC_ANYCOLOR;
    m_cc.rgbResult = clrInit;
    // Without CC_RGBINIT the chooser starts at black, so a zero clrInit needs no flag.
    if (clrInit != 0) m_cc.Flags |= CC_RGBINIT;
}

// The static array is shared by every CColorDialog, so custom colours the user defines last until
// the process ends.
COLORREF* CColorDialog::GetSavedCustomColors() noexcept
{
    static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = GetSafeOwner_(CWnd::HwndOf(m_pParentWnd));
    return deferred::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    m_cf.lStructSize = sizeof(m_cf);
    // ChooseFont reads and writes m_lf through this pointer.
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (pdcPrinter) {
        m_cf.hDC = pdcPrinter->m_hDC;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = GetSafeOwner_(CWnd::HwndOf(m_pParentWnd));
    return deferred::ChooseFontA(&m_cf) ? IDOK : IDCANCEL;
}
