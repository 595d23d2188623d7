// Small drawings made in memory for the snapping, measure and area tests, and a view window to show them in.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>

#include "control/QuillonApp.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbCurves.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/DbPolylines.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"
#include "kit/gs/GsView.h"
#include "view/DwgCtrl.h"

namespace snapdrawing {

inline OdDbBlockTableRecordPtr ModelSpace(const OdDbDatabasePtr& db)
{
    return db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
}

inline OdDbBlockTableRecordPtr AddBlock(const OdDbDatabasePtr& db, const wchar_t* name)
{
    OdDbSymbolTablePtr blocks = db->table(db->getBlockTableId());
    auto block = odMake<OdDbBlockTableRecord>();
    block->name = name;
    db->addObject(block);
    block->setOwnerId(blocks->objectId());
    blocks->add(block->objectId(), block->name);
    return block;
}

inline void AddLine(const OdDbBlockTableRecordPtr& block, OdGePoint3d a, OdGePoint3d b)
{
    auto line = odMake<OdDbLine>();
    line->start = a;
    line->end = b;
    block->appendOdDbEntity(line);
}

inline void AddInsert(const OdDbBlockTableRecordPtr& owner, const OdDbBlockTableRecordPtr& block, OdGePoint3d at)
{
    auto ref = odMake<OdDbBlockReference>();
    ref->blockRecord = block->objectId();
    ref->position = at;
    owner->appendOdDbEntity(ref);
}

// One big red TrueType text at the origin, in a drawing of the host services, which carry the view's fill flag.
inline OdDbDatabasePtr TrueTypeTextDrawing()
{
    OdDbDatabasePtr db = theApp.m_openDwg.m_services.createDatabase();
    auto style = odMake<OdDbTextStyleTableRecord>();
    style->name = L"TT";
    style->fileName = L"arial.ttf";
    style->typeface = L"Arial";
    OdDbObjectId styleId = db->addObject(style);
    db->table(db->getTextStyleTableId())->add(styleId, style->name);
    auto text = odMake<OdDbText>();
    text->text = L"MWMW";
    text->height = 10;
    text->position = OdGePoint3d(0, 0, 0);
    text->setColorIndex(1);
    text->textStyle = styleId;
    ModelSpace(db)->appendOdDbEntity(text);
    return db;
}

// Eleven references to a block of a hundred references to a block of a hundred texts: 110,000 texts, more work
// than one display list is allowed.
inline OdDbDatabasePtr BeyondTheDisplayLimits()
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults(OdDb::kMetric);
    OdDbBlockTableRecordPtr texts = AddBlock(db, L"TEXTS");
    for (int i = 0; i < 100; ++i)
    {
        auto text = odMake<OdDbText>();
        text->text = L"t";
        text->height = 1;
        text->position = OdGePoint3d(i * 2.0, 0, 0);
        texts->appendOdDbEntity(text);
    }
    OdDbBlockTableRecordPtr rows = AddBlock(db, L"ROWS");
    for (int i = 0; i < 100; ++i)
        AddInsert(rows, texts, OdGePoint3d(0, i * 2.0, 0));
    for (int i = 0; i < 11; ++i)
        AddInsert(ModelSpace(db), rows, OdGePoint3d(i * 300.0, 0, 0));
    return db;
}

// Drawing units per pixel along x at the view's current scale.
inline double UnitsPerPixel(const CDwgCtrl& view)
{
    CKVGePoint a, b;
    view.TransPtPixToPaper(0, 0, a);
    view.TransPtPixToPaper(100, 0, b);
    return a.DistanceTo(b) / 100;
}

// Where the entities of Shapes() are, in drawing units.
struct Shapes
{
    static constexpr double kLineLength = 100;
    static OdGePoint3d LineStart() { return OdGePoint3d(0, 0, 0); }
    static OdGePoint3d LineEnd() { return OdGePoint3d(kLineLength, 0, 0); }
    static OdGePoint3d CircleCenter() { return OdGePoint3d(50, 60, 0); }
    static constexpr double kCircleRadius = 15;
    static OdGePoint3d ArcCenter() { return OdGePoint3d(150, 50, 0); }
    static constexpr double kArcRadius = 20;
    // A quarter from 0 to 90 degrees.
    static OdGePoint3d ArcStart() { return OdGePoint3d(170, 50, 0); }
    static OdGePoint3d ArcEnd() { return OdGePoint3d(150, 70, 0); }
    // A lightweight polyline: a straight piece, then a half circle bulging to the right.
    static OdGePoint3d PolyStart() { return OdGePoint3d(0, 120, 0); }
    static OdGePoint3d PolyCorner() { return OdGePoint3d(80, 120, 0); }
    static OdGePoint3d PolyEnd() { return OdGePoint3d(80, 150, 0); }
    static OdGePoint3d PolyBulge() { return OdGePoint3d(95, 135, 0); }
    // A line of a block inside a block, placed in model space.
    static OdGePoint3d NestedStart() { return OdGePoint3d(200, 100, 0); }
    static OdGePoint3d NestedEnd() { return OdGePoint3d(210, 100, 0); }
    // A circle so small that a pick at its centre touches its outline.
    static OdGePoint3d SmallCenter() { return OdGePoint3d(30, 90, 0); }
    static constexpr double kSmallRadius = 1;
    // A line so short that its midpoint lies within the snap distance of its ends.
    static OdGePoint3d ShortStart() { return OdGePoint3d(120, -10, 0); }
    static OdGePoint3d ShortEnd() { return OdGePoint3d(121.3, -10, 0); }

