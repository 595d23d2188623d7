// The entity selection that the automation interface builds by clicks and windows while its pick waits, and what
// it reads back: handles, additions by handle and the zoom to the selected entities.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PickFixture.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"

namespace {

using pickfixture::InputScript;
using pickfixture::Pump;

// Copies the text into a std::string, so gtest compares by content and the result outlives the
// temporary CString that GetHandleByIndex returns.
std::string Str(const CString& s)
{
    return static_cast<const char*>(s);
}

// Model space: a line, two overlapping texts (a pick finds them on the outline of their box) with a short line
// across their start, a circle with a line crossing its outline; paper space: a line of its own.
struct SelectionDrawing
{
    // The initializer runs before the constructor body, so both spaces already exist when the body
    // adds entities to them.
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
    // Ids are kept rather than open entities. Handle() and Highlighted() go through them, so the
    // checks read what the drawing itself holds.
    OdDbObjectId line, text1, text2, across, circle, crossing, paperLine;

    // Opens the given space just long enough to append the line. The returned id later yields the
    // handle the tests pass in or expect back.
    OdDbObjectId AddLine(OdDbObjectId space, OdGePoint3d a, OdGePoint3d b)
    {
        auto entity = odMake<OdDbLine>();
        entity->start = a;
        entity->end = b;
        return space.openAs<OdDbBlockTableRecord>()->appendOdDbEntity(entity);
    }
    // Both calls build the same text at the same place, so the two outlines coincide and a pick on
    // one must also find the other.
    OdDbObjectId AddText()
    {
        auto text = odMake<OdDbText>();
        text->text = L"SAMPLETEXT";
        text->position = OdGePoint3d(20, 80, 0);
        text->height = 5;
        return snapdrawing::ModelSpace(db)->appendOdDbEntity(text);
    }

    // The order of appending matters to the tests: the circle comes before the line that meets it,
    // and a click on both is expected to give the circle.
    SelectionDrawing()
    {
        OdDbObjectId model = db->getModelSpaceId();
        line = AddLine(model, OdGePoint3d(10, 10, 0), OdGePoint3d(50, 10, 0));
        text1 = AddText();
        text2 = AddText();
        // Runs upright at x 22 through the texts' base line at y 80. A click at (22, 80) therefore
        // meets three entities, while one at (29, 80) meets just the two texts.
        across = AddLine(model, OdGePoint3d(22, 78, 0), OdGePoint3d(22, 88, 0));
        auto c = odMake<OdDbCircle>();
        c->center = OdGePoint3d(120, 30, 0);
        c->radius = 10;
        circle = snapdrawing::ModelSpace(db)->appendOdDbEntity(c);
        // The circle's top is at 30 + 10 = 40, so this line at y 40 touches it at (120, 40). That
        // point serves the cases where two entities lie under the pointer.
        crossing = AddLine(model, OdGePoint3d(100, 40, 0), OdGePoint3d(140, 40, 0));
        // Has a valid handle in the same database but lies outside the layout shown, which
        // AppendSelectedEnt must refuse.
        paperLine = AddLine(db->getPaperSpaceId(), OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0));
    }

    std::string Handle(OdDbObjectId id) const { return id.getHandle().asciiNarrow(); }
    bool Highlighted(OdDbObjectId id) const { return id.openAs<OdDbEntity>()->isHighlighted(); }
};

