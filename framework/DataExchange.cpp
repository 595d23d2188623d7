/*
 * Moves values between dialog controls and variables and checks them, in the direction set by
 * m_bSaveAndValidate: TRUE reads the controls, FALSE fills them. Each DDX function finds its
 * control through PrepareCtrl or PrepareEditCtrl, which also record it as the last control. A DDV
 * check must therefore directly follow the DDX call for its control, since Fail sends the focus to
 * that recorded one. Bad input shows a message and then leaves the whole exchange by a
 * CUserException, so variables handled earlier keep their new values and later ones are not
 * reached.
 */
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "framework/NumberText.h"

#include <limits>
#include <stdexcept>

const char* const AFX_MSG_PARSE_REAL = "Please enter a number.";
const char* const AFX_MSG_PARSE_INT = "Please enter an integer.";

// A missing dialog or control is a programming error, so it throws invalid_argument rather than
// the CUserException used for bad input.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h) throw std::invalid_argument("data exchange: no control with this id in the dialog");
    m_hWndLastControl = h;
    // Reset for each control, so that Fail does not send an edit message to a button or list that
    // follows an edit box.
    m_bEditLastControl = FALSE;
    return h;
}

// The flag is set after PrepareCtrl, which clears it.
HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

// Does not return. The callers rely on that: the assignments after their parse checks would
// otherwise store a value that was not parsed.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so the user can type over it.
        if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

namespace {

// Reads the full text of a control; an empty one gives an empty string.
CString WindowText(HWND h)
{
    CString s;
    // The length excludes the terminating NUL, hence n + 1 both for the buffer and for the limit
    // passed to Windows.
    int n = ::GetWindowTextLengthA(h);
    ::GetWindowTextA(h, s.GetBuffer(n + 1), n + 1);
    s.ReleaseBuffer();
    return s;
}

// Takes its limits from T, so one body serves the signed types: for short the parser is given
// -32768 and 32767. The text is parsed into a local, so the variable keeps its old value if
// parsing fails.
template <class T> void ExchangeSigned(CDataExchange* pDX, int nIDC, T& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!AfxParseInt(WindowText(h), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) {
            AfxMessageBox(AFX_MSG_PARSE_INT, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // The cast loses nothing, as the parser was given the limits of T.
        value = (T)v;
    } else {
        ::SetWindowTextA(h, AfxFormatInt(value));
    }
}

// As ExchangeSigned, but just an upper limit is passed: 255 for BYTE, which is thus shown and read
// as a number, not a character.
template <class T> void ExchangeUnsigned(CDataExchange* pDX, int nIDC, T& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        unsigned long long v = 0;
        if (!AfxParseUInt(WindowText(h), std::numeric_limits<T>::max(), v)) {
            AfxMessageBox(AFX_MSG_PARSE_INT, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = (T)v;
    } else {
        ::SetWindowTextA(h, AfxFormatUInt(value));
    }
}

// kind carries its own article, and the limits arrive as text, so integers and real numbers share
// one message: "Enter an integer between 1 and 10."
void RangeFail(CDataExchange* pDX, const char* kind, const CString& lo, const CString& hi)
{
    CString text;
    // Format takes variable arguments, so the strings must be cast to plain pointers.
    text.Format("Enter %s between %s and %s.", kind, (LPCSTR)lo, (LPCSTR)hi);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Both limits are allowed values, and nothing is checked while filling controls. The variable
// already holds the refused number when this fails, because DDX stored it before.
template <class T> void CheckSigned(CDataExchange* pDX, T value, T lo, T hi)
{
    if (pDX->m_bSaveAndValidate && (value < lo || value > hi)) RangeFail(pDX, "an integer", AfxFormatInt(lo), AfxFormatInt(hi));
}

template <class T> void CheckUnsigned(CDataExchange* pDX, T value, T lo, T hi)
{
    if (pDX->m_bSaveAndValidate && (value < lo || value > hi)) RangeFail(pDX, "an integer", AfxFormatUInt(lo), AfxFormatUInt(hi));
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = WindowText(h);
    else ::SetWindowTextA(h, value);
}

// Windows gives int and long the same range, but they are distinct types and a reference parameter
// needs an overload for each.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { ExchangeSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { ExchangeUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { ExchangeUnsigned(pDX, nIDC, value); }

// Parses into a local first, so a refused text leaves the variable unchanged.
void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!AfxParseDouble(WindowText(h), v)) {
            AfxMessageBox(AFX_MSG_PARSE_REAL, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = v;
    } else {
        ::SetWindowTextA(h, AfxFormatDouble(value));
    }
}

// Uses the float parser and formatter throughout, so the value does not pass through double in
// this function.
void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        float v = 0;
        if (!AfxParseFloat(WindowText(h), v)) {
            AfxMessageBox(AFX_MSG_PARSE_REAL, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = v;
    } else {
        ::SetWindowTextA(h, AfxFormatFloat(value));
    }
}

// The values are those of BM_GETCHECK: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
    } else {
        // Other numbers are shown as unchecked: both -1 and 5 load as 0, while the variable itself
        // stays as it is.
        int v = value < 0 || value > 2 ? 0 : value;
        ::SendMessage(h, BM_SETCHECK, (WPARAM)v, 0);
    }
}

// nIDC must name the first button of the group. The variable is the zero-based position among the
// radio buttons, or -1 for none; loading -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        // Other controls inside the group are passed over without using up an index: with buttons
        // A and B, a label and then C, a checked C gives 2.
        if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        // Advances before the style test, because the first button normally carries WS_GROUP
        // itself. The walk ends at the next control with that style or after the last sibling.
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP));
}

