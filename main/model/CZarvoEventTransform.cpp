#include "model/CZarvoEventTransform.h"

#include <Eigen/SVD>

#include <algorithm>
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

// Events outermost: each input event is read once while it is in cache, and every row of it is computed
// before the next; the linear values of one event all come before its logarithms, so a log output sharing
// an index with a linear one still wins, as if the two passes ran over all events in turn.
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
    rows.reserve(size_t(n));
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
    std::vector<float> values(static_cast<size_t>(n));
    for (long long k = start; k < end; ++k)
    {
        const float* event = input + k * n;
        float* out = output + k * m;
        for (const Row& row : rows)
        {
            float v;
            if (row.compute)
            {
                const float* coefficients = mCoefficients + size_t(row.index) * size_t(n);
                v = 0.0f;
                for (int i = 0; i < n; ++i)
                    v += coefficients[i] * event[i];
            }
            else
            {
                v = event[row.index];
            }
            values[size_t(row.index)] = v;
            if (row.linear != -1)
                out[row.linear] = std::max(v, minimum);
        }
        for (const Row& row : rows)
        {
            if (row.log == -1)
                continue;
            const float v = values[size_t(row.index)];
            out[row.log] = v <= logThreshold ? logFloor : std::log10(v);
        }
    }
    return 0;
}

// The inverse of the matrix with every row divided by its diagonal, so that a matrix scaled by its
// detector gains inverts like its normalised form. A singular value near zero would blow the inverse up
// into huge coefficients; such a matrix is refused instead and the caller keeps what it had.
int CZarvoEventTransform::invertMatrix(const float* source, int count, float* result)
{
    if (count <= 0 || count > mSize || !source || !result)
        return 1;
    Eigen::MatrixXd matrix(count, count);
    for (int row = 0; row < count; ++row)
    {
        const double diagonal = source[row * count + row];
        for (int column = 0; column < count; ++column)
        {
            const double value = source[row * count + column];
            matrix(row, column) = diagonal != 0.0 ? value / diagonal : value;
        }
    }
    if (!matrix.allFinite())
        return 1;

    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(matrix, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::VectorXd& singular = svd.singularValues();
    const double largest = singular.size() > 0 ? singular(0) : 0.0;
    // The coefficients are single precision: below this the matrix is singular as far as they can tell.
    const double tolerance = largest * count * double(std::numeric_limits<float>::epsilon());
    if (!(largest > 0.0) || singular(count - 1) <= tolerance)
        return 1;

    const Eigen::MatrixXd inverse =
        svd.matrixV() * singular.cwiseInverse().asDiagonal() * svd.matrixU().transpose();
    if (!inverse.allFinite())
        return 1;
    for (int row = 0; row < count; ++row)
    {
        for (int column = 0; column < count; ++column)
            result[row * count + column] = float(inverse(row, column));
    }
    return 0;
}