    static OdDbDatabasePtr Make(int nInsUnits)
    {
        OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
        db->header().insUnits = nInsUnits;
        OdDbBlockTableRecordPtr ms = ModelSpace(db);
        AddLine(ms, LineStart(), LineEnd());
        auto circle = odMake<OdDbCircle>();
        circle->center = CircleCenter();
        circle->radius = kCircleRadius;
        ms->appendOdDbEntity(circle);
        auto small = odMake<OdDbCircle>();
        small->center = SmallCenter();
        small->radius = kSmallRadius;
        ms->appendOdDbEntity(small);
        auto arc = odMake<OdDbArc>();
        arc->center = ArcCenter();
        arc->radius = kArcRadius;
        arc->startAngle = 0;
        arc->endAngle = M_PI / 2;
        ms->appendOdDbEntity(arc);
        auto poly = odMake<OdDbPolyline>();
        OdDbPolyline::Vertex v;
        v.point = OdGePoint2d(PolyStart().x, PolyStart().y);
        poly->vertices.push_back(v);
        v.point = OdGePoint2d(PolyCorner().x, PolyCorner().y);
        v.bulge = 1;
        poly->vertices.push_back(v);
        v.point = OdGePoint2d(PolyEnd().x, PolyEnd().y);
        v.bulge = 0;
        poly->vertices.push_back(v);
        ms->appendOdDbEntity(poly);
        OdDbBlockTableRecordPtr inner = AddBlock(db, L"INNER");
        AddLine(inner, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        OdDbBlockTableRecordPtr outer = AddBlock(db, L"OUTER");
        AddInsert(outer, inner, OdGePoint3d(0, 0, 0));
        AddInsert(ms, outer, NestedStart());
        AddLine(ms, ShortStart(), ShortEnd());
        return db;
    }
};

// A square of side 10 with corners on whole pixels of SetFourPixelsPerUnit's view.
struct Square
{
    static OdGePoint3d Corner(int i)
    {
        static const OdGePoint3d corners[4] = {OdGePoint3d(70, 50, 0), OdGePoint3d(80, 50, 0),
                                               OdGePoint3d(80, 60, 0), OdGePoint3d(70, 60, 0)};
        return corners[i % 4];
    }
    static OdDbDatabasePtr Make(int nInsUnits)
    {
        OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
        db->header().insUnits = nInsUnits;
        OdDbBlockTableRecordPtr ms = ModelSpace(db);
        for (int i = 0; i < 4; ++i)
            AddLine(ms, Corner(i), Corner(i + 1));
        return db;
    }
};

// A view window of 640 by 480 client pixels in a plain parent window.
class ViewWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        g_bToolActive = 0;
        g_nToolKind = 6;
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 500, nullptr,
                                  nullptr, nullptr, nullptr);
        m_parent.Attach(m_hParent);
        ASSERT_TRUE(m_view.CreateView(&m_parent, CRect(0, 0, 640, 480), 0));
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        m_parent.Detach();
        DestroyWindow(m_hParent);
        g_bToolActive = 0;
        g_nToolKind = 6;
    }

    void Send(UINT msg, UINT flags, POINT p) { ::SendMessageA(m_view.m_hWnd, msg, flags, MAKELPARAM(p.x, p.y)); }
    // A click as a person makes it: the mouse comes to the point, then the button goes down and up.
    void Click(POINT p)
    {
        Send(WM_MOUSEMOVE, 0, p);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, p);
        Send(WM_LBUTTONUP, 0, p);
    }
    void RightClick(POINT p)
    {
        Send(WM_RBUTTONDOWN, MK_RBUTTON, p);
        Send(WM_RBUTTONUP, 0, p);
    }

    POINT Pixel(const OdGePoint3d& pt)
    {
        POINT p = {-1, -1};
        m_view.TransXyzPaperToPix(pt.x, pt.y, pt.z, p);
        return p;
    }
    static POINT Offset(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }
    // Drawing units per pixel along x.
    double UnitsPerPixel() { return snapdrawing::UnitsPerPixel(m_view); }
    // Four pixels per drawing unit, the drawing point (80, 60) at the centre pixel (320, 240).
    void SetFourPixelsPerUnit()
    {
        OdGsView* pView = m_view.GetActiveView();
        ASSERT_NE(pView, nullptr);
        pView->setView(OdGePoint3d(80, 60, 1), OdGePoint3d(80, 60, 0), OdGeVector3d(0, 1, 0), 160, 120);
        m_view.AfterViewChange();
        m_view.RedrawNow();
    }

    HWND m_hParent = nullptr;
    CWnd m_parent;
    CDwgCtrl m_view;
};

} // namespace snapdrawing
