/*
 * Checks fourierTransform against a direct sum over the definition, for both signs and for one to
 * three dimensions. RandomData gives repeatable input, NaiveDft the expected values and Transform
 * the actual ones from that same input. The second test pins the scaling: neither direction
 * divides by the number of values, so a round trip multiplies by it.
 */
#include "model/FourierTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using Complex = std::complex<double>;

// The definition, one dimension after another: out[k] = sum_j in[j] exp(sign 2 pi i j k / n).
std::vector<Complex> NaiveDft(std::vector<Complex> data, const std::vector<int>& sizes, int sign)
{
    long long inner = 1;
    const long long total = (long long)data.size();
    for (int d = int(sizes.size()) - 1; d >= 0; --d)
    {
        const int n = sizes[size_t(d)];
        std::vector<Complex> next(data.size());
        for (long long index = 0; index < total; ++index)
        {
            // inner is the distance between neighbours along dimension d. For sizes {2, 4} and
            // index 6 the first pass has k = 2 and base = 4 and sums elements 4 to 7; the second
            // has inner = 4, k = 1 and base = 2 and sums elements 2 and 6.
            const long long k = (index / inner) % n;
            const long long base = index - k * inner;
            Complex sum = 0;
            // The modulo keeps the angle below one turn, so large products j * k cost no accuracy.
            for (int j = 0; j < n; ++j)
                sum += data[size_t(base + j * inner)] * std::polar(1.0, sign * 2.0 * M_PI * double(j * k % n) / n);
            next[size_t(index)] = sum;
        }
        data = next;
        inner *= n;
    }
    return data;
}

std::vector<Complex> Transform(std::vector<Complex> data, const std::vector<int>& sizes, int sign)
{
    // std::complex<double> lies in memory as real part, then imaginary part, so the array can pass
    // as plain doubles. The result replaces the input; data is a copy, which leaves the caller's
    // values intact.
    fourierTransform(reinterpret_cast<double*>(data.data()), sizes.data(), int(sizes.size()), sign);
    return data;
}

std::vector<Complex> RandomData(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Complex> data(count);
    for (Complex& c : data)
        c = Complex(value(random), value(random));
    return data;
}
} // namespace

TEST(FourierTransform, MatchesTheNaiveTransform)
{
    const std::vector<std::vector<int>> shapes = {{1}, {2}, {16}, {2, 4}, {4, 2}, {16, 16}, {2, 4, 8}};
    for (const std::vector<int>& sizes : shapes)
    {
        size_t count = 1;
        for (int size : sizes)
            count *= size_t(size);
        for (int sign : {-1, 1})
        {
            const std::vector<Complex> input = RandomData(count, unsigned(count * 3 + sign + 1));
            const std::vector<Complex> expected = NaiveDft(input, sizes, sign);
            const std::vector<Complex> actual = Transform(input, sizes, sign);
            for (size_t i = 0; i < count; ++i)
            {
                EXPECT_NEAR(actual[i].real(), expected[i].real(), 1e-9) << sizes.size() << "-d, " << count << " values, sign " << sign << ", " << i;
                EXPECT_NEAR(actual[i].imag(), expected[i].imag(), 1e-9) << sizes.size() << "-d, " << count << " values, sign " << sign << ", " << i;
            }
        }
    }
}

TEST(FourierTransform, ImpulseAndRoundTripAreUnscaled)
{
    const std::vector<int> sizes = {2, 4};
    std::vector<Complex> impulse(8);
    impulse[0] = 1.0;
    // Only the term j = 0 is nonzero and its factor is exp(0) = 1, so all eight outputs are 1.
    for (const Complex& c : Transform(impulse, sizes, -1))
    {
        EXPECT_NEAR(c.real(), 1.0, 1e-12);
        EXPECT_NEAR(c.imag(), 0.0, 1e-12);
    }

    const std::vector<Complex> input = RandomData(8, 11);
    const std::vector<Complex> back = Transform(Transform(input, sizes, -1), sizes, 1);
    for (size_t i = 0; i < input.size(); ++i)
    {
        // The factor 8 is 2 * 4, the number of values.
        EXPECT_NEAR(back[i].real(), 8.0 * input[i].real(), 1e-12);
        EXPECT_NEAR(back[i].imag(), 8.0 * input[i].imag(), 1e-12);
    }
}