// Fixture with the drawing open in a view. Tests queue mouse and key input in an InputScript first
// and then begin the pick, because SelectEntityBegin runs its own message loop and returns when
// the pick is over.
class EntitySelection : public pickfixture::PickView
{
protected:
    // The base creates the view, so it goes first. The scale of 4 pixels per unit is what the
    // coordinates in the tests count on: 0.25 units are one pixel.
    void SetUp() override
    {
        pickfixture::PickView::SetUp();
        ASSERT_EQ(m_view.OpenDatabase(m_drawing.db), 1);
        pickfixture::CentreView(m_view, OdGePoint3d(80, 60, 0), 4);
    }
    // Runs the pick over the script's input; the pick ends after it.
    void RunPick(InputScript& script)
    {
        // Queued as the last step, so it runs inside the pick's own loop. Without it
        // SelectEntityBegin would go on waiting once the input is used up.
        script.Then([this] { m_view.SelectEntityEnd(); });
        script.EndAll(m_view);
        m_view.SelectEntityBegin();
        // Handles what the pick left in the queue, so that it does not reach the next pick of the
        // same test.
        Pump();
    }
    // Reads the selection the way an automation client does, by count and index. The order is
    // kept, so comparing with Handles() checks the order of selection too.
    std::vector<std::string> Selected()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_view.GetSelectEntCount(); ++i)
            out.push_back(Str(m_view.GetHandleByIndex(i)));
        return out;
    }
    std::vector<std::string> Handles(const std::vector<OdDbObjectId>& ids)
    {
        std::vector<std::string> out;
        for (OdDbObjectId id : ids)
            out.push_back(m_drawing.Handle(id));
        return out;
    }
    // The entities of model space. The paper-space line is left out because the view does not show
    // it.
    std::vector<OdDbObjectId> All()
    {
        return {m_drawing.line, m_drawing.text1, m_drawing.text2, m_drawing.across, m_drawing.circle,
                m_drawing.crossing};
    }
    // Every selected entity is highlighted, every other one is not.
    void ExpectHighlightedExactly(const std::vector<OdDbObjectId>& selected)
    {
        // A set, because highlighting has no order; with an empty list the loop checks that
        // nothing is highlighted.
        std::set<OdDbObjectId> on(selected.begin(), selected.end());
        for (OdDbObjectId id : All())
            EXPECT_EQ(m_drawing.Highlighted(id), on.count(id) != 0) << m_drawing.Handle(id);
    }

    // gtest builds a new fixture object for each test, so neither handles nor highlighting carry
    // over from one test to another. It is complete before SetUp opens it.
    SelectionDrawing m_drawing;
};

