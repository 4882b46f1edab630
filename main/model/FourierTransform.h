// The in-place multi-dimensional complex FFT used to smooth plots.
#pragma once

// data: (real, imaginary) pairs, the last dimension varying fastest; every size a power of two.
// sign: the sign of the exponent, +1 or -1. The result is not scaled.
void fourierTransform(double* data, const int* sizes, int dimensionCount, int sign);
