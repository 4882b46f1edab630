// The dose-response fit: y = low + (high - low) / (1 + (midpoint / x)^2) by least squares.
#pragma once

// True when the fit converged, with the response approached at zero dose, the one approached at high dose
// and the midpoint dose filled; fewer points than parameters do not fit.
bool fitIC50Curve(const double* x, const double* y, int count, double& lowDoseResponse, double& highDoseResponse,
                  double& midpoint);
