// Points, vectors and the polygon area of the area tool.
#include <gtest/gtest.h>

#include "view/CaculateArea.h"
#include "view/KVGePoint.h"
#include "view/KVVector.h"

#include <clocale>
#include <cmath>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

// The checks are non-fatal, so one call can report all three coordinates, and what names the table
// row that failed.
void ExpectPoint(const CKVGePoint& pt, double x, double y, double z, const std::string& what)
{
    EXPECT_DOUBLE_EQ(pt.m_dPtx, x) << what;
    EXPECT_DOUBLE_EQ(pt.m_dPty, y) << what;
    EXPECT_DOUBLE_EQ(pt.m_dPtz, z) << what;
}

// Copies the CString result into a std::string, so that callers can compare it by value and ask
// for its size.
std::string Text(const CKVGePoint& pt)
{
    CString s;
    pt.ToString(s);
    return s.GetString();
}

} // namespace

// ---- text form ----

TEST(KVGePointText, ParsesTwoCommaFieldsAndLeavesShortTextAlone)
{
    // Rows with parsed false hold fewer than two commas. Their x, y and z are placeholders,
    // because the loop then expects the point's starting values instead. A field without a
    // readable number still counts as parsed and gives 0.
    struct Case {
        const char* text;
        bool parsed;
        double x, y, z;
    } cases[] = {
        {"3,4,5", true, 3, 4, 5},
        {" 3, 4,\t5", true, 3, 4, 5},
        {"1,2,3,4", true, 1, 2, 3},          // the z field runs to the end
        {"a,b,c", true, 0, 0, 0},
        {",,", true, 0, 0, 0},
        {"1.5e2,-0.25,+7", true, 150, -0.25, 7},
        {"1.5abc,2x,3 ", true, 1.5, 2, 3},    // reading stops at the first foreign character
        {"+-1,--2,3", true, 0, 0, 3},
        {".5,-.5,5.", true, 0.5, -0.5, 5},
        {"1e999,2,3", true, 0, 2, 3},         // out of range reads as no number
        {"1.5,2", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"12345", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at 9, 8, 7 instead of zeros separates the two outcomes: ",," must write 0 into
        // all three fields, while "1.5,2" must write none of them.
        CKVGePoint pt(9, 8, 7);
        pt.FromString(c.text);
        if (c.parsed)
            ExpectPoint(pt, c.x, c.y, c.z, c.text);
        else
            ExpectPoint(pt, 9, 8, 7, std::string("unchanged: ") + c.text);
    }
    CKVGePoint pt(9, 8, 7);
    // A null pointer has to behave like text with too few commas: no crash and no change to the
    // point.
    pt.FromString(nullptr);
    ExpectPoint(pt, 9, 8, 7, "null text");
}

TEST(KVGePointText, WritesSixDecimalsAndReadsBack)
{
    // The text is rounded, not cut: -0.00000075 becomes -0.000001. A value too small for six
    // decimals keeps its sign, so -1e-7 is written as -0.000000.
    struct Case {
        CKVGePoint pt;
        const char* text;
    } cases[] = {
        {CKVGePoint(1.5, -2, 0), "1.500000,-2.000000,0.000000"},
        {CKVGePoint(), "0.000000,0.000000,0.000000"},
        {CKVGePoint(1.0 / 3, 2.0 / 3, -1e-7), "0.333333,0.666667,-0.000000"},
        {CKVGePoint(123456789.125, -0.00000075, 1e15), "123456789.125000,-0.000001,1000000000000000.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.pt), c.text);
        CKVGePoint back;
        back.FromString(c.text);
        // Half of the sixth decimal is the most that rounding can lose: 1/3 is written as
        // 0.333333, which is about 3.3e-7 off.
        EXPECT_NEAR(back.m_dPtx, c.pt.m_dPtx, 5e-7) << c.text;
        EXPECT_NEAR(back.m_dPty, c.pt.m_dPty, 5e-7) << c.text;
        EXPECT_NEAR(back.m_dPtz, c.pt.m_dPtz, 5e-7) << c.text;
        // Text that was rounded once must come out the same again, so repeated writing and reading
        // does not drift. For the -0.000000 row this also needs the reader to keep the sign of
        // zero.
        EXPECT_EQ(Text(back), c.text) << "stable through a second round";
    }
    // The largest coordinates do not overflow the text.
    const std::string huge = Text(CKVGePoint(-1.7e308, 1.7e308, 0));
    // 1.7e308 has 309 digits before the full stop, then the stop and six decimals, 316 characters
    // for each of x and y. One minus sign, the 8 characters of "0.000000" and two commas bring the
    // total to 643.
    EXPECT_EQ(huge.size(), size_t(2 * (309 + 7) + 1 + 8 + 2));
    CKVGePoint back;
    back.FromString(huge.c_str());
    EXPECT_DOUBLE_EQ(back.m_dPtx, -1.7e308);
}

TEST(KVGePointText, FullStopWhateverTheLocale)
{
    // Copied into a string at once, because a later setlocale call may overwrite the buffer that
    // the returned pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Two spellings of the locale name are tried. A failed setlocale changes nothing, so skipping
    // here leaves no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "German_Germany.1252") && !std::setlocale(LC_NUMERIC, "de-DE"))
        GTEST_SKIP() << "no locale with a decimal comma";
    // localeconv describes the locale in force at the moment of the call, so the answer is taken
    // now and used only after the old locale is back.
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    CKVGePoint back;
    back.FromString("1.25,-2.5,3.75");
    const std::string text = Text(CKVGePoint(1.5, -2, 0.25));
    // The old locale returns before any check or skip can end the test; otherwise a decimal comma
    // would stay in force for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma) GTEST_SKIP() << "the locale keeps a full stop";
    EXPECT_EQ(text, "1.500000,-2.000000,0.250000");
    ExpectPoint(back, 1.25, -2.5, 3.75, "read under a decimal-comma locale");
}

// ---- point operations ----

TEST(KVGePoint, CornersOrderTheBoxAndKeepTheirOwnZ)
{
    // The smallest x comes from b and the smallest y from a, so the right corner equals neither
    // input and picking a whole point would fail.
    const CKVGePoint a(5, 1, 10), b(2, 7, 20);
    // The z values 3 and 4 differ from the 10 and 20 of the inputs, which makes a copied z
    // visible.
    CKVGePoint lo(0, 0, 3), hi(0, 0, 4);
    lo.SetMinCorner(a, b);
    hi.SetMaxCorner(a, b);
    ExpectPoint(lo, 2, 1, 3, "min corner");
    ExpectPoint(hi, 5, 7, 4, "max corner");
    hi.SetMaxCorner(b, a);
    ExpectPoint(hi, 5, 7, 4, "max corner, arguments swapped");
}

TEST(KVGePoint, DistanceCountsZAndVectorsDoNot)
{
    EXPECT_DOUBLE_EQ(CKVGePoint(0, 0, 0).DistanceTo(CKVGePoint(0, 0, 2)), 2.0);
    // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169 gives 13. Without z the result would
    // be 5.
    EXPECT_DOUBLE_EQ(CKVGePoint(1, 2, 3).DistanceTo(CKVGePoint(4, 6, 15)), 13.0);
    // Squaring a difference of 2e200 exceeds the range of a double, so a plain root of the sum of
    // squares would return infinity here.
    EXPECT_DOUBLE_EQ(CKVGePoint(1e200, 0, 0).DistanceTo(CKVGePoint(-1e200, 0, 0)), 2e200);

    // The vector runs from the argument to the object: 4 - 1 and 6 - 2. The z difference of 200
    // has no place in it.
    const CKVVector v = CKVGePoint(4, 6, 100).VectorFrom(CKVGePoint(1, 2, -100));
    EXPECT_DOUBLE_EQ(v.x, 3);
    EXPECT_DOUBLE_EQ(v.y, 4);

    CKVGePoint p(1, 1, 5);
    p += CKVVector(2, -3);
    ExpectPoint(p, 3, -2, 5, "+= keeps z");
    // Unlike +=, this call takes a three-dimensional vector, so z goes from 5 to 6.
    p.AddGeVector(OdGeVector3d(1, 1, 1));
    ExpectPoint(p, 4, -1, 6, "AddGeVector moves z");
}

TEST(KVGePoint, ConvertsToAndFromTheKitPoints)
{
    CKVGePoint p;
    p.SetGePoint3d(OdGePoint3d(1.5, -2.5, 3.5));
    ExpectPoint(p, 1.5, -2.5, 3.5, "from kit point");
    const OdGePoint3d p3 = p.ToGePoint3d();
    EXPECT_EQ(p3, OdGePoint3d(1.5, -2.5, 3.5));
    const OdGePoint2d p2 = p.ToGePoint2d();
    EXPECT_EQ(p2, OdGePoint2d(1.5, -2.5));
}

// ---- vectors ----

TEST(KVVector, AngleCoversTheFullTurnFromZero)
{
    // Angles below the x axis continue past pi instead of turning negative: (1, -1) gives 7*pi/4,
    // not -pi/4. The zero vector has no direction and counts as 0.
    struct Case {
        double x, y, angle;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {1, 1, kPi / 4},
        {0, 1, kPi / 2},
        {-1, 1, 3 * kPi / 4},
        {-1, 0, kPi},
        {-1, -1, 5 * kPi / 4},
        {0, -1, 3 * kPi / 2},
        {1, -1, 7 * kPi / 4},
        {1e200, 1e200, kPi / 4},    // no overflow in the length
        {1e-200, -1e-200, 7 * kPi / 4}, // nor underflow
    };
    for (const Case& c : cases) {
        const CKVVector v(c.x, c.y);
        EXPECT_NEAR(v.Angle(), c.angle, 1e-12) << c.x << "," << c.y;
    }
}

TEST(KVVector, AnglesStayBelowAFullTurn)
{
    // Just below the x axis the angle is a hair under 2*pi, which rounds to 2*pi itself.
    const CKVVector belowAxis(1.0, -1e-20);
    EXPECT_GE(belowAxis.Angle(), 0.0);
    EXPECT_LT(belowAxis.Angle(), 2 * kPi);
    const CKVVector axis(1, 0);
    // A sweep is checked as well as a single angle, because it is a result of its own that can
    // round up to the full turn.
    EXPECT_LT(belowAxis.AngleTo(axis), 2 * kPi);
    EXPECT_LT(axis.AngleTo(CKVVector(1.0, 1e-20)), 2 * kPi);
    // Half-degree steps from 0 to 359.5 degrees go once round the circle and include both axes,
    // where the quadrant changes.
    for (int i = 0; i < 720; ++i) {
        const double a = i * kPi / 360;
        const CKVVector v(std::cos(a), std::sin(a));
        EXPECT_GE(v.Angle(), 0.0) << i;
        EXPECT_LT(v.Angle(), 2 * kPi) << i;
        EXPECT_GE(axis.AngleTo(v), 0.0) << i;
        EXPECT_LT(axis.AngleTo(v), 2 * kPi) << i;
    }
}

TEST(KVVector, AngleToIsTheCounterClockwiseSweep)
{
    // Order matters: from (1, 0) to (0, -1) the sweep is three quarters of a turn, and the other
    // way round it is one quarter. Equal vectors give 0, not a full turn.
    struct Case {
        CKVVector from, to;
        double sweep;
    } cases[] = {
        {CKVVector(1, 0), CKVVector(0, -1), 3 * kPi / 2},
        {CKVVector(0, -1), CKVVector(1, 0), kPi / 2},
        {CKVVector(3, 4), CKVVector(3, 4), 0},
        {CKVVector(1, 0), CKVVector(-2, 0), kPi},
        {CKVVector(0, 0), CKVVector(0, 5), kPi / 2},  // a null vector counts as angle 0
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.from.AngleTo(c.to), c.sweep, 1e-12) << c.from.x << "," << c.from.y;
}

TEST(KVVector, PixelOffsetsAndSubtraction)
{
    CKVVector v(7, -3);  // the int constructor
    EXPECT_EQ(v.x, 7.0);
    EXPECT_EQ(v.y, -3.0);
    // 2.5 and 1.0 are exact in binary, which is why the results 4.5 and -4 can be compared without
    // a tolerance.
    v -= CKVVector(2.5, 1.0);
    EXPECT_EQ(v.x, 4.5);
    EXPECT_EQ(v.y, -4.0);
    const CKVVector unset;
    EXPECT_EQ(unset.x, 0.0);
    EXPECT_EQ(unset.y, 0.0);
}

TEST(KVVector, NormalizeRotateAndScale)
{
    // The length is 5, so the parts become 3/5 and 4/5.
    CKVVector v(3, 4);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);

    // A zero vector cannot be divided by its length. It becomes the unit vector along x, which
    // agrees with the angle 0 it is given elsewhere and keeps the result at length 1.
    CKVVector null(0, 0);
    null.Normalize();
    EXPECT_EQ(null.x, 1.0);
    EXPECT_EQ(null.y, 0.0);

    CKVVector r(2, 0);
    // The cosine of the nearest double to pi/2 is not exactly zero, so x needs a small tolerance
    // while y comes out as 2.
    r.RotateBy(kPi / 2);
    EXPECT_NEAR(r.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(r.y, 2.0);
    r.RotateBy(-kPi);  // back through the axis keeps the length
    EXPECT_NEAR(r.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(r.y, -2.0);

    // Rotation keeps the length, so a zero vector stays zero and does not turn into the x axis as
    // it does in Normalize.
    CKVVector stays(0, 0);
    stays.RotateBy(1.0);
    EXPECT_EQ(stays.x, 0.0);
    EXPECT_EQ(stays.y, 0.0);

    CKVVector s(1.5, -2.0);
    // Scale returns the object itself, which allows chained calls. A negative factor reverses the
    // direction.
    EXPECT_EQ(&s.Scale(-2), &s);
    EXPECT_EQ(s.x, -3.0);
    EXPECT_EQ(s.y, 4.0);
}

TEST(KVVector, ProjectionIsTheComponentAlongTheOther)
{
    // The length of the second vector does not count, so (0, 10) acts like (0, 1). For (3, 4) onto
    // (2, 2) the dot product is 14 and the squared length 8, and 14/8 times (2, 2) gives (3.5,
    // 3.5).
    struct Case {
        CKVVector v, onto;
        double x, y;
    } cases[] = {
        {CKVVector(3, 4), CKVVector(1, 0), 3, 0},
        {CKVVector(3, 4), CKVVector(-1, 0), 3, 0},   // against the direction beyond a right angle
        {CKVVector(3, -4), CKVVector(0, 1), 0, -4},
        {CKVVector(3, 4), CKVVector(0, 10), 0, 4},
        {CKVVector(2, 2), CKVVector(-1, 1), 0, 0},   // perpendicular
        {CKVVector(3, 4), CKVVector(2, 2), 3.5, 3.5},
        {CKVVector(0, 0), CKVVector(1, 1), 0, 0},
        {CKVVector(3, 4), CKVVector(0, 0), 3, 0},    // a null direction is the x axis
    };
    for (const Case& c : cases) {
        CKVVector v = c.v;
        const CKVVector onto = c.onto;
        // ProjectOnto changes v in place, so the loop works on copies. The table row keeps the
        // original values for the messages and for the check that the direction was not altered.
        v.ProjectOnto(onto);
        EXPECT_NEAR(v.x, c.x, 1e-12) << c.v.x << "," << c.v.y << " onto " << c.onto.x << "," << c.onto.y;
        EXPECT_NEAR(v.y, c.y, 1e-12) << c.v.x << "," << c.v.y << " onto " << c.onto.x << "," << c.onto.y;
        EXPECT_EQ(onto.x, c.onto.x);
        EXPECT_EQ(onto.y, c.onto.y);
    }
}

// ---- polygon area ----

namespace {

struct AreaResult {
    BOOL ok;
    double area, perimeter;
};

AreaResult Compute(std::initializer_list<CKVGePoint> points)
{
    CaculateArea calc;
    for (const CKVGePoint& p : points) calc.m_arrPoints.Add(p);
    // The outputs start at -1, a value no area or perimeter can have, so a Calculate that leaves
    // them unwritten is noticed.
    AreaResult r{FALSE, -1, -1};
    r.ok = calc.Calculate(r.area, r.perimeter);
    return r;
}

} // namespace

TEST(CaculateArea, FewerThanThreeVerticesGiveNothing)
{
    const AreaResult cases[] = {
        Compute({}),
        Compute({CKVGePoint(1, 1)}),
        Compute({CKVGePoint(0, 0), CKVGePoint(3, 4)}),
    };
    // A refused calculation still writes its outputs: both go from -1 to 0.
    for (const AreaResult& r : cases) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.area, 0.0);
        EXPECT_EQ(r.perimeter, 0.0);
    }
}

TEST(CaculateArea, AreaAndPerimeterOfClosedPolygons)
{
    const double diag = std::sqrt(2.0);
    // The edge from the last vertex back to the first is counted, so the collinear points give 1 +
    // 1 + 2 = 4, with success and area 0. Both drawing directions give a positive area. In the
    // figure eight the two loops run in opposite directions and cancel. In the z row the edges are
    // 5, 4, 5 and 4 long, in total 18, while the area is that of the flat 3 by 4 rectangle.
    struct Case {
        const char* name;
        AreaResult r;
        double area, perimeter;
    } cases[] = {
        {"unit square, counter-clockwise",
         Compute({CKVGePoint(0, 0), CKVGePoint(1, 0), CKVGePoint(1, 1), CKVGePoint(0, 1)}), 1, 4},
        {"unit square, clockwise",
         Compute({CKVGePoint(0, 0), CKVGePoint(0, 1), CKVGePoint(1, 1), CKVGePoint(1, 0)}), 1, 4},
        {"collinear", Compute({CKVGePoint(0, 0), CKVGePoint(1, 0), CKVGePoint(2, 0)}), 0, 4},
        {"repeated vertex",
         Compute({CKVGePoint(0, 0), CKVGePoint(1, 0), CKVGePoint(1, 0), CKVGePoint(1, 1), CKVGePoint(0, 1)}), 1, 4},
        {"figure eight",
         Compute({CKVGePoint(0, 0), CKVGePoint(1, 1), CKVGePoint(1, 0), CKVGePoint(0, 1)}), 0, 2 + 2 * diag},
        {"right triangle below the axis",
         Compute({CKVGePoint(0, -1), CKVGePoint(4, -1), CKVGePoint(4, -4)}), 6, 12},
        {"z ignored by the area, counted by the perimeter",
         Compute({CKVGePoint(0, 0, 0), CKVGePoint(3, 0, 4), CKVGePoint(3, 4, 4), CKVGePoint(0, 4, 0)}), 12, 18},
        {"small square far from the origin",
         Compute({CKVGePoint(1e9, 1e9), CKVGePoint(1e9 + 0.125, 1e9), CKVGePoint(1e9 + 0.125, 1e9 + 0.125),
                  CKVGePoint(1e9, 1e9 + 0.125)}),
         0.015625, 0.5},
        {"slanted triangle far from the origin",
         Compute({CKVGePoint(4e15, 4e15), CKVGePoint(4e15 + 3, 4e15 + 1), CKVGePoint(4e15 + 1, 4e15 + 2)}), 2.5,
         std::sqrt(10.0) + std::sqrt(5.0) + std::sqrt(5.0)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.r.ok) << c.name;
        // Products of coordinates near 1e9 are near 1e18, where neighbouring doubles are 128
        // apart. Summing them directly would lose an area of 0.015625, so this tolerance holds
        // only if offsets between vertices are used.
        EXPECT_NEAR(c.r.area, c.area, 1e-9) << c.name;
        EXPECT_NEAR(c.r.perimeter, c.perimeter, 1e-6) << c.name;
    }
}

TEST(CaculateArea, ClearEmptiesTheVertexList)
{
    CaculateArea calc;
    calc.m_arrPoints.Add(CKVGePoint(0, 0));
    calc.m_arrPoints.Add(CKVGePoint(2, 0));
    calc.m_arrPoints.Add(CKVGePoint(0, 2));
    double area = 0, perimeter = 0;
    ASSERT_TRUE(calc.Calculate(area, perimeter));
    EXPECT_DOUBLE_EQ(area, 2.0);
    calc.Clear();
    EXPECT_EQ(calc.m_arrPoints.GetSize(), 0);
    // The outputs still hold the values of the triangle here, so the zeros below show that the
    // failing call overwrote them.
    EXPECT_FALSE(calc.Calculate(area, perimeter));
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(perimeter, 0.0);
}