TEST_F(EntitySelection, ClicksAndDragsSelectWhatLiesUnderThem)
{
    const SelectionDrawing& d = m_drawing;
    struct Case
    {
        const char* name;
        // In drawing units; Pixel() converts them with the view's current scale. A move from (120,
        // 40) to (120.5, 40) is two pixels and counts as a window, while 0.25 units each way still
        // counts as a click.
        OdGePoint3d press, release;
        // In the order the selection must list them, which follows the order in which the drawing
        // was built.
        std::vector<OdDbObjectId> selected;
    } cases[] = {
        {"a click on the line", {30, 10, 0}, {30, 10, 0}, {d.line}},
        {"a release one pixel off is still a click", {30, 10, 0}, {30.25, 10.25, 0}, {d.line}},
        {"a click on empty drawing", {70, 50, 0}, {70, 50, 0}, {}},
        {"a click on the texts and the line across them", {22, 80, 0}, {22, 80, 0}, {d.text1, d.text2, d.across}},
        {"a click on the texts alone", {29, 80, 0}, {29, 80, 0}, {d.text1, d.text2}},
        {"a click where the line crosses the circle takes the first", {120, 40, 0}, {120, 40, 0}, {d.circle}},
        {"a drag of two pixels there takes both", {120, 40, 0}, {120.5, 40, 0}, {d.circle, d.crossing}},
        {"a window over the line and the circle", {5, 5, 0}, {145, 45, 0}, {d.line, d.circle, d.crossing}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A pick adds to the existing selection, so without this the entities of the earlier cases
        // would still be in the list.
        m_view.ClearSelectEntities();
        InputScript script(m_view.m_hWnd);
        bool armedAfter = false;
        script.Drag(Pixel(c.press), Pixel(c.release));
        // Looks at the flag between the drag and the end step that RunPick queues, which shows
        // that a finished drag leaves the pick waiting for more input.
        script.Then([&] { armedAfter = m_view.m_bSelectPick != FALSE; });
        RunPick(script);
        EXPECT_TRUE(armedAfter);
        EXPECT_FALSE(m_view.m_bSelectPick);
        EXPECT_EQ(Selected(), Handles(c.selected));
        ExpectHighlightedExactly(c.selected);
    }
}

TEST_F(EntitySelection, AShiftClickDeselectsAndLaterPicksAddToTheSelection)
{
    InputScript first(m_view.m_hWnd);
    first.Click(Pix(30, 10));
    // The lowest point of the circle, 30 - 10 = 20, well away from the line that touches its top.
    first.Click(Pix(120, 20));
    RunPick(first);
    ASSERT_EQ(Selected(), Handles({m_drawing.line, m_drawing.circle}));

    // A second pick after the first ended goes on from its selection.
    InputScript second(m_view.m_hWnd);
    // The line is already selected, so the shift click takes it out. What the second pick finds is
    // then listed after the circle.
    second.Click(Pix(30, 10), MK_SHIFT);
    // Dragged from right to left, from x 25 to x 19. The texts start at x 20 and run past x 25, so
    // the window merely crosses them, and they are still expected in the selection.
    second.Drag(Pix(25, 76), Pix(19, 90));
    RunPick(second);
    EXPECT_EQ(Selected(), Handles({m_drawing.circle, m_drawing.text1, m_drawing.text2, m_drawing.across}));
    ExpectHighlightedExactly({m_drawing.circle, m_drawing.text1, m_drawing.text2, m_drawing.across});

    m_view.ClearSelectEntities();
    EXPECT_EQ(m_view.GetSelectEntCount(), 0);
    ExpectHighlightedExactly({});
}

TEST_F(EntitySelection, HandlesReadBackByIndexAndNothingOutsideTheList)
{
    // Added in the reverse of their order in the drawing, so a list read back in drawing order
    // would fail.
    m_view.AppendSelectedEnt(m_drawing.Handle(m_drawing.circle).c_str());
    m_view.AppendSelectedEnt(m_drawing.Handle(m_drawing.line).c_str());
    ASSERT_EQ(m_view.GetSelectEntCount(), 2);
    EXPECT_EQ(Str(m_view.GetHandleByIndex(0)), m_drawing.Handle(m_drawing.circle));
    EXPECT_EQ(Str(m_view.GetHandleByIndex(1)), m_drawing.Handle(m_drawing.line));
    // With two entries the valid indexes are 0 and 1. An index of 2 or -1 gives an empty string.
    EXPECT_EQ(Str(m_view.GetHandleByIndex(2)), "");
    EXPECT_EQ(Str(m_view.GetHandleByIndex(-1)), "");
}

TEST_F(EntitySelection, AppendingByHandleTakesOnlyEntitiesOfTheShownLayout)
{
    // A layer record also has a handle in this database, but it is not an entity, so the lookup
    // succeeds in finding an object that must still be refused.
    OdDbObjectId layer0 = m_drawing.db->table(m_drawing.db->getLayerTableId())->getAt(L"0");
    ASSERT_FALSE(layer0.isNull());
    struct Case
    {
        const char* name;
        std::string handle;
        short result;
        // The running total after the case. The selection is not cleared in between, so the cases
        // depend on their order: the line makes 1, the line again leaves 1, the circle makes 2,
        // and the refusals keep 2.
        int count;
    } cases[] = {
        {"an entity of model space", m_drawing.Handle(m_drawing.line), 0, 1},
        {"the same entity again", m_drawing.Handle(m_drawing.line), 0, 1},
        {"lower-case digits", [&] {
             std::string h = m_drawing.Handle(m_drawing.circle);
             // The cast to unsigned char is needed because std::tolower is undefined for negative
             // values other than EOF.
             for (char& ch : h)
                 ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
             return h;
         }(),
         0, 2},
        {"an entity of paper space", m_drawing.Handle(m_drawing.paperLine), -1, 2},
        {"a layer", m_drawing.Handle(layer0), -1, 2},
        {"no such handle", "FFFFFF", -1, 2},
        {"not a number", "XYZ", -1, 2},
        {"empty", "", -1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_view.AppendSelectedEnt(c.handle.c_str()), c.result);
        EXPECT_EQ(m_view.GetSelectEntCount(), c.count);
    }
    // The refused handles must leave no highlighting behind either.
    ExpectHighlightedExactly({m_drawing.line, m_drawing.circle});
}

TEST_F(EntitySelection, EscapeClearSelectAndTheRightButtonEndThePick)
{
    struct Case
    {
        const char* name;
        // Adds steps to the script instead of ending the pick at once, so the end takes place
        // inside the pick's loop like the input around it.
        std::function<void(InputScript&)> end;
        // Escape and clearing drop what was picked so far; the right button and SelectEntityEnd
        // keep it.
        bool selectionKept;
    } cases[] = {
        {"Escape", [](InputScript& s) { s.Key(VK_ESCAPE); }, false},
        {"ClearSelectEnitities",
         [this](InputScript& s) {
             s.Then([this] { m_view.ClearSelectEntities(); });
             s.Wake();
         },
         false},
        {"the right button", [this](InputScript& s) { s.Mouse(WM_RBUTTONDOWN, MK_RBUTTON, Pix(70, 50)); }, true},
        {"SelectEntityEnd",
         [this](InputScript& s) {
             s.Then([this] { m_view.SelectEntityEnd(); });
             s.Wake();
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_view.ClearSelectEntities();
        InputScript script(m_view.m_hWnd);
        // Starts as true, so the check also fails if the step that records the flag does not run.
        bool armedAfterEnd = true;
        script.Click(Pix(30, 10));
        c.end(script);
        // Clicks after the end belong to no pick.
        script.Click(Pix(120, 20));
        script.Then([&] { armedAfterEnd = m_view.m_bSelectPick != FALSE; });
        script.EndAll(m_view);
        // Not started through RunPick, since that queues a SelectEntityEnd of its own and would
        // hide an end that did not work.
        m_view.SelectEntityBegin();
        Pump();
        EXPECT_FALSE(armedAfterEnd);
        std::vector<OdDbObjectId> expected;
        // Just the line from the first click. The circle clicked afterwards must be missing in
        // both kinds of case.
        if (c.selectionKept)
            expected.push_back(m_drawing.line);
        EXPECT_EQ(Selected(), Handles(expected));
        ExpectHighlightedExactly(expected);
    }
}

TEST_F(EntitySelection, ARunningPickReturnsASecondBeginAtOnce)
{
    InputScript script(m_view.m_hWnd);
    // The flags detect a nested loop: if the inner SelectEntityBegin handled messages itself, the
    // following step would run while innerRunning is still true and set overlapped.
    bool innerRunning = false, overlapped = false, innerReturned = false;
    script.Click(Pix(30, 10));
    script.Then([&] {
        innerRunning = true;
        m_view.SelectEntityBegin();
        innerRunning = false;
        innerReturned = true;
    });
    script.Then([&] { overlapped = innerRunning; });
    script.Click(Pix(120, 20));
    RunPick(script);
    EXPECT_TRUE(innerReturned);
    EXPECT_FALSE(overlapped);
    // The circle was clicked after the inner call returned, so its presence shows that the outer
    // pick went on undisturbed.
    EXPECT_EQ(Selected(), Handles({m_drawing.line, m_drawing.circle}));
}

TEST_F(EntitySelection, TheQuitMessageEndsTheWaitButNotThePick)
{
    // Empties the queue first, so the quit message is what the pick meets.
    Pump();
    ::PostQuitMessage(4);
    m_view.SelectEntityBegin();
    EXPECT_TRUE(m_view.m_bSelectPick);
    MSG msg;
    // The pick's loop took the quit and must post it again for the outer loop, with its exit code
    // 4. Removing it here also keeps it from ending the loops of later tests.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    // The pick is still armed with no loop running, so it is ended directly.
    m_view.EndSelectPick();
}

// Close requests that reach the container's top window, with their parameters.
std::vector<std::pair<WPARAM, LPARAM>> g_closeRequests;
// The container's own window procedure while the test has replaced it; RecordCloseRequest passes
// the other messages on to it.
WNDPROC g_containerProc = nullptr;

// Returning 0 for WM_CLOSE without passing it on keeps the default handling from destroying the
// container, which the fixture still needs.
LRESULT CALLBACK RecordCloseRequest(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE)
    {
        g_closeRequests.emplace_back(wParam, lParam);
        return 0;
    }
    return ::CallWindowProcA(g_containerProc, hWnd, msg, wParam, lParam);
}

TEST_F(EntitySelection, ACloseRequestEndsThePickAndGoesOnToItsWindowWithoutQuitting)
{
    g_closeRequests.clear();
    // SetWindowLongPtrA returns the procedure it replaces; it is kept for forwarding and put back
    // before the checks that could leave the test early.
    g_containerProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCloseRequest)));
    InputScript script(m_view.m_hWnd);
    script.Click(Pix(30, 10));
    ::PostMessageA(m_hParent, WM_CLOSE, 7, 8);
    // Posted behind the close request, so the pick must have ended before this click and the
    // circle stays unselected.
    script.Click(Pix(120, 20));
    script.EndAll(m_view);
    m_view.SelectEntityBegin();
    EXPECT_FALSE(m_view.m_bSelectPick);
    EXPECT_TRUE(g_closeRequests.empty()) << "the close waits for the outer loop";
    Pump();
    MSG msg;
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the thread goes on";
    ::SetWindowLongPtrA(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_containerProc));
    ASSERT_EQ(g_closeRequests.size(), 1u);
    // The parameters 7 and 8 are arbitrary; they show that the request is passed on unchanged and
    // not made anew.
    EXPECT_EQ(g_closeRequests[0].first, 7u);
    EXPECT_EQ(g_closeRequests[0].second, 8);
    EXPECT_EQ(Selected(), Handles({m_drawing.line}));
}

