// The plate map's views and the well tool tip: they paint the window's plate model and forward the mouse.
#pragma once

#include <QLabel>
#include <QWidget>

class TAKelvara;

class TKelvaraPlateGrid : public QWidget
{
public:
    TKelvaraPlateGrid(TAKelvara& window, QWidget* parent);
    int CellSize = 21;
    // The grid cell (row, column; 0 the headers) under a point, clamped into the grid.
    QPoint CellAt(QPoint point) const;
    QRect CellRect(int row, int column) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAKelvara& mWindow;
};

class TKelvaraTubeView : public QWidget
{
public:
    TKelvaraTubeView(TAKelvara& window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAKelvara& mWindow;
};

// A frameless popup label: Courier New 8, at most 300 wide, in the tip's colour.
class TKelvaraTip : public QLabel
{
public:
    TKelvaraTip();
    void ShowAt(const QString& text, QColor colour, QPoint global);
};
