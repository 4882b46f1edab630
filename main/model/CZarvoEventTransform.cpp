#include "model/CZarvoEventTransform.h"

#include "kit/TParallelSlices.h"

#include <Eigen/SVD>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

CZarvoEventTransform::CZarvoEventTransform()
{
    setModified(true);
}

CZarvoEventTransform::~CZarvoEventTransform()
{
    delete[] mCoefficients;
    delete[] mRowChanged;
    delete[] mLinearOutputIndex;
    delete[] mLogOutputIndex;
}

// The size is fixed once: the runs sharing this transform have sized their buffers by it.
int CZarvoEventTransform::initialize(int size, int stride)
{
    if (size <= 0 || stride <= 0)
        return 6;
    if (mSize != 0)
        return 1;
    setModified(true);
    mStride = stride;
    mSize = size;
    return 0;
}

int CZarvoEventTransform::ensureMatrix()
{
    if (mCoefficients)
        return 0;
    return resetToIdentity();
}

int CZarvoEventTransform::ensureMaps()
{
    if (mLinearOutputIndex && mLogOutputIndex)
        return 0;
    int* linear = new (std::nothrow) int[mSize];
    int* log = new (std::nothrow) int[mSize];
    if (!linear || !log)
    {
        delete[] linear;
        delete[] log;
        return 1;
    }
    for (int i = 0; i < mSize; ++i)
        linear[i] = log[i] = -1;
    delete[] mLinearOutputIndex;
    delete[] mLogOutputIndex;
    mLinearOutputIndex = linear;
    mLogOutputIndex = log;
    return 0;
}

int CZarvoEventTransform::setCoefficient(int row, int column, float value)
{
    if (mSize == 0)
        return 1;
    if (row < 0 || row >= mSize || column < 0 || column >= mSize)
        return 6;
    if (const int error = ensureMatrix())
        return error;
    float& stored = mCoefficients[row * mSize + column];
    if (stored != value)
    {
        stored = value;
        mRowChanged[row] = 1;
        setModified(true);
    }
    return 0;
}

float CZarvoEventTransform::coefficient(int row, int column)
{
    if (mSize == 0 || row < 0 || row >= mSize || column < 0 || column >= mSize)
        return 0.0f;
    if (ensureMatrix() != 0)
        return 0.0f;
    return mCoefficients[row * mSize + column];
}

bool CZarvoEventTransform::isRowChanged(int row) const
{
    return mRowChanged && row >= 0 && row < mSize && mRowChanged[row] != 0;
}

int CZarvoEventTransform::resetToIdentity()
{
    if (mSize == 0)
        return 1;
    if (!mCoefficients || !mRowChanged)
    {
        float* coefficients = new (std::nothrow) float[size_t(mSize) * size_t(mSize)];
        unsigned char* rowChanged = new (std::nothrow) unsigned char[mSize];
        if (!coefficients || !rowChanged)
        {
            delete[] coefficients;
            delete[] rowChanged;
            return 1;
        }
        delete[] mCoefficients;
        delete[] mRowChanged;
        mCoefficients = coefficients;
        mRowChanged = rowChanged;
    }
    for (int row = 0; row < mSize; ++row)
    {
        for (int column = 0; column < mSize; ++column)
            mCoefficients[row * mSize + column] = row == column ? 1.0f : 0.0f;
        mRowChanged[row] = 1;
    }
    setModified(true);
    return 0;
}

// A map failing its check is left as it was, so a caller's mistake cannot scatter values over an event.
int CZarvoEventTransform::setOutputMap(int*& target, const QVector<int>& map)
{
    if (mSize == 0)
        return 1;
    if (map.size() < mSize)
        return 6;
    if (const int error = ensureMaps())
        return error;
    for (int i = 0; i < mSize; ++i)
    {
        if (map[i] < -1 || map[i] >= mStride)
            return 6;
    }
    setModified(true);
    for (int i = 0; i < mSize; ++i)
        target[i] = map[i];
    return 0;
}

int CZarvoEventTransform::setLinearOutputMap(QVector<int> map)
{
    return setOutputMap(mLinearOutputIndex, map);
}

int CZarvoEventTransform::setLogOutputMap(QVector<int> map)
{
    return setOutputMap(mLogOutputIndex, map);
}

void CZarvoEventTransform::setModified(bool modified)
{
    mModified = modified;
    if (!modified && mRowChanged)
    {
        for (int i = 0; i < mSize; ++i)
            mRowChanged[i] = 0;
    }
}

