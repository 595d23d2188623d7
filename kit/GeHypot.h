// The length of (x, y) as std::hypot gives it, at the price of a square root where that is as good.
#pragma once
#include "kit/GeAbs.h"
#include <cmath>

// On 32-bit Windows std::hypot is the runtime's _hypot behind an x87 wrapper: arguments and result travel through
// memory and the x87 stack, several times the cost of the arithmetic, on the roads that measure every arc and
// segment. Where the larger magnitude keeps both squares far from overflow and underflow, sqrt(x*x + y*y) is within
// an ulp of the exact length (and exact when either is zero; +0 when both are, as the z of flat arcs); elsewhere,
// and on other systems, hypot decides.
inline double odGeHypot(double x, double y) {
#if defined(_WIN32)
  const double ax = odGeAbs(x), ay = odGeAbs(y);
  const double big = ax > ay ? ax : ay;
  if (big < 1e150 && (big > 1e-150 || big == 0)) return std::sqrt(x * x + y * y);
#endif
  return std::hypot(x, y);
}
