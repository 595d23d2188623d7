// The layer dialog over drawings built with the kit, driven in its modal loop.
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "kit/db/Db.h"
#include "ui/DlgSetLayers.h"
#include "support/ModalScript.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Click;
using testsupport::ClassOf;
using testsupport::Look;
using testsupport::ModalScript;

// These tests run the layer dialog against drawings built in memory, acting as the user from
// inside its modal loop. A test builds a drawing, hands it to the dialog and calls RunModal with a
// list of steps that click or look, the last of which closes the dialog. Afterwards it compares
// the layers' off flags, or what a step copied out of the list while it existed. The dialog needs
// its template resource, so each test first checks with this function that it is linked in and
// skips otherwise.
bool TemplateLinked()
{
    return ::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_SET_LAYERS), MAKEINTRESOURCEA(5)) != nullptr;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body;
// inside a helper it would leave only the helper.
#define REQUIRE_TEMPLATE() \
    if (!TemplateLinked()) GTEST_SKIP() << "resources/layers.rc is not linked into this test program"

// DoModal blocks until the dialog closes, so the script has to be set up before it and can only be
// judged after it. The two expectations separate a dialog that closed too early from one that
// never closed.
INT_PTR RunModal(CDialog& dlg, std::vector<ModalScript::Step> steps)
{
    ModalScript script(std::move(steps));
    const INT_PTR result = dlg.DoModal();
    EXPECT_TRUE(script.AllStepsRan()) << "the dialog closed before its script ended";
    EXPECT_FALSE(script.TimedOut()) << "the dialog stayed open after its script";
    return result;
}

HWND ListOf(HWND hDlg) { return ::GetDlgItem(hDlg, IDC_LAYER_LIST); }

// Reads a cell through the list's own message. The buffer starts zeroed, so a cell that cannot be
// read comes back as an empty string.
std::string CellText(HWND hList, int nItem, int nColumn)
{
    char buf[256] = {};
    LVITEMA item = {};
    item.iSubItem = nColumn;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    ::SendMessageA(hList, LVM_GETITEMTEXTA, nItem, LPARAM(&item));
    return buf;
}

int RowImage(HWND hList, int nItem)
{
    LVITEMA item = {};
    // The mask limits the request to the image index; the control fills in only what is asked for.
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    ::SendMessageA(hList, LVM_GETITEMA, 0, LPARAM(&item));
    return item.iImage;
}

// What the list shows: name, state, colour and image of each row.
struct Row {
    std::string name, state, color;
    int image;
    bool operator==(const Row& o) const { return name == o.name && state == o.state && color == o.color && image == o.image; }
};
// Lets a failed comparison print the rows in readable form and not as raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.name << ", " << r.state << ", " << r.color << ", " << r.image << "}";
}

std::vector<Row> Rows(HWND hList)
{
    std::vector<Row> rows;
    const int n = int(::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) rows.push_back({CellText(hList, i, 0), CellText(hList, i, 1), CellText(hList, i, 2), RowImage(hList, i)});
    return rows;
}

