// The control's automation members: properties and methods by dispatch id.
#include "control/QuillonCtrl.h"

#include "control/ArrayBytes.h"
#include "control/QuillonApp.h"
#include "kit/gs/GiShxFont.h"

// ---------------------------------------------------------------------------------------------------------------
// Member property notifications: the value is stored before they run.

void CQuillonCtrl::OnDrawingFileChanged()
{
    // The wait cursor lasts until the function returns, so it covers both the open and the
    // refilling of the layout bar.
    CWaitCursor wait;
    // The layout bar is refilled only after a successful open; a failed one leaves the existing
    // tabs as they were.
    if (m_dwgCtrl.OpenDrawing(m_strDrawingFile))
        FillLayoutBar();
    // Runs after a failed open as well, because the property value itself has changed and the
    // container has to know there is something to save.
    SetModifiedFlag();
}

void CQuillonCtrl::OnFontPathChanged()
{
    // The path goes to the application-wide kit host rather than to this view, so it is not
    // private to one control.
    theApp.m_openDwg.SetFontPath(m_strFontPath);
    SetModifiedFlag();
}

void CQuillonCtrl::OnShowToobarChanged()
{
    // ShowToolBar does the work; the property member only remembers the request for the getter and
    // for persistence.
    ShowToolBar(m_bShowToobar);
    SetModifiedFlag();
}

void CQuillonCtrl::OnEnableContextMenuChanged()
{
    // The view has its own copy of the flag, which must be refreshed here each time the property
    // changes.
    m_dwgCtrl.m_bContextMenu = m_bEnableContextMenu;
    SetModifiedFlag();
}

void CQuillonCtrl::OnShowLayoutBarChanged()
{
    ShowLayoutBar(m_bShowLayoutBar);
    SetModifiedFlag();
}

void CQuillonCtrl::OnBackgroundChanged()
{
    m_dwgCtrl.SetBackgroundColor(m_nBackground);
    SetModifiedFlag();
}

// ---------------------------------------------------------------------------------------------------------------
// Get/set properties over the view and the kit host.

BOOL CQuillonCtrl::GetbExposeMouseEvent() { return m_dwgCtrl.m_bExposeMouseEvent; }
void CQuillonCtrl::SetbExposeMouseEvent(BOOL bNewValue)
{
    m_dwgCtrl.m_bExposeMouseEvent = bNewValue;
    SetModifiedFlag();
}

