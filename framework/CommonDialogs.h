// Common dialogs (comdlg32): file open/save, colour and font choosers.
#pragma once

#include "framework/DC.h"
#include "framework/Dialog.h"
#include <commdlg.h>
#include <vector>

// Keeps the parent window for the derived choosers, whose DoModal turns it into an owner handle
// when the dialog opens.
class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd) noexcept { m_pParentWnd = pParentWnd; }
};

// Serves both opening and saving; m_bOpenFileDialog picks the system call, while the setup and the
// path getters are shared.
class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter uses '|' between parts, e.g. "Drawings (*.dwg)|*.dwg|All Files (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    // Its lpstrFile, lpstrFileTitle, lpstrFilter and lpstrDefExt point into the members below, so
    // a member-wise copy of the dialog would still refer to the source object's buffers.
    OPENFILENAME m_ofn{};
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;

protected:
    BOOL m_bOpenFileDialog;
    // Carries the initial name in and the chosen path out. Resizing it after construction would
    // leave m_ofn.lpstrFile dangling.
    std::vector<char> m_fileBuffer;
    std::vector<char> m_titleBuffer;
    // Holds the null-separated filter for as long as m_ofn points at it.
    CString m_strFilter;
    CString m_strDefExt;
};

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const noexcept { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) noexcept { m_cc.rgbResult = clr; }
    static COLORREF* GetSavedCustomColors() noexcept;
    CHOOSECOLOR m_cc{};
};

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    // Copies the whole LOGFONT, so lplf must not be null.
    void GetCurrentFont(LPLOGFONT lplf) const noexcept { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    // Size in tenths of a point.
    int GetSize() const noexcept { return m_cf.iPointSize; }
    COLORREF GetColor() const noexcept { return m_cf.rgbColors; }
    int GetWeight() const noexcept { return (int)m_lf.lfWeight; }
    BOOL IsItalic() const noexcept { return m_lf.lfItalic ? TRUE : FALSE; }
    // Semi-bold counts as bold: weight 600 gives TRUE, 500 gives FALSE.
    BOOL IsBold() const noexcept { return m_lf.lfWeight >= FW_SEMIBOLD; }
    CHOOSEFONT m_cf{};
    // Starts zeroed or as a copy of the caller's font, and receives the selection through
    // m_cf.lpLogFont.
    LOGFONT m_lf{};
};