namespace {

// A message-only window that counts what reaches it and, on WM_APP, ends the pick of the view it was told.
struct Recorder
{
    HWND hWnd = nullptr;
    int posted = 0;
    // Set before the thread starts, because Proc uses it on WM_APP.
    CDwgCtrl* pView = nullptr;

    Recorder()
    {
        hWnd = ::CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The object's address is stored before the procedure is replaced, so Proc can find its
        // Recorder from the first message on.
        s_previous = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder::Proc)));
    }
    ~Recorder() { ::DestroyWindow(hWnd); }
    // Static because Windows calls it without an object; the window's user data leads back to one.
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Recorder*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == WM_APP)
        {
            self->pView->EndSelectPick();
            return 0;
        }
        if (self && msg == WM_APP + 1)
        {
            ++self->posted;
            return 0;
        }
        return ::CallWindowProcA(s_previous, h, msg, wParam, lParam);
    }
    static WNDPROC s_previous;
};
WNDPROC Recorder::s_previous = nullptr;

// SendMessageA returns after the window has handled WM_APP, so the pick is already ended when the
// second message is posted.
DWORD WINAPI EndPickThenPost(void* pParam)
{
    HWND hWnd = static_cast<HWND>(pParam);
    // Sent: handled inside the pick's wait for a message, which then takes the posted one.
    ::SendMessageA(hWnd, WM_APP, 0, 0);
    ::PostMessageA(hWnd, WM_APP + 1, 0, 0);
    return 0;
}

} // namespace

