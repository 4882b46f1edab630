#include "model/FitIC50Curve.h"

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Residuals of the model for (low, high, log of the midpoint): the midpoint stays positive without bounds.
struct CurveResiduals
{
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    const double* x;
    const double* y;
    int count;

    int inputs() const { return 3; }
    int values() const { return count; }

    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& residuals) const
    {
        const double midpoint = std::exp(p[2]);
        for (int i = 0; i < count; ++i)
        {
            const double ratio = midpoint / x[i];
            residuals[i] = p[0] + (p[1] - p[0]) / (1.0 + ratio * ratio) - y[i];
        }
        return 0;
    }
};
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
    Eigen::VectorXd p(3);
    p << low, high, std::log(x[nearest]);

    CurveResiduals residuals {x, y, count};
    Eigen::NumericalDiff<CurveResiduals> functor(residuals);
    Eigen::LevenbergMarquardt<Eigen::NumericalDiff<CurveResiduals>> solver(functor);
    solver.parameters.maxfev = 2000;
    const int status = solver.minimize(p);
    using Status = Eigen::LevenbergMarquardtSpace::Status;
    const bool converged = status == Status::RelativeReductionTooSmall || status == Status::RelativeErrorTooSmall ||
                           status == Status::RelativeErrorAndReductionTooSmall || status == Status::CosinusTooSmall ||
                           status == Status::FtolTooSmall || status == Status::XtolTooSmall ||
                           status == Status::GtolTooSmall;
    if (!converged || !p.allFinite())
        return false;
    lowDoseResponse = p[0];
    highDoseResponse = p[1];
    midpoint = std::exp(p[2]);
    return std::isfinite(midpoint);
}
