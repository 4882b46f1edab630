// The dose-response curve f(x) = bottom + (top - bottom) / (1 + (ic50 / x)^2) and its least-squares fit.
#pragma once

// The minimiser's status for the points (1 to 3 converged; 0 refused input, such as fewer than four points;
// 4 orthogonal residuals, as for a flat response; 5 call limit; 6 to 8 tolerances too small). bottom, top
// and ic50 are written on every return: after a failure they carry the last iterate or the start values.
int fitIC50CurveStatus(const double* x, const double* y, int count, double& bottom, double& top, double& ic50);

// True when the fit converged (status 1 to 3).
bool fitIC50Curve(const double* x, const double* y, int count, double& bottom, double& top, double& ic50);

// The start values of a fit: the smallest and largest responses and the geometric mean of the positive
// concentrations (1 when there is none).
void ic50StartValues(const double* x, const double* y, int count, double& bottom, double& top, double& ic50);

// The concentration that leaves `level` percent of the way from top to bottom (inhibition); the largest
// double for a level of 0 or below.
double icXXConcentration(double ic50, double level);
// The concentration that reaches `level` percent of the way from bottom to top (activation); the largest
// double for a level of 100 or above.
double ecXXConcentration(double ic50, double level);
// f(x) for drawing; 0 for x <= 0.
double ic50CurveValue(double x, double bottom, double top, double ic50);
