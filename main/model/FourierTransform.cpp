#include "model/FourierTransform.h"

#include <unsupported/Eigen/FFT>

#include <complex>
#include <vector>

// Each dimension in turn, from the last: its lines are gathered into a contiguous buffer, transformed by
// Eigen's FFT and scattered back. Eigen's forward transform has the negative exponent; its inverse, with
// scaling switched off, the positive one.
void fourierTransform(double* data, const int* sizes, int dimensionCount, int sign)
{
    if (!data || !sizes || dimensionCount <= 0)
        return;
    long long total = 1;
    for (int d = 0; d < dimensionCount; ++d)
    {
        if (sizes[d] <= 0)
            return;
        total *= sizes[d];
    }
    auto* values = reinterpret_cast<std::complex<double>*>(data);
    Eigen::FFT<double> fft;
    fft.SetFlag(Eigen::FFT<double>::Unscaled);

    long long inner = 1;
    for (int d = dimensionCount - 1; d >= 0; --d)
    {
        const int length = sizes[d];
        if (length > 1)
        {
            const long long outer = total / (inner * length);
            std::vector<std::complex<double>> line(static_cast<size_t>(length));
            std::vector<std::complex<double>> transformed(static_cast<size_t>(length));
            for (long long o = 0; o < outer; ++o)
            {
                for (long long i = 0; i < inner; ++i)
                {
                    std::complex<double>* first = values + o * length * inner + i;
                    for (int k = 0; k < length; ++k)
                        line[size_t(k)] = first[k * inner];
                    if (sign < 0)
                        fft.fwd(transformed.data(), line.data(), length);
                    else
                        fft.inv(transformed.data(), line.data(), length);
                    for (int k = 0; k < length; ++k)
                        first[k * inner] = transformed[size_t(k)];
                }
            }
        }
        inner *= length;
    }
}
