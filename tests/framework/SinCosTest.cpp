// The programs' sincos against the x87 fsincos instruction it replaces, over the angles drawings use and beyond, and
// their lone sin and cos against it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

extern "C" void sincos(double x, double* pSin, double* pCos);

namespace {

// The instruction, in extended precision; exact to well within a double's ulp while the reduction by its own
// 66-bit pi is (the error grows with |x| and counts near the zeros).
void X87SinCos(double x, long double& s, long double& c)
{
    long double v = x;
    __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(v));
}

double Ulp(double v)
{
    return std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
}

TEST(SinCos, AgreesWithTheX87InstructionWithinAnUlp)
{
    std::vector<double> angles;
    // Every degree and fractions of one over ten turns both ways, as arcs and rotations give them.
    for (int i = -36000; i <= 36000; ++i)
        angles.push_back(i * 0.1 * 3.14159265358979323846 / 180);
    for (int i = -4000; i <= 4000; ++i)
        angles.push_back(i * 0.0123456789);
    // Around the limits of each road: tiny, pi/4, the multiples of pi/2 and large angles.
    for (double base : {1e-300, 1e-9, 3.7e-9, 0.785398163397448, 1.5707963267948966, 3.141592653589793, 4.71238898038469,
                        6.283185307179586, 100.0, 1e5, 1.6e6, 1.647e6, 1e7, 1e12})
        for (int k = -20; k <= 20; ++k)
        {
            angles.push_back(base + k * Ulp(base) * 1000);
            angles.push_back(-base - k * Ulp(base) * 1000);
        }
    int exact = 0;
    for (double x : angles)
    {
        double s = 0, c = 0;
        sincos(x, &s, &c);
        long double rs, rc;
        X87SinCos(x, rs, rc);
        // What the instruction's own reduction may be off by.
        const double slack = std::fabs(x) * 0x1p-62;
        ASSERT_LE(std::fabs(double(s - rs)), Ulp(double(rs)) + slack) << "sin " << x;
        ASSERT_LE(std::fabs(double(c - rc)), Ulp(double(rc)) + slack) << "cos " << x;
        exact += s == double(rs) && c == double(rc);
    }
    // Nine in ten pairs are the very doubles the instruction gave; the others differ by an ulp in one of them.
    EXPECT_GT(exact, int(angles.size() * 0.9)) << exact << " of " << angles.size();
}

TEST(SinCos, LoneSineAndCosineGiveThePairsValues)
{
    // Through pointers: the compiler would answer calls of constants itself, correctly rounded.
    double (*volatile lonelySin)(double) = ::sin;
    double (*volatile lonelyCos)(double) = ::cos;
    std::vector<double> angles;
    for (int i = -7200; i <= 7200; ++i)
        angles.push_back(i * 0.5 * 3.14159265358979323846 / 180);
    for (double x : {1e-300, 1e-9, 0.785398163397448, 0.7853981633974484, 1.5707963267948966, 3.141592653589793, 1e5,
                     1.647e6, 1.648e6, 1e7, 1e12, 1e300})
    {
        angles.push_back(x);
        angles.push_back(-x);
    }
    for (double x : angles)
    {
        double s = 0, c = 0;
        sincos(x, &s, &c);
        ASSERT_EQ(lonelySin(x), s) << x;
        ASSERT_EQ(lonelyCos(x), c) << x;
    }
    EXPECT_TRUE(std::isnan(lonelySin(INFINITY)) && std::isnan(lonelyCos(-INFINITY)));
    EXPECT_TRUE(std::isnan(lonelySin(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::signbit(lonelySin(-0.0)));
    EXPECT_EQ(lonelyCos(0.0), 1.0);
}

TEST(SinCos, SpecialValues)
{
    double s = 1, c = 1;
    sincos(0.0, &s, &c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    sincos(-0.0, &s, &c);
    EXPECT_TRUE(std::signbit(s));
    sincos(INFINITY, &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    sincos(std::numeric_limits<double>::quiet_NaN(), &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    sincos(1e300, &s, &c);
    EXPECT_NEAR(s * s + c * c, 1.0, 1e-12);
}

} // namespace
