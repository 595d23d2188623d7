// The magnitude of a double, by the compiler's own instruction.
#pragma once

// On 32-bit Windows the toolchain's fabs is the x87 instruction behind inline assembly: the value travels through
// memory and the x87 stack, and the compiler may neither merge nor move it. The roads that cull, measure and
// tessellate every entity ask for it a few times a point.
inline double odGeAbs(double v) { return __builtin_fabs(v); }
