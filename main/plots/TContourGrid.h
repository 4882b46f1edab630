// The density grid of a contour plot: event counts in 128 x 128 cells over the plot's full range, their
// Gaussian smoothing and the contour lines at successive halvings of the grid's maximum. A grid is a plain
// value: whoever computes on one owns it, so a smoothing pass and a drawing never share one.
#pragma once

#include <QLineF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <vector>

struct TContourLevel
{
    double level = 0.0;
    // In data coordinates, one line for each crossing pair of a cell.
    QVector<QLineF> lines;
};

class TContourGrid
{
public:
    static constexpr int kSize = 128;
    static constexpr int kLast = kSize - 1;

    TContourGrid();

    // Cell (x, y): x is the bin along the X parameter, y along the Y parameter.
    double& at(int x, int y) { return mValues[size_t(x) * kSize + size_t(y)]; }
    double at(int x, int y) const { return mValues[size_t(x) * kSize + size_t(y)]; }
    double* values() { return mValues.data(); }
    const double* values() const { return mValues.data(); }
    void clear();

    // Largest value after the last smoothing; 1 until then.
    double maximum = 1.0;
    // The plot's world-to-pixel mapping when the grid was built; its lines are drawn with it.
    QTransform mapping;
    // The data range the cells cover: left/right along X, bottom/top along Y (top above bottom).
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    // The kernel's sigma in cells, taken when the grid was built; below 0.1 the counts stay raw.
    double sigma = 0.0;

    bool hasRange() const { return right - left > 0.0 && top - bottom > 0.0; }
    // The index of an event's cell in values(): events beyond the range land in the outermost cells,
    // values that are not numbers nowhere (-1).
    int cellOf(double x, double y) const
    {
        const double column = (x - left) * mScaleX;
        const double row = (y - bottom) * mScaleY;
        if (column != column || row != row)
            return -1;
        const int c = column <= 0.0 ? 0 : column >= double(kLast) ? kLast : int(column);
        const int r = row <= 0.0 ? 0 : row >= double(kLast) ? kLast : int(row);
        return c * kSize + r;
    }
    // Counts one event in its cell.
    void add(double x, double y)
    {
        const int cell = cellOf(x, y);
        if (cell >= 0)
            mValues[size_t(cell)] += 1.0;
    }
    // Sets the range the cells cover and empties them.
    void setRange(double left, double right, double bottom, double top);

    // Convolves the grid with a Gaussian of the given sigma (cells) through the 256 x 256 Fourier
    // transform, or keeps the raw counts below 0.1; sets the maximum either way.
    void smooth(double sigma);
    // The lines at maximum / 2, / 4, ... for at most that many levels, ending below 1e-100; none when the
    // range is empty.
    QVector<TContourLevel> contourLevels(int count) const;
    // The lines of one level.
    void addContourLines(double level, QVector<QLineF>& lines) const;

private:
    std::vector<double> mValues;
    double mScaleX = 0.0;
    double mScaleY = 0.0;
};