TEST_F(EntitySelection, TheMessageTakenWhenThePickEndsIsProcessed)
{
    Pump();
    Recorder recorder;
    recorder.pView = &m_view;
    HANDLE hThread = nullptr;
    InputScript script(m_view.m_hWnd);
    // The thread starts from a step inside the pick, which makes its sent message arrive while the
    // pick's loop is running.
    script.Then([&] { hThread = ::CreateThread(nullptr, 0, &EndPickThenPost, recorder.hWnd, 0, nullptr); });
    m_view.SelectEntityBegin();
    EXPECT_FALSE(m_view.m_bSelectPick);
    EXPECT_EQ(recorder.posted, 1) << "taken by the pick's loop and dispatched, not dropped";
    ASSERT_NE(hThread, nullptr);
    ::WaitForSingleObject(hThread, 5000);
    ::CloseHandle(hThread);
    Pump();
    // Still 1 after another round of messages, so the pick did not dispatch the message and also
    // leave a copy in the queue.
    EXPECT_EQ(recorder.posted, 1);
}

TEST_F(EntitySelection, AViewDestroyedDuringThePickEndsIt)
{
    // Its window goes: the pick ends with the message that destroyed it.
    InputScript script(m_view.m_hWnd);
    script.Click(Pix(30, 10));
    // Destroys just the window; the CDwgCtrl object lives on, so its flag can still be read
    // afterwards.
    script.Then([this] { m_view.DestroyWindow(); });
    script.EndAll(m_view);
    bool bAfter = false;
    script.Then([&] { bAfter = true; });
    m_view.SelectEntityBegin();
    EXPECT_FALSE(m_view.m_bSelectPick);
    EXPECT_FALSE(bAfter) << "the loop ended with the destruction";
    Pump();

    // The whole view goes, window and object, while each of its picks waits.
    for (bool bBlockAtt : {false, true})
    {
        // On the heap, so that a step can delete it during its own pick. The test does not use
        // pView once the pick has returned.
        auto* pView = new CDwgCtrl;
        ASSERT_TRUE(pView->CreateView(&m_parent, CRect(0, 0, 200, 200), 2));
        ASSERT_EQ(pView->OpenDatabase(m_drawing.db), 1);
        InputScript doomed(pView->m_hWnd);
        doomed.Then([pView] { delete pView; });
        bool bLater = false;
        // Queued behind the deletion. It must not run before the pick returns, but Pump must still
        // find it: the input left over belongs to the outer loop.
        doomed.Then([&] { bLater = true; });
        if (bBlockAtt)
            EXPECT_EQ(pView->ExtractBlockAttByWindow(), 1);
        else
            pView->SelectEntityBegin();
        EXPECT_FALSE(bLater) << bBlockAtt;
        Pump();
        EXPECT_TRUE(bLater) << bBlockAtt;
    }
}

