// Geometric tolerance.
#pragma once
#include <cmath>

// Not every C library defines it in strict standard mode.
#ifndef M_PI
#define M_PI 3.14159265358979323846
#endif

constexpr double OdaPI = 3.14159265358979323846;
constexpr double Oda2PI = 2 * OdaPI;
struct OdGeTol {
  double equalPoint = 1e-10;
  double equalVector = 1e-10;
};
inline const OdGeTol& odGeTol() { static const OdGeTol t; return t; }
