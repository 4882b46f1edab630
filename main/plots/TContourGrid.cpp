#include "plots/TContourGrid.h"

#include "model/FourierTransform.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <utility>

namespace
{
using Complex = std::complex<double>;
using TSpectrum = std::vector<Complex>;

// The transform is twice the grid, so that the kernel's reach of 64 cells never wraps onto the counts.
constexpr int kTransform = 2 * TContourGrid::kSize;
constexpr int kCentre = kTransform / 4;
constexpr int kSizes[2] = {kTransform, kTransform};
// The slider's steps are tenths; a document may bring others. A handful of kernels covers the plots open.
constexpr size_t kKernelsKept = 8;

// The kernel centred on cell (64, 64) over rows and columns 0 .. 128, transformed.
std::shared_ptr<const TSpectrum> makeKernel(double sigma)
{
    auto kernel = std::make_shared<TSpectrum>(size_t(kTransform) * kTransform);
    const double scale = 1.0 / (sigma * std::sqrt(2.0 * M_PI));
    const double spread = 2.0 * sigma * sigma;
    for (int r = 0; r <= 2 * kCentre; ++r)
    {
        for (int c = 0; c <= 2 * kCentre; ++c)
        {
            const double d2 = double((r - kCentre) * (r - kCentre) + (c - kCentre) * (c - kCentre));
            (*kernel)[size_t(r) * kTransform + size_t(c)] = std::exp(-d2 / spread) * scale;
        }
    }
    fourierTransform(reinterpret_cast<double*>(kernel->data()), kSizes, 2, -1);
    return kernel;
}

// The kernel's transform depends on sigma alone: plots and passes on any thread share the ones made,
// newest first.
std::shared_ptr<const TSpectrum> kernelFor(double sigma)
{
    static QMutex mutex;
    static std::vector<std::pair<double, std::shared_ptr<const TSpectrum>>> kept;
    {
        QMutexLocker lock(&mutex);
        const auto it =
            std::find_if(kept.begin(), kept.end(), [sigma](const auto& k) { return k.first == sigma; });
        if (it != kept.end())
        {
            std::rotate(kept.begin(), it, it + 1);
            return kept.front().second;
        }
    }
    std::shared_ptr<const TSpectrum> kernel = makeKernel(sigma);
    QMutexLocker lock(&mutex);
    kept.insert(kept.begin(), {sigma, kernel});
    if (kept.size() > kKernelsKept)
        kept.pop_back();
    return kernel;
}

// Where a level crosses the edge from corner value p to q, as the share of the edge from p's end.
double crossingShare(double level, double p, double q)
{
    const double step = q - p;
    return std::fabs(step) < 1e-200 ? 0.5 : (level - p) / step;
}
} // namespace

TContourGrid::TContourGrid()
    : mValues(size_t(kSize) * kSize, 0.0)
{
}

void TContourGrid::clear()
{
    std::fill(mValues.begin(), mValues.end(), 0.0);
    maximum = 1.0;
}

void TContourGrid::setRange(double l, double r, double b, double t)
{
    clear();
    left = l;
    right = r;
    bottom = b;
    top = t;
    mScaleX = hasRange() ? kLast / (right - left) : 0.0;
    mScaleY = hasRange() ? kLast / (top - bottom) : 0.0;
}

