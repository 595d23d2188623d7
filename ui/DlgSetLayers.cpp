/*
 * Shows a drawing's layers in a sortable list and writes the on/off states back when the dialog is
 * confirmed. OnInitDialog attaches the list, builds its columns and images, then has FillList read
 * the layer table. Clicks change list text and images, not the drawing, so cancelling leaves the
 * layers as they were. OnOK gathers the names of the "ON" rows and matches them against the layer
 * table, which it reads again.
 */
#include "ui/DlgSetLayers.h"

#include <vector>

namespace {

const char kHeadings[] = "Layer Name,240;Layer State,100;Layer Color,100";
const char kOn[] = "ON";
const char kOff[] = "OFF";
const int kImageOn = 0;
const int kImageOff = 1;
const int kColumnName = 0;
const int kColumnState = 1;
const COLORREF kTransparent = RGB(255, 0, 255);

// The layer records of the drawing that are not erased, in table order.
std::vector<OdDbObjectId> LayerIds(const OdDbDatabasePtr& pDb)
{
    if (!pDb) return {};
    OdDbSymbolTablePtr pTable = pDb->table(pDb->getLayerTableId());
    if (!pTable) return {};
    return pTable->ids();
}

void SetRowImage(CListCtrl& list, int nItem, int nImage)
{
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    item.iImage = nImage;
    list.SetItem(&item);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgSetLayers, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_LAYER_LIST, OnClickList)
END_MESSAGE_MAP()

CDlgSetLayers::CDlgSetLayers(CWnd* pParent)
    : CDialog(IDD, pParent)
{
}

// Passes the length explicitly in both calls, so the byte count has no terminator and the CString
// is built from exactly nBytes.
CString CDlgSetLayers::ToAnsi(const OdString& name)
{
    const int nLength = name.getLength();
    if (nLength == 0) return CString();
    const int nBytes = ::WideCharToMultiByte(CP_ACP, 0, name.c_str(), nLength, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return CString();
    std::vector<char> buf(static_cast<size_t>(nBytes));
    ::WideCharToMultiByte(CP_ACP, 0, name.c_str(), nLength, buf.data(), nBytes, nullptr, nullptr);
    return CString(buf.data(), nBytes);
}

void CDlgSetLayers::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LAYER_LIST, m_list);
}

BOOL CDlgSetLayers::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list must have its window by now, which the data exchange in the base call gives it. A
    // repeated call returns at once if the header is already attached.
    m_list.PreSubclassWindow();

    if (m_images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 8, 1)) {
        const HBITMAP hBitmap = static_cast<HBITMAP>(
            ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_LAYER_STATES), IMAGE_BITMAP, 0, 0, 0));
        if (hBitmap) {
            // The image list copies the bitmap, turning kTransparent pixels into its mask, so the
            // handle can be deleted right after.
            m_images.Add(hBitmap, kTransparent);
            ::DeleteObject(hBitmap);
        }
        m_list.SetImageList(&m_images, LVSIL_SMALL);
    }
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // Columns come first: LoadColumnInfo applies saved widths when their count equals the columns
    // present, and AddItem keeps one text per column.
    m_list.SetHeadings(kHeadings);
    m_list.LoadColumnInfo();
    FillList();
    return TRUE;
}

void CDlgSetLayers::FillList()
{
    m_list.DeleteAllItems();
    if (!m_pDb) return;
    for (const OdDbObjectId& id : LayerIds(m_pDb)) {
        auto pLayer = id.openAs<OdDbLayerTableRecord>(OdDb::kForRead);
        if (!pLayer) continue;
        CString color;
        // The index is printed as a signed 16-bit number, so 65535 would show as -1.
        color.Format("%d", int(static_cast<short>(pLayer->colorIndex())));
        const bool bOff = pLayer->isOff();
        m_list.AddItem(bOff ? kImageOff : kImageOn, {ToAnsi(pLayer->getName()), bOff ? kOff : kOn, color});
    }
}

void CDlgSetLayers::OnClickList(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    const int nItem = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0) return;
    const bool bOn = m_list.GetItemText(nItem, kColumnState) == kOn;
    // CSortListCtrl's own SetItemText also updates the row's kept text, so a later sort by state
    // sees the new value.
    m_list.SetItemText(nItem, kColumnState, bOn ? kOff : kOn);
    SetRowImage(m_list, nItem, bOn ? kImageOff : kImageOn);
    m_list.RedrawItems(nItem, nItem);
}

void CDlgSetLayers::OnOK()
{
    m_arrOnLayers.RemoveAll();
    const int nCount = m_list.GetItemCount();
    for (int i = 0; i < nCount; ++i) {
        if (m_list.GetItemText(i, kColumnState) == kOn) m_arrOnLayers.Add(m_list.GetItemText(i, kColumnName));
    }

    for (const OdDbObjectId& id : LayerIds(m_pDb)) {
        auto pLayer = id.openAs<OdDbLayerTableRecord>(OdDb::kForWrite);
        if (!pLayer) continue;
        // The name goes through the same conversion as in FillList, so both sides of the
        // comparison are ANSI text.
        const CString name = ToAnsi(pLayer->getName());
        bool bOn = false;
        for (const CString& on : m_arrOnLayers) {
            if (name.CompareNoCase(on) == 0) {
                bOn = true;
                break;
            }
        }
        pLayer->setIsOff(!bOn);
    }
    CDialog::OnOK();
}