TEST_F(EntitySelection, ZoomByEntityFramesTheSelectionAndWidensThinOnes)
{
    // A wide, low view: the window's height decides the scale.
    ::MoveWindow(m_view.m_hWnd, 0, 0, 640, 100, TRUE);
    struct Case
    {
        const char* name;
        OdDbEntityPtr entity;
        double pixelsPerUnitBefore;
        OdGePoint3d centre;
        // The window is 100 pixels high. A height of 20 gives 5 pixels per unit and a width of 640
        // / 5 = 128 units, enough for the line of 80; a height of 1 gives 100 pixels per unit for
        // the point.
        double height;  // of the window zoomed to, in drawing units
    } cases[] = {
        {"a horizontal line of length 80", [] {
             auto l = odMake<OdDbLine>();
             l->start = OdGePoint3d(0, 0, 0);
             l->end = OdGePoint3d(80, 0, 0);
             return OdDbEntityPtr(l);
         }(),
         4, {40, 0, 0}, 20},
        {"a point", [] {
             auto p = odMake<OdDbPoint>();
             p->position = OdGePoint3d(5, 5, 0);
             return OdDbEntityPtr(p);
         }(),
         20, {5, 5, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
        OdDbObjectId id = snapdrawing::ModelSpace(db)->appendOdDbEntity(c.entity);
        ASSERT_EQ(m_view.OpenDatabase(db), 1);
        // The starting scales, 4 and 20 pixels per unit, differ from the expected 5 and 100, so a
        // zoom that did nothing would fail.
        pickfixture::CentreView(m_view, c.centre, c.pixelsPerUnitBefore);
        ASSERT_EQ(m_view.AppendSelectedEnt(id.getHandle().asciiNarrow().c_str()), 0);
        m_view.ZoomByEntity();
        POINT centre = Pixel(c.centre);
        EXPECT_NEAR(centre.x, 320, 1);
        EXPECT_NEAR(centre.y, 50, 1);
        // For the line this is (40, 10): 10 units at 5 pixels are 50 pixels above the middle at
        // 50, which is the top edge, 0.
        POINT top = Pixel(OdGePoint3d(c.centre.x, c.centre.y + c.height / 2, 0));
        EXPECT_NEAR(top.y, 0, 1);
    }
    // Nothing selected: the view stays.
    m_view.ClearSelectEntities();
    POINT before = Pix(0, 0);
    m_view.ZoomByEntity();
    POINT after = Pix(0, 0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

TEST_F(EntitySelection, ASelectionDoesNotOutliveItsDrawing)
{
    ASSERT_EQ(m_view.AppendSelectedEnt(m_drawing.Handle(m_drawing.line).c_str()), 0);
    // Built by the same steps as the first drawing, so a handle kept from there could name an
    // entity here as well. The selection has to be dropped, not looked up again.
    SelectionDrawing other;
    ASSERT_EQ(m_view.OpenDatabase(other.db), 1);
    EXPECT_EQ(m_view.GetSelectEntCount(), 0);
    EXPECT_EQ(Str(m_view.GetHandleByIndex(0)), "");
}

TEST_F(EntitySelection, WithoutADrawingThePickDoesNotStart)
{
    CDwgCtrl empty;
    // No script is queued to end this pick, so the call has to return by itself.
    empty.SelectEntityBegin();
    EXPECT_FALSE(empty.m_bSelectPick);
    EXPECT_EQ(empty.AppendSelectedEnt("1"), -1);
    EXPECT_EQ(empty.GetSelectEntCount(), 0);
}

// Runs against the whole control and calls it by dispatch ids, where EntitySelection calls the
// view's methods directly.
class EntitySelectionAutomation : public pickfixture::PickControl
{
};

TEST_F(EntitySelectionAutomation, ThePickAndItsQueriesAnswerThroughDispatch)
{
    SelectionDrawing drawing;
    ASSERT_EQ(View().OpenDatabase(drawing.db), 1);
    pickfixture::CentreView(View(), OdGePoint3d(80, 60, 0), 4);

    // Two pairs of methods drive the same pick: 59 is ended by 62, and 63 by 64. The first round
    // picks the line and the second the circle; as the second adds to the first, two are selected
    // afterwards.
    for (DISPID begin : {59, 63})
    {
        SCOPED_TRACE(begin);
        InputScript script(View().m_hWnd);
        script.Click(Pix(begin == 59 ? 30 : 120, begin == 59 ? 10 : 20));
        script.Then([this, begin] { Method(begin == 59 ? 62 : 64); });
        script.EndAll(View());
        ASSERT_EQ(Method(begin), S_OK);
        Pump();
        EXPECT_FALSE(View().m_bSelectPick);
    }
    EXPECT_EQ(GetLong(25), 2);  // SelectEntCount
    EXPECT_EQ(GetString(61, {pickfixture::I2(1)}, DISPATCH_METHOD), drawing.Handle(drawing.circle));
    EXPECT_EQ(GetString(61, {pickfixture::I2(2)}, DISPATCH_METHOD), "");

    VARIANT handle, result;
    handle.vt = VT_BSTR;
    // The BSTR belongs to the test, which frees it with VariantClear after the call.
    handle.bstrVal = CString(drawing.Handle(drawing.across).c_str()).AllocSysString();
    ASSERT_EQ(Method(66, {handle}, &result), S_OK);
    ::VariantClear(&handle);
    EXPECT_EQ(result.iVal, 0);
    EXPECT_EQ(GetLong(25), 3);

    // Esc through the control's key handling clears the selection.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(GetLong(25), 0);
    EXPECT_FALSE(drawing.Highlighted(drawing.line));

    ASSERT_EQ(Method(66, {[&] {
                          VARIANT v;
                          v.vt = VT_BSTR;
                          v.bstrVal = ::SysAllocString(L"not a handle");
                          return v;
                      }()},
                     &result),
              S_OK);
    // A refused handle is reported in the returned value; the dispatch call itself still succeeds
    // with S_OK.
    EXPECT_EQ(result.iVal, -1);
    ASSERT_EQ(Method(60), S_OK);  // ClearSelectEnitities
    ASSERT_EQ(Method(65), S_OK);  // ZoombyEnt with nothing selected
}

} // namespace
