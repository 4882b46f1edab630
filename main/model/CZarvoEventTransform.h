// The square compensation matrix of a run and its arithmetic: compensated linear values and their logarithms.
#pragma once

#include <QObject>
#include <QVector>

class CZarvoEventTransform
{
public:
    CZarvoEventTransform();
    virtual ~CZarvoEventTransform();

    CZarvoEventTransform(const CZarvoEventTransform&) = delete;
    CZarvoEventTransform& operator=(const CZarvoEventTransform&) = delete;

    virtual int initialize(int size, int stride);
    virtual int setCoefficient(int row, int column, float value);
    virtual int resetToIdentity();
    virtual int setLinearOutputMap(QVector<int> map);
    virtual int setLogOutputMap(QVector<int> map);
    virtual void setModified(bool modified);

    float coefficient(int row, int column);
    int size() const { return mSize; }
    int stride() const { return mStride; }
    bool isModified() const { return mModified; }
    bool isRowChanged(int row) const;
    // True when every row is the identity; the matrix and maps are made first, so that transform() may then
    // be called by several threads at once.
    bool isIdentity();

    int transform(int end, int start, const float* input, float* output, bool allRows, bool apply);
    int invertMatrix(const float* source, int count, float* result);

private:
    int ensureMatrix();
    int ensureMaps();
    int setOutputMap(int*& target, const QVector<int>& map);
    bool isIdentityRow(int row) const;

    int mSize = 0;
    int mStride = 0;
    float* mCoefficients = nullptr;
    unsigned char* mRowChanged = nullptr;
    int* mLinearOutputIndex = nullptr;
    int* mLogOutputIndex = nullptr;
    float mMinimumValue = 0.0f;
    float mLogFloor = 0.0f;
    bool mModified = true;
};

Q_DECLARE_INTERFACE(CZarvoEventTransform, "com.zarvo.quorla.CZarvoEventTransform")