// No selection reads as CB_ERR, which is -1, and loading -1 clears the selection, so the value
// survives a round trip.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
    else ::SendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

namespace {
// Prefers the window text and falls back to the selected list item if that is empty; with neither,
// the result is empty.
CString ComboText(HWND h)
{
    CString s = WindowText(h);
    if (s.IsEmpty()) {
        int sel = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
        if (sel != CB_ERR) {
            // CB_GETLBTEXT takes no buffer size, so the length must be asked first. The test below
            // also rules out CB_ERR, which is negative.
            int n = (int)::SendMessage(h, CB_GETLBTEXTLEN, (WPARAM)sel, 0);
            if (n > 0) {
                ::SendMessage(h, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)s.GetBuffer(n + 1));
                s.ReleaseBuffer();
            }
        }
    }
    return s;
}
}  // namespace

// Loading selects the first item that begins with the value, regardless of case, so "Red" can pick
// "Reddish". If none does, the value is set as the window text.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ComboText(h);
    } else if (::SendMessage(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value) == CB_ERR) {
        ::SetWindowTextA(h, value);
    }
}

// Differs from DDX_CBString in loading: the whole item has to match, though case is still ignored.
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ComboText(h);
        return;
    }
    // Starting at -1 searches the list from the top.
    int i = (int)::SendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)value);
    if (i != CB_ERR) ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    else ::SetWindowTextA(h, value);
}

// Works for single-selection list boxes; -1 stands for no selection in both directions.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
    else ::SendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Cleared first, so that having no selection yields an empty string and not the old value.
        value.Empty();
        int sel = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
        if (sel != LB_ERR) {
            // Asked first for the same reason as in ComboText: LB_GETTEXT is not told the buffer
            // size.
            int n = (int)::SendMessage(h, LB_GETTEXTLEN, (WPARAM)sel, 0);
            if (n > 0) {
                ::SendMessage(h, LB_GETTEXT, (WPARAM)sel, (LPARAM)value.GetBuffer(n + 1));
                value.ReleaseBuffer();
            }
        }
    } else if (::SendMessage(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value) == LB_ERR) {
        ::SendMessage(h, LB_SETCURSEL, (WPARAM)-1, 0);
    }
}

// SB_CTL addresses the scroll bar control itself, not a window's own bars. Its range should be set
// before loading, since Windows limits the position to it.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = ::GetScrollPos(h, SB_CTL);
    else ::SetScrollPos(h, SB_CTL, value, TRUE);
}

// Binds in either direction, and once: later exchanges see m_hWnd set and return. That early
// return leaves the last control unchanged, so a check placed after it would concern an earlier
// control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) throw std::runtime_error("DDX_Control: the control is bound to another object");
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckSigned(pDX, value, minVal, maxVal); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { CheckSigned(pDX, value, minVal, maxVal); }
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) { CheckSigned(pDX, value, minVal, maxVal); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { CheckUnsigned(pDX, value, minVal, maxVal); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) { CheckUnsigned(pDX, value, minVal, maxVal); }
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) { CheckUnsigned(pDX, value, minVal, maxVal); }

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, "a number", AfxFormatDouble(minVal), AfxFormatDouble(maxVal));
}

void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, "a number", AfxFormatFloat(minVal), AfxFormatFloat(maxVal));
}

// Acts in both directions: filling limits what can be typed, saving checks the length. The second
// test matters because the limit does not apply to text set by the program.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_hWndLastControl) {
            char cls[16] = {};
            ::GetClassNameA(pDX->m_hWndLastControl, cls, sizeof cls);
            // A combo box has its own limit message; other classes are treated as edit controls.
            // Window class names ignore case, and so does the comparison.
            UINT msg = lstrcmpiA(cls, "ComboBox") == 0 ? CB_LIMITTEXT : EM_LIMITTEXT;
            ::SendMessage(pDX->m_hWndLastControl, msg, (WPARAM)nChars, 0);
        }
        return;
    }
    // Exactly nChars is still accepted: with 8, a ninth character fails.
    if (value.GetLength() > nChars) {
        CString text;
        text.Format("Enter no more than %d characters.", nChars);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
