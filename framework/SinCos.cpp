// sin, cos and sincos of the Windows programs that link this library, in SSE2 arithmetic. The toolchain's runtime
// answers each with an x87 instruction behind a wrapper that takes the argument through memory and the x87 stack:
// some hundred cycles an angle on every arc the display list tessellates or measures (the compiler turns a sine and
// a cosine of one angle into a call of sincos; bulges and lone angles take sin or cos). Here the angle is reduced by
// pi/2 in three parts (exact far beyond the angles drawings use) and the results come from the classic minimax
// polynomials on [-pi/4, pi/4], within an ulp. Angles of 2^20 pi/2 or more, infinities and NaNs take the runtime's
// own x87 road.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

uint32_t HighWord(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return uint32_t(bits >> 32);
}

// sin(x + y) for |x + y| <= pi/4, y the tail of x; tail says whether y counts.
double KernelSin(double x, double y, bool tail)
{
    const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x, w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (!tail)
        return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x + y| <= pi/4, y the tail of x.
double KernelCos(double x, double y)
{
    const double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x, w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z, one = 1.0 - hz;
    return one + (((1.0 - one) - hz) + (z * r - x * y));
}

// x - n pi/2 as y[0] + y[1], for pi/4 < |x| < 2^20 pi/2; returns n. pi/2 in three parts of 33 bits, each with the
// rest of pi/2 after it: the second and third part are taken only where the first leaves too few bits.
int ReduceByHalfPi(double x, double y[2])
{
    const double toInt = 1.5 / 2.220446049250313080847e-16;
    const double invHalfPi = 6.36619772367581382433e-01;
    const double pio2_1 = 1.57079632673412561417e+00, pio2_1t = 6.07710050650619224932e-11;
    const double pio2_2 = 6.07710050630396597660e-11, pio2_2t = 2.02226624879595063154e-21;
    const double pio2_3 = 2.02226624871116645580e-21, pio2_3t = 8.47842766036889956997e-32;

    const double fn = x * invHalfPi + toInt - toInt;
    const int n = int(fn);
    double r = x - fn * pio2_1;
    double w = fn * pio2_1t;
    y[0] = r - w;
    const int ex = int((HighWord(x) >> 20) & 0x7ff);
    if (ex - int((HighWord(y[0]) >> 20) & 0x7ff) > 16)
    {
        double t = r;
        w = fn * pio2_2;
        r = t - w;
        w = fn * pio2_2t - ((t - r) - w);
        y[0] = r - w;
        if (ex - int((HighWord(y[0]) >> 20) & 0x7ff) > 49)
        {
            t = r;
            w = fn * pio2_3;
            r = t - w;
            w = fn * pio2_3t - ((t - r) - w);
            y[0] = r - w;
        }
    }
    y[1] = (r - y[0]) - w;
    return n;
}

} // namespace

// The runtime's x87 sine and cosine behind its sin and cos, which these replace.
extern "C" long double __sinl_internal(long double);
extern "C" long double __cosl_internal(long double);

namespace {

// What the runtime's sin and cos give outside the reduced range: NaN for infinities and NaNs, else the x87 result.
double RuntimeSin(double x)
{
    if (!std::isfinite(x))
        return x - x;
    return double(__sinl_internal(x));
}

double RuntimeCos(double x)
{
    if (!std::isfinite(x))
        return x - x;
    return double(__cosl_internal(x));
}

// sin and cos of x; false for angles of 2^20 pi/2 or more, infinities and NaNs.
inline bool ReducedSinCos(double x, double& sinX, double& cosX, bool wantSin, bool wantCos)
{
    const uint32_t ix = HighWord(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb)
    {
        // |x| <= about pi/4; below 2^-27 the polynomials give x and 1.
        if (ix < 0x3e46a09e)
        {
            sinX = x;
            cosX = 1.0;
            return true;
        }
        if (wantSin)
            sinX = KernelSin(x, 0.0, false);
        if (wantCos)
            cosX = KernelCos(x, 0.0);
        return true;
    }
    if (ix >= 0x413921fb)
        return false;
    double y[2];
    const int n = ReduceByHalfPi(x, y);
    // Each quarter takes the kernel of the other function for one of the two.
    const bool swap = (n & 1) != 0;
    double s = 0, c = 0;
    if (swap ? wantCos : wantSin)
        s = KernelSin(y[0], y[1], true);
    if (swap ? wantSin : wantCos)
        c = KernelCos(y[0], y[1]);
    switch (n & 3)
    {
    case 0:
        sinX = s;
        cosX = c;
        break;
    case 1:
        sinX = c;
        cosX = -s;
        break;
    case 2:
        sinX = -s;
        cosX = -c;
        break;
    default:
        sinX = -c;
        cosX = s;
        break;
    }
    return true;
}

} // namespace

extern "C" void sincos(double x, double* pSin, double* pCos)
{
    if (!ReducedSinCos(x, *pSin, *pCos, true, true))
    {
        *pSin = RuntimeSin(x);
        *pCos = RuntimeCos(x);
    }
}

extern "C" double sin(double x)
{
    double s, c;
    return ReducedSinCos(x, s, c, true, false) ? s : RuntimeSin(x);
}

extern "C" double cos(double x)
{
    double s, c;
    return ReducedSinCos(x, s, c, false, true) ? c : RuntimeCos(x);
}