bool CZarvoEventTransform::isIdentity()
{
    if (mSize == 0 || ensureMatrix() != 0 || ensureMaps() != 0)
        return false;
    for (int row = 0; row < mSize; ++row)
    {
        if (!isIdentityRow(row))
            return false;
    }
    return true;
}

bool CZarvoEventTransform::isIdentityRow(int row) const
{
    const float* coefficients = mCoefficients + size_t(row) * size_t(mSize);
    for (int i = 0; i < mSize; ++i)
    {
        if (coefficients[i] != (i == row ? 1.0f : 0.0f))
            return false;
    }
    return true;
}

namespace
{
constexpr int kBlock = 64;
// The blocks are also built for AVX2, picked when the processor has it: twice the lanes, and the same
// results, since no multiply and add is fused without FMA.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZARVO_BLOCK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZARVO_BLOCK_CLONES
#endif
// Ranges shorter than this are transformed by the calling thread alone: a refresh tick's 50,000 new
// events of a live run already gain from a few threads.
constexpr long long kSerialBelow = 20000;

// log10 of a positive normal float: the exponent split off, the mantissa's logarithm from the atanh series
// in double, which leaves an error far below a float's last bit. Written without branches so that a
// block of values vectorises; other values are the caller's business.
inline float Log10Normal(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Mantissa in [sqrt(0.5), sqrt(2)): offsetting by the bits of sqrt(0.5) before splitting.
    const std::uint32_t shifted = bits - 0x3f3504f3u;
    const int exponent = int(std::int32_t(shifted) >> 23);
    const double mantissa = double(std::bit_cast<float>((shifted & 0x007fffffu) + 0x3f3504f3u));
    const double s = (mantissa - 1.0) / (mantissa + 1.0);
    const double s2 = s * s;
    const double series =
        s * (2.0 + s2 * (2.0 / 3 + s2 * (2.0 / 5 + s2 * (2.0 / 7 + s2 * (2.0 / 9 + s2 * (2.0 / 11 + s2 * (2.0 / 13)))))));
    constexpr double kLog10Of2 = 0.301029995663981195213738894724493;
    constexpr double kLog10OfE = 0.434294481903251827651128918916605;
    return float(exponent * kLog10Of2 + series * kLog10OfE);
}

// Whole blocks with no aliasing, so that the loops vectorise at every optimisation level; lanes past the
// last event compute on stale values that nobody reads.
ZARVO_BLOCK_CLONES void CompensateBlock(float* __restrict values, const float* __restrict columns, const float* __restrict coefficients, int n)
{
    for (int k = 0; k < kBlock; ++k)
        values[k] = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float c = coefficients[i];
        const float* __restrict column = columns + size_t(i) * kBlock;
        for (int k = 0; k < kBlock; ++k)
            values[k] += c * column[k];
    }
}

inline bool IsNormalPositive(float value)
{
    return value >= std::numeric_limits<float>::min() && value <= std::numeric_limits<float>::max();
}

// The logarithms of a block, the floor at or below the threshold; false when a value above the threshold
// is no normal positive number (infinite, not a number, or tiny with a negative floor): the caller then
// takes those from the C library.
ZARVO_BLOCK_CLONES bool Log10Block(float* __restrict logs, const float* __restrict values, float threshold, float floor)
{
    for (int k = 0; k < kBlock; ++k)
        logs[k] = Log10Normal(values[k]);
    int abnormal = 0;
    for (int k = 0; k < kBlock; ++k)
    {
        const float value = values[k];
        abnormal += !(value <= threshold) && !(value >= std::numeric_limits<float>::min() && value <= std::numeric_limits<float>::max()) ? 1 : 0;
        logs[k] = value <= threshold ? floor : logs[k];
    }
    return abnormal == 0;
}
} // namespace