// The user's clicks.
ModalScript::Step ClickRow(std::string name)
{
    // The name is captured by value because the step runs later, inside the modal loop, long after
    // ClickRow has returned.
    return [name](HWND hDlg) {
        const HWND hList = ListOf(hDlg);
        const int n = int(::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // The row is looked up by its text at the moment of the click, so the step still finds
            // it after sorting has moved it.
            if (CellText(hList, i, 0) != name) continue;
            RECT r = {};
            // LVM_GETITEMRECT reads the wanted part of the item from this field and then
            // overwrites it with the result.
            r.left = LVIR_BOUNDS;
            ::SendMessageA(hList, LVM_GETITEMRECT, i, LPARAM(&r));
            const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ::SendMessageA(hList, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::SendMessageA(hList, WM_LBUTTONUP, 0, at);
            return;
        }
        // A missing row is recorded as a failure but does not stop the script, so the later steps
        // can still close the dialog.
        ADD_FAILURE() << "no row " << name;
    };
}
ModalScript::Step ClickHeading(int nColumn)
{
    return [nColumn](HWND hDlg) {
        // The headings belong to a header control inside the list. Its item rectangles are in its
        // own client coordinates, so the clicks go to the header and not to the list.
        const HWND hHeader = reinterpret_cast<HWND>(::SendMessageA(ListOf(hDlg), LVM_GETHEADER, 0, 0));
        RECT r = {};
        ::SendMessageA(hHeader, HDM_GETITEMRECT, nColumn, LPARAM(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SendMessageA(hHeader, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(hHeader, WM_LBUTTONUP, 0, at);
    };
}

// A drawing built in memory: layer "0" and the named layers, in table order.
struct Layer {
    const wchar_t* name;
    int color;
    bool off;
};
OdDbDatabasePtr Drawing(const std::vector<Layer>& layers, bool zeroOff = false)
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
    // The default database already contains layer 0, so only its off flag is set here.
    db->getLayerZeroId().openAs<OdDbLayerTableRecord>(OdDb::kForWrite)->setIsOff(zeroOff);
    for (const Layer& l : layers) {
        auto rec = odMake<OdDbLayerTableRecord>();
        rec->name = l.name;
        rec->color = OdCmColor::fromIndex(l.color);
        rec->off = l.off;
        // The record must be in the database first, because the table entry refers to it by the id
        // this returns.
        const OdDbObjectId id = db->addObject(rec);
        db->table(db->getLayerTableId())->add(id, l.name);
    }
    return db;
}

// Each layer's name and off flag, in table order.
std::vector<std::pair<std::wstring, bool>> OffFlags(const OdDbDatabasePtr& db)
{
    std::vector<std::pair<std::wstring, bool>> v;
    for (const OdDbObjectId& id : db->table(db->getLayerTableId())->ids()) {
        auto l = id.openAs<OdDbLayerTableRecord>();
        v.push_back({l->getName().c_str(), l->isOff()});
    }
    return v;
}

} // namespace

// Checks the resources alone. A plain CDialog is created from the template, so none of the layer
// dialog's own code runs and no drawing is needed.
TEST(LayerDialog, TemplateAndStateImages)
{
    REQUIRE_TEMPLATE();
    CDialog dlg;
    // Created modeless, so the controls can be examined here without a modal loop or a script.
    ASSERT_TRUE(dlg.Create(IDD_SET_LAYERS));
    char caption[64] = {};
    ::GetWindowTextA(dlg.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Setting Layers");
    // The size is given in dialog units and converted with the dialog's own font, so the
    // comparison holds whatever size that font has in pixels.
    RECT expected = {0, 0, 275, 163}, client = {};
    ::MapDialogRect(dlg.m_hWnd, &expected);
    ::GetClientRect(dlg.m_hWnd, &client);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    const HWND hList = ListOf(dlg.m_hWnd);
    ASSERT_NE(hList, nullptr);
    EXPECT_EQ(ClassOf(hList), "SysListView32");
    EXPECT_EQ(DWORD(::GetWindowLongA(hList, GWL_STYLE)) & LVS_TYPEMASK, DWORD(LVS_REPORT));
    // With the single-selection style absent, the list allows several rows to be selected.
    EXPECT_EQ(DWORD(::GetWindowLongA(hList, GWL_STYLE)) & LVS_SINGLESEL, 0u);
    char text[32] = {};
    ::GetDlgItemTextA(dlg.m_hWnd, IDOK, text, sizeof text);
    EXPECT_STREQ(text, "Ok");
    ::GetDlgItemTextA(dlg.m_hWnd, IDCANCEL, text, sizeof text);
    EXPECT_STREQ(text, "Cancel");
    // The low word names the default button, and the high word says that there is one.
    EXPECT_EQ(dlg.GetDefID(), DWORD(MAKELONG(IDOK, DC_HASDEFID)));
    dlg.DestroyWindow();

    // A DIB section keeps the colours stored in the resource, so the exact magenta can be read
    // back whatever the screen's format.
    const HBITMAP hBitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_LAYER_STATES), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(hBitmap, nullptr);
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof bm, &bm);
    // Wide enough for two 16-pixel images side by side, one for each layer state.
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 16);
    // The corners are transparent magenta.
    const HDC hDC = ::CreateCompatibleDC(nullptr);
    // The previous bitmap is selected back before the cleanup, since a bitmap must not be deleted
    // while a device context holds it.
    const HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    EXPECT_EQ(::GetPixel(hDC, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(::GetPixel(hDC, 31, 0), RGB(255, 0, 255));
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    ::DeleteObject(hBitmap);
}

TEST(LayerDialog, ListsTheLayersWithStateColourAndImage)
{
    REQUIRE_TEMPLATE();
    OdDbDatabasePtr db = Drawing({{L"Walls", 1, false}, {L"Gone", 3, false}, {L"Doors", 5, true}, {L"W\u00e4nde", 250, false}});
    // Erasing one layer after it was added shows that the list leaves erased records out: the
    // expected rows go from Walls straight to Doors.
    db->table(db->getLayerTableId())->getAt(L"Gone").openObject(OdDb::kForWrite)->erase();
    // The expected text goes through the dialog's own conversion, so the test does not depend on
    // the machine's code page.
    const CString umlaut = CDlgSetLayers::ToAnsi(L"W\u00e4nde");
    CDlgSetLayers dlg;
    dlg.m_pDb = db;
    std::vector<Row> rows;
    std::vector<std::string> headings;
    std::vector<int> widths;
    DWORD exStyle = 0;
    int images = 0;
    // Everything is copied out during the Look step because the list window no longer exists once
    // RunModal returns.
    EXPECT_EQ(RunModal(dlg, {Look([&](HWND h) {
                                 const HWND hList = ListOf(h);
                                 rows = Rows(hList);
                                 for (int i = 0; i < 3; ++i) {
                                     char buf[64] = {};
                                     LVCOLUMNA col = {};
                                     col.mask = LVCF_TEXT | LVCF_WIDTH;
                                     col.pszText = buf;
                                     col.cchTextMax = sizeof buf;
                                     ::SendMessageA(hList, LVM_GETCOLUMNA, i, LPARAM(&col));
                                     headings.push_back(buf);
                                     widths.push_back(col.cx);
                                 }
                                 exStyle = DWORD(::SendMessageA(hList, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
                                 images = ImageList_GetImageCount(
                                     HIMAGELIST(::SendMessageA(hList, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
                             }),
                             Click(IDCANCEL)}),
              IDCANCEL);
    // Rows follow table order. An ON layer shows image 0 and an OFF layer image 1, and the colour
    // appears as its index in decimal.
    EXPECT_EQ(rows, (std::vector<Row>{{"0", "ON", "7", 0},
                                      {"Walls", "ON", "1", 0},
                                      {"Doors", "OFF", "5", 1},
                                      {umlaut.GetString(), "ON", "250", 0}}));
    EXPECT_EQ(headings, (std::vector<std::string>{"Layer Name", "Layer State", "Layer Color"}));
    EXPECT_EQ(widths, (std::vector<int>{240, 100, 100}));
    EXPECT_TRUE(exStyle & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(images, 2);
}

// A click flips the state shown in a row, and the drawing takes it over only on OK. Walls starts
// on and Doors off, so clicking both and pressing OK leaves Walls off and Doors on.
TEST(LayerDialog, ClicksToggleAndOkWritesTheStates)
{
    REQUIRE_TEMPLATE();
    struct Case {
        const char* name;
        bool zeroOff;
        std::vector<ModalScript::Step> steps;
        INT_PTR result;
        // Expected off flags in table order, where true means off; sorting the list does not
        // affect this order.
        std::vector<std::pair<std::wstring, bool>> off;
    };
    const Case cases[] = {
        {"layer 0 off: one click and OK turns it on", true, {ClickRow("0"), Click(IDOK)}, IDOK,
         {{L"0", false}, {L"Walls", false}, {L"Doors", true}}},
        {"cancel after toggling changes nothing", true, {ClickRow("0"), ClickRow("Walls"), ClickRow("Doors"), Click(IDCANCEL)},
         IDCANCEL, {{L"0", true}, {L"Walls", false}, {L"Doors", true}}},
        {"a second click on the selected row toggles back", false, {ClickRow("Walls"), ClickRow("Walls"), Click(IDOK)},
         IDOK, {{L"0", false}, {L"Walls", false}, {L"Doors", true}}},
        {"two rows toggled", false, {ClickRow("Walls"), ClickRow("Doors"), Click(IDOK)}, IDOK,
         {{L"0", false}, {L"Walls", true}, {L"Doors", false}}},
        // Sorted by name (descending after two clicks) and by colour: the name still decides.
        {"sorted by name", false, {ClickHeading(0), ClickHeading(0), ClickRow("Walls"), Click(IDOK)}, IDOK,
         {{L"0", false}, {L"Walls", true}, {L"Doors", true}}},
        {"sorted by colour", true, {ClickHeading(2), ClickRow("Doors"), ClickRow("0"), Click(IDOK)}, IDOK,
         {{L"0", false}, {L"Walls", false}, {L"Doors", false}}},
    };
    for (const Case& c : cases) {
        // A fresh drawing and dialog for each case, since OK changes the drawing.
        OdDbDatabasePtr db = Drawing({{L"Walls", 1, false}, {L"Doors", 5, true}}, c.zeroOff);
        CDlgSetLayers dlg;
        dlg.m_pDb = db;
        EXPECT_EQ(RunModal(dlg, c.steps), c.result) << c.name;
        EXPECT_EQ(OffFlags(db), c.off) << c.name;
    }
}

// Sorting moves rows in the list but not layers in the drawing. States must therefore be written
// back by name: a row's position after sorting no longer matches its place in the table.
TEST(LayerDialog, SortingReordersRowsButOkReadsNames)
{
    REQUIRE_TEMPLATE();
    OdDbDatabasePtr db = Drawing({{L"b", 10, false}, {L"c", 9, true}, {L"a", 100, false}});
    CDlgSetLayers dlg;
    dlg.m_pDb = db;
    std::vector<std::string> byColour, byColourDown;
    auto names = [](HWND h) {
        std::vector<std::string> v;
        for (const Row& r : Rows(ListOf(h))) v.push_back(r.name);
        return v;
    };
    // The first heading click sorts upwards and the second reverses it, with the order read after
    // each. The click on c then turns on the only layer that was off.
    EXPECT_EQ(RunModal(dlg, {ClickHeading(2), Look([&](HWND h) { byColour = names(h); }), ClickHeading(2),
                             Look([&](HWND h) { byColourDown = names(h); }), ClickRow("c"), Click(IDOK)}),
              IDOK);
    // Numeric order matters here: compared as text, 10 and 100 would come before 7 and 9.
    EXPECT_EQ(byColour, (std::vector<std::string>{"0", "c", "b", "a"}));  // 7, 9, 10, 100
    EXPECT_EQ(byColourDown, (std::vector<std::string>{"a", "b", "c", "0"}));
    std::vector<std::string> on;
    for (const CString& s : dlg.m_arrOnLayers) on.push_back(s.GetString());
    // The on-list is filled in row order, so it keeps the descending sort. All four names are in
    // it because c was switched on.
    EXPECT_EQ(on, (std::vector<std::string>{"a", "b", "c", "0"}));
    EXPECT_EQ(OffFlags(db), (std::vector<std::pair<std::wstring, bool>>{{L"0", false}, {L"b", false}, {L"c", false}, {L"a", false}}));
}

// On OK a layer is on when its name matches an entry of the on-list, ignoring case. PIPE was off
// and nobody clicked it, yet the entry from Pipe turns it on.
TEST(LayerDialog, NamesOnTheOnListMatchWithoutCase)
{
    REQUIRE_TEMPLATE();
    // Two records whose names differ only in case: the one left "OFF" matches the other's "ON" row.
    OdDbDatabasePtr db = Drawing({{L"Pipe", 1, false}, {L"PIPE", 2, true}});
    CDlgSetLayers dlg;
    dlg.m_pDb = db;
    EXPECT_EQ(RunModal(dlg, {Click(IDOK)}), IDOK);
    EXPECT_EQ(OffFlags(db), (std::vector<std::pair<std::wstring, bool>>{{L"0", false}, {L"Pipe", false}, {L"PIPE", false}}));
}

// The dialog's drawing is left unset: it must still open, show no rows and accept OK without a
// drawing to write to.
TEST(LayerDialog, WithoutADrawingTheListIsEmpty)
{
    REQUIRE_TEMPLATE();
    CDlgSetLayers dlg;
    // A starting value other than zero proves that the Look step ran and set the count.
    size_t rows = 99;
    EXPECT_EQ(RunModal(dlg, {Look([&](HWND h) { rows = Rows(ListOf(h)).size(); }), Click(IDOK)}), IDOK);
    EXPECT_EQ(rows, 0u);
    // With no rows to collect, OK leaves the on-list empty.
    EXPECT_EQ(dlg.m_arrOnLayers.GetSize(), 0);
}
