// The floating results box of one plot: title strip, caption, gating line, close button and the grid of
// statistics; moved by its body and sized from its right and bottom edges, every change told at once.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTableWidget;
class QToolButton;

class TResultsBox : public QWidget
{
    Q_OBJECT
public:
    TResultsBox(int plot, QWidget* parent);

    enum TZone
    {
        zNone,
        zRight,
        zBottom,
        zCorner,
    };
    // The hot zones are the last 8 pixels before the right and the bottom edge; the right edge only below
    // the title strip while only hovering.
    static TZone ZoneAt(QSize size, QPoint point, bool hovering);
    static Qt::CursorShape ShapeOf(TZone zone);
    // A move's new place: left at least 1, the box wholly inside the area.
    static QPoint ClampedPlace(QPoint wanted, QSize box, QSize area);
    // Sizes are accepted above 120 x 90.
    static bool AcceptsSize(QSize size) { return size.width() > 120 && size.height() > 90; }

    int Plot() const { return mPlot; }
    QWidget* Shape = nullptr;
    QLabel* LbResultsBox = nullptr;
    QLabel* LbGatedBy = nullptr;
    QLabel* LbBaseHistoStats = nullptr;
    QToolButton* Button = nullptr;
    QTableWidget* listBox = nullptr;

    // Told after every move or size change made by the user, and by the close button.
    std::function<void(int plot)> OnPlaceChanged;
    std::function<void(int plot)> OnCloseClicked;

    // The grid as texts, header row first.
    std::vector<QStringList> Rows() const;
    void SetRows(const QStringList& header, const std::vector<QStringList>& rows, bool histogram);
    // One row by name: replaced, or placed as the engine's rows are (before "All Events").
    void PutRow(const QStringList& row, int count);
    int FindRow(const QString& name) const;

    // The mouse as the box takes it, in the box's coordinates (tests drive these).
    void BoxMouseDown(QPoint point);
    void BoxMouseMove(QPoint point);
    void BoxMouseUp(QPoint point);
    // The user's size, refused below the limits; the grid follows.
    bool ResizeBox(QSize size);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    int mPlot;
    TZone mSizing = zNone;
    bool mMoving = false;
    QPoint mStart;
    QSize mStartSize;
};