// Blocks of events are turned into one array per position, so that each row's sum runs over many events at
// once while every single sum still adds i = 0..n-1 in order. The linear values of a block all come before
// its logarithms, so a log output sharing an index with a linear one still wins, as in two passes.
int CZarvoEventTransform::transform(int end, int start, const float* input, float* output, bool allRows, bool apply)
{
    if (mSize == 0)
        return 1;
    if (start >= end)
        return 6;
    if (const int error = ensureMatrix())
        return error;
    if (const int error = ensureMaps())
        return error;

    const int n = mSize;
    const int m = mStride;
    struct Row
    {
        int index;
        bool compute;
        int linear;
        int log;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
    {
        if (!allRows && !mRowChanged[j])
            continue;
        if (mLinearOutputIndex[j] == -1 && mLogOutputIndex[j] == -1)
            continue;
        rows.push_back({j, apply && !isIdentityRow(j), mLinearOutputIndex[j], mLogOutputIndex[j]});
    }
    if (rows.empty())
        return 0;

    const float minimum = mMinimumValue;
    const float logFloor = mLogFloor;
    const float logThreshold = float(std::pow(10.0, double(logFloor)));
    const float* coefficientsOfAll = mCoefficients;
    auto transformRange = [&, n, m](long long rangeStart, long long rangeEnd) {
        std::vector<float> columns(static_cast<size_t>(n) * kBlock);
        std::vector<float> values(static_cast<size_t>(n) * kBlock);
        alignas(32) float logs[kBlock];
        for (long long first = rangeStart; first < rangeEnd; first += kBlock)
        {
            const int count = int(std::min<long long>(kBlock, rangeEnd - first));
            const float* events = input + first * n;
            for (int k = 0; k < count; ++k)
            {
                for (int i = 0; i < n; ++i)
                    columns[size_t(i) * kBlock + size_t(k)] = events[size_t(k) * size_t(n) + size_t(i)];
            }
            float* out = output + first * m;
            for (const Row& row : rows)
            {
                float* v = values.data() + size_t(row.index) * kBlock;
                if (row.compute)
                {
                    CompensateBlock(v, columns.data(), coefficientsOfAll + size_t(row.index) * size_t(n), n);
                }
                else
                {
                    std::copy_n(columns.data() + size_t(row.index) * kBlock, count, v);
                }
                if (row.linear != -1)
                {
                    for (int k = 0; k < count; ++k)
                        out[size_t(k) * size_t(m) + size_t(row.linear)] = std::max(v[k], minimum);
                }
            }
            for (const Row& row : rows)
            {
                if (row.log == -1)
                    continue;
                const float* v = values.data() + size_t(row.index) * kBlock;
                if (!Log10Block(logs, v, logThreshold, logFloor))
                {
                    for (int k = 0; k < count; ++k)
                    {
                        if (!(v[k] <= logThreshold) && !IsNormalPositive(v[k]))
                            logs[k] = std::log10(v[k]);
                    }
                }
                for (int k = 0; k < count; ++k)
                    out[size_t(k) * size_t(m) + size_t(row.log)] = logs[k];
            }
        }
    };

    // Events are independent: a large range is shared by a few threads, each on its own slice of the input
    // and the output.
    TParallelSlices::run(start, end, TParallelSlices::count((long long)end - start, kSerialBelow),
        [&transformRange](int, long long first, long long last) { transformRange(first, last); });
    return 0;
}

// The inverse of the matrix with every row divided by its diagonal, so that a matrix scaled by its
// detector gains inverts like its normalised form. A singular value near zero would blow the inverse up
// into huge coefficients; such a matrix is refused instead and the caller keeps what it had.
int CZarvoEventTransform::invertMatrix(const float* source, int count, float* result)
{
    if (count <= 0 || count > mSize || !source || !result)
        return 1;
    Eigen::MatrixXf matrix(count, count);
    for (int row = 0; row < count; ++row)
    {
        const float diagonal = source[row * count + row];
        for (int column = 0; column < count; ++column)
        {
            const float value = source[row * count + column];
            matrix(row, column) = diagonal != 0.0f ? value / diagonal : value;
        }
    }
    if (!matrix.allFinite())
        return 1;

    // A square matrix needs no QR preconditioning.
    const Eigen::JacobiSVD<Eigen::MatrixXf, Eigen::NoQRPreconditioner> svd(matrix, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::VectorXf& singular = svd.singularValues();
    const float largest = singular.size() > 0 ? singular(0) : 0.0f;
    // The coefficients are single precision: below this the matrix is singular as far as they can tell.
    const float tolerance = largest * float(count) * std::numeric_limits<float>::epsilon();
    if (!(largest > 0.0f) || singular(count - 1) <= tolerance)
        return 1;

    const Eigen::MatrixXf inverse =
        svd.matrixV() * singular.cwiseInverse().asDiagonal() * svd.matrixU().transpose();
    if (!inverse.allFinite())
        return 1;
    for (int row = 0; row < count; ++row)
    {
        for (int column = 0; column < count; ++column)
            result[row * count + column] = inverse(row, column);
    }
    return 0;
}
