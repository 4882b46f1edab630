#include "model/FitIC50Curve.h"

#include <cminpack-1/cminpack.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct CurvePoints
{
    const double* x;
    const double* y;
};

// Residuals of the model for (low, high, log of the midpoint): the midpoint stays positive without bounds.
int curveResiduals(void* data, int count, int, const double* p, double* residuals, int)
{
    const auto* points = static_cast<const CurvePoints*>(data);
    const double midpoint = std::exp(p[2]);
    for (int i = 0; i < count; ++i)
    {
        const double ratio = midpoint / points->x[i];
        residuals[i] = p[0] + (p[1] - p[0]) / (1.0 + ratio * ratio) - points->y[i];
    }
    return 0;
}
} // namespace

// Starts from the responses at the smallest and largest doses and a midpoint where the response is halfway;
// the search is minpack's lmdif (forward-difference Jacobian).
bool fitIC50Curve(const double* x, const double* y, int count, double& lowDoseResponse, double& highDoseResponse,
                  double& midpoint)
{
    if (!x || !y || count < 3)
        return false;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        if (!(x[i] > 0.0) || !std::isfinite(x[i]) || !std::isfinite(y[i]))
            return false;
        order[size_t(i)] = i;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
    const double low = y[order.front()];
    const double high = y[order.back()];
    const double half = (low + high) / 2.0;
    int nearest = order.front();
    for (int i : order)
    {
        if (std::fabs(y[i] - half) < std::fabs(y[nearest] - half))
            nearest = i;
    }
    double p[3] = {low, high, std::log(x[nearest])};

    CurvePoints points {x, y};
    const double tolerance = std::sqrt(dpmpar(1));
    std::vector<double> residuals(static_cast<size_t>(count));
    // Three work vectors of the parameter count and one of the point count.
    std::vector<double> work(static_cast<size_t>(9 + count));
    std::vector<double> diag(3), qtf(3), jacobian(static_cast<size_t>(3 * count));
    std::vector<int> pivots(3);
    int evaluations = 0;
    const int info = lmdif(curveResiduals, &points, count, 3, p, residuals.data(), tolerance, tolerance, 0.0, 2000,
                           0.0, diag.data(), 1, 100.0, 0, &evaluations, jacobian.data(), count, pivots.data(),
                           qtf.data(), work.data(), work.data() + 3, work.data() + 6, work.data() + 9);
    // 1-4: converged by the relative reduction, the step or the gradient; 5 ran out of evaluations, 6-8 the
    // tolerances could not be met (still a usable minimum when the residuals are exactly zero).
    const bool converged = (info >= 1 && info <= 4) || (info >= 6 && info <= 8);
    if (!converged || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        return false;
    lowDoseResponse = p[0];
    highDoseResponse = p[1];
    midpoint = std::exp(p[2]);
    return std::isfinite(midpoint);
}