// Folds any nonzero setting to 1, while the neighbouring getters return their field as it is. A
// script that stores -1 for true reads back 1 here.
BOOL CQuillonCtrl::GetbRealTimePan() { return m_dwgCtrl.m_bRealTimePan ? 1 : 0; }
void CQuillonCtrl::SetbRealTimePan(BOOL bNewValue)
{
    m_dwgCtrl.m_bRealTimePan = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetPrintNoWindow() { return m_dwgCtrl.m_bPrintNoWindow; }
void CQuillonCtrl::SetPrintNoWindow(BOOL bNewValue)
{
    m_dwgCtrl.m_bPrintNoWindow = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetPrintBlackAndWhite() { return m_dwgCtrl.m_bPrintBlackAndWhite; }
void CQuillonCtrl::SetPrintBlackAndWhite(BOOL bNewValue)
{
    m_dwgCtrl.m_bPrintBlackAndWhite = bNewValue;
    SetModifiedFlag();
}

double CQuillonCtrl::GetPrintScale() { return m_dwgCtrl.m_dPrintScale; }
void CQuillonCtrl::SetPrintScale(double dNewValue)
{
    m_dwgCtrl.m_dPrintScale = dNewValue;
    SetModifiedFlag();
}

// Builds one number from two view flags: 0 is scale to fit, 1 is a fixed scale in millimetres and
// 2 is a fixed scale in the other unit. The setter below must keep the same mapping.
short CQuillonCtrl::GetPrintScaleType()
{
    // Has to be tested first, since m_bPrintInMM keeps its old value while scale to fit is on.
    // After setting 1 and then 0 both flags are TRUE, and the answer must be 0.
    if (m_dwgCtrl.m_bPrintScaleToFit)
        return 0;
    return m_dwgCtrl.m_bPrintInMM ? 1 : 2;
}
void CQuillonCtrl::SetPrintScaleType(short nNewValue)
{
    switch (nNewValue)
    {
    // The unit flag is left untouched, so it still holds the last fixed-scale choice.
    case 0:
        m_dwgCtrl.m_bPrintScaleToFit = TRUE;
        break;
    case 1:
        // Fit has to be switched off along with choosing the unit, or the getter would go on
        // answering 0.
        m_dwgCtrl.m_bPrintScaleToFit = FALSE;
        m_dwgCtrl.m_bPrintInMM = TRUE;
        break;
    case 2:
        m_dwgCtrl.m_bPrintScaleToFit = FALSE;
        m_dwgCtrl.m_bPrintInMM = FALSE;
        break;
    // An unknown value keeps the current mode: after 2, setting 7 still reads back as 2. The
    // control is marked modified all the same.
    default:
        break;
    }
    SetModifiedFlag();
}

short CQuillonCtrl::GetPrintType() { return static_cast<short>(m_dwgCtrl.m_nPrintType); }
void CQuillonCtrl::SetPrintType(short nNewValue)
{
    m_dwgCtrl.m_nPrintType = nNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetUseDefaultPenWidth() { return g_bUseDefaultPenWidth; }
// The flag is a global and not a member of the view, so a second control in the same process reads
// the same setting.
void CQuillonCtrl::SetUseDefaultPenWidth(BOOL bNewValue)
{
    g_bUseDefaultPenWidth = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetUseDefaultPrint() { return m_dwgCtrl.m_bUseDefaultPrint; }
void CQuillonCtrl::SetUseDefaultPrint(BOOL bNewValue)
{
    m_dwgCtrl.m_bUseDefaultPrint = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetShowHyperlink() { return m_dwgCtrl.m_bShowHyperlink; }
void CQuillonCtrl::SetShowHyperlink(BOOL bNewValue)
{
    m_dwgCtrl.m_bShowHyperlink = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetOpenZoomextend() { return m_dwgCtrl.m_bOpenZoomExtents; }
void CQuillonCtrl::SetOpenZoomextend(BOOL bNewValue)
{
    m_dwgCtrl.m_bOpenZoomExtents = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetBlackAndWhite() { return m_dwgCtrl.m_bBlackAndWhite; }
void CQuillonCtrl::SetBlackAndWhite(BOOL bNewValue)
{
    m_dwgCtrl.m_bBlackAndWhite = bNewValue;
    SetModifiedFlag();
}

long CQuillonCtrl::GetExtractBlocksCount() { return m_dwgCtrl.GetExtractBlocksCount(); }
// The count comes from the view's extracted blocks and cannot be assigned. The value is ignored,
// yet the put is accepted, so a container that writes the property gets no error. The other
// setters with unnamed parameters work the same way.
void CQuillonCtrl::SetExtractBlocksCount(long /*nNewValue*/) { SetModifiedFlag(); }

long CQuillonCtrl::GetCurBlockValuesCount() { return m_dwgCtrl.GetCurBlockValuesCount(); }
void CQuillonCtrl::SetCurBlockValuesCount(long /*nNewValue*/) { SetModifiedFlag(); }

// AllocSysString makes a separate copy for the caller, so the result stays valid after the view
// moves to another block.
BSTR CQuillonCtrl::GetCurBlkName() { return m_dwgCtrl.GetCurBlkName().AllocSysString(); }
void CQuillonCtrl::SetCurBlkName(LPCTSTR /*lpszNewValue*/) { SetModifiedFlag(); }

short CQuillonCtrl::GetPrintLandscape() { return static_cast<short>(m_dwgCtrl.m_nPrintLandscape); }
void CQuillonCtrl::SetPrintLandscape(short nNewValue)
{
    m_dwgCtrl.m_nPrintLandscape = nNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetPrintMarkup() { return m_dwgCtrl.m_bPrintMarkup; }
void CQuillonCtrl::SetPrintMarkup(BOOL bNewValue)
{
    m_dwgCtrl.m_bPrintMarkup = bNewValue;
    SetModifiedFlag();
}

BOOL CQuillonCtrl::GetFillTrueTypeFont() { return m_dwgCtrl.m_bFillTrueTypeFont; }
void CQuillonCtrl::SetFillTrueTypeFont(BOOL bNewValue)
{
    m_dwgCtrl.SetFillTrueTypeFont(bNewValue);
    SetModifiedFlag();
}

long CQuillonCtrl::GetSelectEntCount() { return m_dwgCtrl.GetSelectEntCount(); }
void CQuillonCtrl::SetSelectEntCount(long /*nNewValue*/) { SetModifiedFlag(); }

BSTR CQuillonCtrl::GetCurBlkTagByIndex(short nIndex) { return m_dwgCtrl.GetCurBlkTagByIndex(nIndex).AllocSysString(); }
void CQuillonCtrl::SetCurBlkTagByIndex(short /*nIndex*/, LPCTSTR /*lpszNewValue*/) { SetModifiedFlag(); }

BSTR CQuillonCtrl::GetCurBlkValueByIndex(short nIndex)
{
    return m_dwgCtrl.GetCurBlkValueByIndex(nIndex).AllocSysString();
}
void CQuillonCtrl::SetCurBlkValueByIndex(short /*nIndex*/, LPCTSTR /*lpszNewValue*/) { SetModifiedFlag(); }

// ---------------------------------------------------------------------------------------------------------------
// Methods. Those whose view operation is not built yet do nothing.

void CQuillonCtrl::SetDwgFile(LPCTSTR szFileName)
{
    CWaitCursor wait;
    // Stored before the open, so the drawing file property reports this path even if the open
    // fails. Unlike a put of that property, this method does not mark the control modified.
    m_strDrawingFile = szFileName;
    if (m_dwgCtrl.OpenDrawing(m_strDrawingFile))
        FillLayoutBar();
}

void CQuillonCtrl::ZoomAll() { m_dwgCtrl.ZoomAll(); }
void CQuillonCtrl::ZoomIn() { m_dwgCtrl.ZoomIn(); }
void CQuillonCtrl::ZoomOut() { m_dwgCtrl.ZoomOut(); }
void CQuillonCtrl::Pan(short nXoffset, short nYoffset) { m_dwgCtrl.Pan(nXoffset, nYoffset); }
void CQuillonCtrl::ZoomWindow(short nXLeft, short nYTop, short nXRight, short nYBottom)
{
    m_dwgCtrl.ZoomWindowIn(nXLeft, nYTop, nXRight, nYBottom);
}
void CQuillonCtrl::ZoomRectByMouse() { m_dwgCtrl.ZoomWindowByMouse(); }
void CQuillonCtrl::PanByMouse() { m_dwgCtrl.PanByMouse(); }
void CQuillonCtrl::Print() { m_dwgCtrl.Print(); }
void CQuillonCtrl::Rotate(float dAngle) { m_dwgCtrl.Rotate(dAngle); }

void CQuillonCtrl::Layer()
{
    m_dwgCtrl.ShowLayerDialog();
    // Set however the user leaves the dialog, as no result is looked at.
    SetModifiedFlag();
}

// Inside this class the name hides the Win32 function, so code here that wants the system error
// code must write ::GetLastError. The text returned is the view's last message, which the
// memory-open methods below also write.
BSTR CQuillonCtrl::GetLastError()
{
    return m_dwgCtrl.m_strLastError.AllocSysString();
}

// Does exactly what Print does and uses the same view settings.
void CQuillonCtrl::PrintA() { m_dwgCtrl.Print(); }

// The corners are stored in the order given, without sorting: from x 200 to x 50 leaves left at
// 200 and right at 50.
void CQuillonCtrl::SetPrintArea(short nFromX, short nFromY, short nToX, short nToY)
{
    m_dwgCtrl.m_rcPrintArea.left = nFromX;
    m_dwgCtrl.m_rcPrintArea.top = nFromY;
    m_dwgCtrl.m_rcPrintArea.right = nToX;
    m_dwgCtrl.m_rcPrintArea.bottom = nToY;
}

void CQuillonCtrl::SetAllPenWidth(double dPenWidth)
{
    // Covers colour indices 0 to 255 and overwrites widths set earlier for single colours. Call
    // this first and SetPenWidth afterwards for the exceptions.
    for (int i = 0; i < 256; ++i)
        theApp.m_openDwg.SetPenWidth(i, dPenWidth);
}

void CQuillonCtrl::SetPenWidth(short nColorIndex, double dPenWidth)
{
    theApp.m_openDwg.SetPenWidth(nColorIndex, dPenWidth);
}

void CQuillonCtrl::ZoomWinDrawingUnit(double dLTx, double dLTy, double dLTz, double dRBx, double dRBy, double dRBz)
{
    m_dwgCtrl.ZoomWinDrawingUnit(dLTx, dLTy, dLTz, dRBx, dRBy, dRBz);
}
void CQuillonCtrl::LoadMarkupFile(LPCTSTR szMarkupFile) { m_dwgCtrl.OpenMarkupFile(szMarkupFile); }
void CQuillonCtrl::SaveMarkupFile(LPCTSTR szMarkupFile) { m_dwgCtrl.WriteMarkupFile(szMarkupFile); }
void CQuillonCtrl::Measure() { m_dwgCtrl.StartMeasure(); }
void CQuillonCtrl::Area() { m_dwgCtrl.StartArea(); }
void CQuillonCtrl::MarkerRedLine() { m_dwgCtrl.StartRedLine(); }
void CQuillonCtrl::MarkerText() { m_dwgCtrl.BeginMarkupText(); }
void CQuillonCtrl::MarkerRect() { m_dwgCtrl.BeginMarkupRect(); }
void CQuillonCtrl::MarkerCircleRect() { m_dwgCtrl.BeginMarkupCirRect(); }
void CQuillonCtrl::MarkerEllipse() { m_dwgCtrl.BeginMarkupEllipse(); }
void CQuillonCtrl::MarkerCound() { m_dwgCtrl.BeginMarkupCloud(); }

void CQuillonCtrl::DelAllMarkup()
{
    // The screen device stays: the drawing goes on showing, without markups.
    m_dwgCtrl.DeleteAllMarkups(FALSE);
    m_dwgCtrl.RedrawNow();
}

void CQuillonCtrl::AddFontPath(LPCTSTR strFontPath)
{
    // The list is global, so the folder serves every control in the process. No duplicate check is
    // made here, and the control is not marked modified.
    g_arrFontPaths.Add(strFontPath);
    // Fonts missed along the old paths are searched again.
    OdGiShxFontCache::clear();
}

short CQuillonCtrl::ExtractBlockAttByWindow() { return m_dwgCtrl.ExtractBlockAttByWindow(); }
void CQuillonCtrl::SetCurBlockIndex(short nBlockIndex) { m_dwgCtrl.SetCurBlockIndex(nBlockIndex); }

// The out strings are replaced only when the attribute exists; the caller's old strings are freed then, as for
// every in-out string.
short CQuillonCtrl::GetCurBlockDataValuebyIndex(short nValueIndex, BSTR* szTag, BSTR* szValue)
{
    CString strTag, strValue;
    if (!m_dwgCtrl.GetCurBlockDataValueByIndex(nValueIndex, strTag, strValue))
        return -1;
    if (szTag)
    {
        ::SysFreeString(*szTag);
        *szTag = strTag.AllocSysString();
    }
    if (szValue)
    {
        ::SysFreeString(*szValue);
        *szValue = strValue.AllocSysString();
    }
    return 0;
}

void CQuillonCtrl::SetTrueTextFill(short bFillText)
{
    m_dwgCtrl.SetFillTrueTypeFont(bFillText);
}

void CQuillonCtrl::SelectEntityBegin() { m_dwgCtrl.SelectEntityBegin(); }
void CQuillonCtrl::ClearSelectEnitities() { m_dwgCtrl.ClearSelectEntities(); }
BSTR CQuillonCtrl::GetHandleByIndex(short nIndex) { return m_dwgCtrl.GetHandleByIndex(nIndex).AllocSysString(); }
void CQuillonCtrl::SelectEntityEnd() { m_dwgCtrl.SelectEntityEnd(); }
// Begin2 and End2 are other names for the same pair, so a selection begun with one form can be
// ended with the other.
void CQuillonCtrl::SelectEntityBegin2() { SelectEntityBegin(); }
void CQuillonCtrl::SelectEntityEnd2() { SelectEntityEnd(); }
void CQuillonCtrl::ZoombyEnt() { m_dwgCtrl.ZoomByEntity(); }
// A null handle becomes an empty string, so the view never receives a null pointer from here.
short CQuillonCtrl::AppendSelectedEnt(LPCTSTR EntHandle) { return m_dwgCtrl.AppendSelectedEnt(EntHandle ? EntHandle : ""); }

short CQuillonCtrl::SetViewArea(double, double, double, double, double, double)
{
    return 0;
}

// Common last step of the memory opens. It passes the view's result on, with 0 meaning success,
// and refreshes the layout tabs when the child windows exist.
short CQuillonCtrl::OpenedFromMemory(int nResult)
{
    if (nResult == 0 && m_bChildrenCreated)
        FillLayoutBar();
    return static_cast<short>(nResult);
}

// The memory-open methods answer 0 when the bytes opened as a drawing and -1 when not, with the reason in
// GetLastError.
short CQuillonCtrl::ReadFileBuffer(unsigned char* pBuffer, long nFileSize)
{
    if (!pBuffer || nFileSize <= 0)
    {
        m_dwgCtrl.m_strLastError = "Load drawing from memory failed: no bytes";
        return -1;
    }
    // A script passes one byte by reference and any count: the bytes past it are the container's own.
    if (IsUntrustedCaller())
    {
        m_dwgCtrl.m_strLastError =
            "Load drawing from memory failed: ReadFileBuffer reads a raw address, which a web page may not pass "
            "(use InputArray)";
        return -1;
    }
    if (!IsReadableMemory(pBuffer, static_cast<size_t>(nFileSize)))
    {
        m_dwgCtrl.m_strLastError = "Load drawing from memory failed: the buffer is not readable memory of that size";
        return -1;
    }
    return OpenedFromMemory(m_dwgCtrl.OpenFromBuffer(pBuffer, static_cast<size_t>(nFileSize)));
}

short CQuillonCtrl::InputArray(const VARIANT& vData)
{
    std::vector<BYTE> bytes;
    HRESULT hr = vData.vt == VT_DISPATCH ? EnumDispatchArrayToBytes(vData.pdispVal, bytes)
                                         : SafeArrayToBytes(vData, bytes);
    if (hr == DISP_E_OVERFLOW)
    {
        m_dwgCtrl.m_strLastError.Format("Load drawing from memory failed: the collection holds more than %u elements",
                                        static_cast<unsigned>(kMaxEnumeratedElements));
        return -1;
    }
    if (FAILED(hr))
    {
        m_dwgCtrl.m_strLastError.Format("Load drawing from memory failed: not an array of bytes (0x%08lx)",
                                        static_cast<unsigned long>(hr));
        return -1;
    }
    return OpenedFromMemory(m_dwgCtrl.OpenFromBuffer(bytes.data(), bytes.size()));
}

short CQuillonCtrl::InputArray2(const VARIANT& vData, ULONGLONG nSize)
{
    std::vector<BYTE> bytes;
    // The caller states the size here, and the converter gets it together with the variant,
    // whereas InputArray takes the length from the array alone.
    HRESULT hr = ByteArrayToBytes(vData, nSize, bytes);
    // The view is reached only after a successful conversion, so the drawing already open is not
    // touched by a bad argument.
    if (FAILED(hr))
    {
        m_dwgCtrl.m_strLastError = "Load drawing from memory failed: not an array of bytes";
        return -1;
    }
    return OpenedFromMemory(m_dwgCtrl.OpenFromBuffer(bytes.data(), bytes.size()));
}
