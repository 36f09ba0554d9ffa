// The game's own elementary functions. Every value that reaches a match (a shell's path,
// an aim, a blast's damage, the title's letters) is computed with these instead of the C
// library's, whose last bits differ between C libraries, versions and processors: a shell's
// flight is chaotic, so one last-bit difference would play another match. These use only
// + - * /, sqrt, floor, fmod, comparisons and integer arithmetic, all exact in IEEE
// arithmetic, so the desktop, the browser and every build give the same bits.
//
// Each is within one unit in the last place of the exact result (two for tan and atan2
// near their hardest arguments), follows the C library's rules for zeros, infinities and
// NaN, and reduces huge arguments of sin, cos and tan exactly.
//
// Code that only paints or plays sound may call the C library instead; it says so where
// it does.
#pragma once

namespace korv {

double sin(double x);
double cos(double x);
// Both at once, for the price of one reduction: the same bits as sin(x) and cos(x).
void sincos(double x, double& s, double& c);
double tan(double x);
double atan(double x);
double atan2(double y, double x);  // in [-pi, pi], the quadrant from both signs
double acos(double x);
double hypot(double x, double y);  // sqrt(x * x + y * y) without overflow or underflow
double pow(double x, double y);

// Sine and cosine of an angle in degrees. The angle is reduced in degrees, exactly, so
// whole multiples of 90 give exact results: dsin(180) is 0 and dcos(90) is 0.
double dsin(double degrees);
double dcos(double degrees);
void dsincos(double degrees, double& s, double& c);  // the same bits as dsin and dcos

}  // namespace korv