// The grid is real, so its 256 x 256 transform comes from one of half the width: even columns as real
// parts, odd ones as imaginary parts, separated by the spectrum's symmetry. The product with the kernel is
// folded back the same way, so the inverse transform is of half the width too and yields the even and the
// odd columns of the convolution as its real and imaginary parts.
void TContourGrid::smooth(double s)
{
    maximum = 1.0;
    if (!(s >= 0.1))
    {
        maximum = *std::max_element(mValues.begin(), mValues.end());
        return;
    }
    constexpr int kHalf = kTransform / 2;
    constexpr int kHalfSizes[2] = {kTransform, kHalf};
    static const std::vector<Complex> twiddles = [] {
        std::vector<Complex> w(kHalf);
        for (int j = 0; j < kHalf; ++j)
            w[size_t(j)] = std::polar(1.0, -2.0 * M_PI * j / kTransform);
        return w;
    }();
    const std::shared_ptr<const TSpectrum> kernel = kernelFor(s);

    TSpectrum z(size_t(kTransform) * kHalf);
    for (int r = 0; r < kSize; ++r)
        for (int m = 0; m < kSize / 2; ++m)
            z[size_t(r) * kHalf + size_t(m)] = Complex(at(r, 2 * m), at(r, 2 * m + 1));
    fourierTransform(reinterpret_cast<double*>(z.data()), kHalfSizes, 2, -1);

    TSpectrum folded(z.size());
    for (int k1 = 0; k1 < kTransform; ++k1)
    {
        const Complex* zRow = &z[size_t(k1) * kHalf];
        const Complex* zMirror = &z[size_t((kTransform - k1) % kTransform) * kHalf];
        const Complex* kRow = &(*kernel)[size_t(k1) * kTransform];
        Complex* out = &folded[size_t(k1) * kHalf];
        for (int j = 0; j < kHalf; ++j)
        {
            const Complex zk = zRow[j];
            const Complex zm = std::conj(zMirror[(kHalf - j) % kHalf]);
            const Complex even = (zk + zm) * 0.5;
            const Complex odd = (zk - zm) * Complex(0.0, -0.5);
            const Complex w = twiddles[size_t(j)];
            const Complex low = (even + w * odd) * kRow[j];
            const Complex high = (even - w * odd) * kRow[j + kHalf];
            out[j] = (low + high) + Complex(0.0, 1.0) * ((low - high) * std::conj(w));
        }
    }
    // Not divided by the number of points: only the values relative to the maximum count.
    fourierTransform(reinterpret_cast<double*>(folded.data()), kHalfSizes, 2, +1);

    double largest = 0.0;
    for (int r = 0; r < kSize; ++r)
    {
        const Complex* row = &folded[size_t(r + kCentre) * kHalf];
        for (int c = 0; c < kSize; ++c)
        {
            const int n = c + kCentre;
            const Complex v = row[n / 2];
            const double value = std::fabs(n % 2 == 0 ? v.real() : v.imag());
            at(r, c) = value;
            largest = std::max(largest, value);
        }
    }
    maximum = largest;
}

QVector<TContourLevel> TContourGrid::contourLevels(int count) const
{
    QVector<TContourLevel> levels;
    if (!hasRange())
        return levels;
    double level = (maximum > 0.0 ? maximum : 1.0) * 0.5;
    for (int k = 0; k < count; ++k)
    {
        levels.append(TContourLevel{level, {}});
        addContourLines(level, levels.back().lines);
        level *= 0.5;
        if (level < 1e-100)
            break;
    }
    return levels;
}

// Each cell's corners A (x, y), B (x+1, y), C (x+1, y+1), D (x, y+1); its edges AB, BC, CD, DA. A saddle's
// corners at or above the level are joined through the cell when A is one of them.
void TContourGrid::addContourLines(double level, QVector<QLineF>& lines) const
{
    const double cw = (right - left) / kLast;
    const double ch = (top - bottom) / kLast;
    for (int i = 0; i < kLast; ++i)
    {
        const double x0 = left + i * cw;
        const double x1 = left + (i + 1) * cw;
        const double* column = &mValues[size_t(i) * kSize];
        const double* next = column + kSize;
        for (int j = 0; j < kLast; ++j)
        {
            const double a = column[j], b = next[j], c = next[j + 1], d = column[j + 1];
            const bool ha = a >= level, hb = b >= level, hc = c >= level, hd = d >= level;
            if (ha == hb && hb == hc && hc == hd)
                continue;
            const double y0 = bottom + j * ch;
            const double y1 = bottom + (j + 1) * ch;
            QPointF points[4];
            int n = 0;
            if (ha != hb)
                points[n++] = QPointF(x0 + crossingShare(level, a, b) * cw, y0);
            if (hb != hc)
                points[n++] = QPointF(x1, y0 + crossingShare(level, b, c) * ch);
            if (hc != hd)
                points[n++] = QPointF(x1 - crossingShare(level, c, d) * cw, y1);
            if (hd != ha)
                points[n++] = QPointF(x0, y1 - crossingShare(level, d, a) * ch);
            if (n == 2)
                lines.append(QLineF(points[0], points[1]));
            else if (n == 4 && ha)
            {
                lines.append(QLineF(points[0], points[1]));
                lines.append(QLineF(points[2], points[3]));
            }
            else if (n == 4)
            {
                lines.append(QLineF(points[0], points[3]));
                lines.append(QLineF(points[1], points[2]));
            }
        }
    }
}
