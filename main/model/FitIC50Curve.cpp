/*
 * Fits a rising dose curve with a fixed exponent of 2 to measured points by least squares, and
 * turns a fitted midpoint into the concentration for a given percentage. The start values come
 * from the data and are refined by cminpack's lmdif, which calls back for the residuals at each
 * trial. The results are written whether or not the fit converges, so callers must check the
 * status.
 */
#include "model/FitIC50Curve.h"

#include <cminpack-1/cminpack.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct CurvePoints
{
    const double* x;
    const double* y;
};

// The fourth parameter rides along unread: the exponent is fixed at 2.
int curveResiduals(void* data, int count, int, const double* p, double* residuals, int)
{
    const auto* points = static_cast<const CurvePoints*>(data);
    for (int i = 0; i < count; ++i)
        residuals[i] = points->y[i] - ic50CurveValue(points->x[i], p[0], p[1], p[2]);
    // Zero lets lmdif carry on; a negative value would stop it.
    return 0;
}

constexpr int kParameters = 4;
constexpr double kTolerance = 1e-14;
constexpr double kStepBound = 100.0;
// Comes to 500 residual calls, including those spent on estimating derivatives.
constexpr int kMaxEvaluations = 100 * (kParameters + 1);
} // namespace

// The midpoint starts at the geometric mean of the positive x values: 1, 10 and 100 give 10.
// Without points the result is 0, 0 and 1.
void ic50StartValues(const double* x, const double* y, int count, double& bottom, double& top, double& ic50)
{
    bottom = top = 0.0;
    if (count > 0)
    {
        bottom = *std::min_element(y, y + count);
        top = *std::max_element(y, y + count);
    }
    double logSum = 0.0;
    int positive = 0;
    for (int i = 0; i < count; ++i)
    {
        if (x[i] > 0.0)
        {
            logSum += std::log10(x[i]);
            ++positive;
        }
    }
    ic50 = positive > 0 ? std::pow(10.0, logSum / positive) : 1.0;
}

int fitIC50CurveStatus(const double* x, const double* y, int count, double& bottom, double& top, double& ic50)
{
    // Missing arrays count as no points, so nothing below dereferences them.
    if (count < 0 || (count > 0 && (!x || !y)))
        count = 0;
    std::array<double, kParameters> p {};
    ic50StartValues(x, y, count, p[0], p[1], p[2]);
    p[3] = 2.0;

    int info = 0;
    // lmdif refuses fewer points than parameters before touching anything.
    if (count >= kParameters)
    {
        const auto m = static_cast<size_t>(count);
        CurvePoints points {x, y};
        std::vector<double> residuals(m), jacobian(m * kParameters), wa4(m);
        std::array<double, kParameters> diag {}, qtf {}, wa1 {}, wa2 {}, wa3 {};
        std::array<int, kParameters> pivots {};
        int evaluations = 0;
        info = lmdif(curveResiduals, &points, count, kParameters, p.data(), residuals.data(), kTolerance,
                     kTolerance, kTolerance, kMaxEvaluations, kTolerance, diag.data(), 1, kStepBound, 0,
                     &evaluations, jacobian.data(), count, pivots.data(), qtf.data(), wa1.data(), wa2.data(),
                     wa3.data(), wa4.data());
    }
    bottom = p[0];
    top = p[1];
    // The curve reads only the square of the third parameter.
    ic50 = std::fabs(p[2]);
    return info;
}

bool fitIC50Curve(const double* x, const double* y, int count, double& bottom, double& top, double& ic50)
{
    const int info = fitIC50CurveStatus(x, y, count, bottom, top, ic50);
    // Codes 1 to 3 are lmdif's convergence results; 0, left when there are under four points,
    // counts as failure.
    return info >= 1 && info <= 3;
}

double icXXConcentration(double ic50, double level)
{
    if (level <= 0.0)
        return std::numeric_limits<double>::max();
    // Level 50 gives ic50 itself; level 20 gives sqrt(80 / 20) = 2 times ic50.
    return ic50 * std::sqrt((100.0 - level) / level);
}

double ecXXConcentration(double ic50, double level)
{
    if (level >= 100.0)
        return std::numeric_limits<double>::max();
    // Mirrors icXXConcentration: level 80 here equals level 20 there, twice ic50.
    return ic50 * std::sqrt(level / (100.0 - level));
}

double ic50CurveValue(double x, double bottom, double top, double ic50)
{
    if (x <= 0.0)
        return 0.0;
    // With bottom 0 and top 100, x at twice ic50 gives 100 / 1.25 = 80.
    return bottom + (top - bottom) / (1.0 + std::pow(ic50 / x, 2.0));
}
