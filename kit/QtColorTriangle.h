// A hue ring around a saturation and value triangle: the widget with which the user picks a colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

class QtColorTriangle : public QWidget
{
    Q_OBJECT
public:
    enum DragMode
    {
        NoDrag = 0,
        DragHue = 1,
        DragTriangle = 2
    };

    // A corner of the colour computations: red, green and blue on 0..255, and its position.
    struct ColorVertex
    {
        double r = 0;
        double g = 0;
        double b = 0;
        QPointF point;
    };

    explicit QtColorTriangle(QWidget* parent = nullptr);

    QColor color() const { return mColor; }
    QSize sizeHint() const override { return QSize(100, 100); }
    int heightForWidth(int width) const override { return width; }

    int hue() const { return mHue; }
    int ringRadius() const { return mRingRadius; }
    QPointF hueVertex() const { return mHueVertex; }
    QPointF blackVertex() const { return mBlackVertex; }
    QPointF whiteVertex() const { return mWhiteVertex; }
    QPointF selector() const { return mSelector; }
    // The colour shown at a point in or on the triangle, with the corners where the widget now puts them.
    QColor colorAtPoint(const QPointF& point) const;
    // The pen of a marker drawn over the colour: white on dark colours, black on light ones.
    static QColor markerPenColor(const QColor& under);

    // The colour computations, free of any widget.
    static QPointF selectorForColor(const QColor& color, const QPointF& hue, const QPointF& black,
                                    const QPointF& white);
    static QColor colorAtPoint(const QPointF& point, const ColorVertex& a, const ColorVertex& b,
                               const ColorVertex& c);
    static QPointF clampToTriangle(const QPointF& point, const QPointF& hue, const QPointF& black,
                                   const QPointF& white, const QRect& rect);
    static double distanceFromCentre(const QPointF& point, const QRect& rect);
    static double angleFromCentre(const QPointF& point, const QRect& rect);
    static bool angleInSector(double p, double a1, double a2);
    static bool isBeyondEdge(double x, double y, double px, double py, double ax, double ay, double bx, double by);
    static int positionAlongEdge(double x, double y, double ax, double ay, double bx, double by);
    // Fills the triangle into the image, blending the corners' colours; what falls outside is left out.
    static void paintTriangle(QImage& image, ColorVertex a, ColorVertex b, ColorVertex c);
    // The hue ring of a contents rectangle of the given size, ring radius R, on the given background.
    static QImage renderRing(const QSize& size, int ringRadius, const QColor& background);

public slots:
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setAnglesFromHue();
    void setCornerAnglesFromHueAngle();
    void placeCorners();
    bool hueStep(const QPointF& point);
    void pickInTriangle(const QPointF& point, bool keepHue);

    QImage mBackground;
    double mHueAngle = 0;
    double mBlackAngle = 0;
    double mWhiteAngle = 0;
    QPointF mHueVertex;
    QPointF mBlackVertex;
    QPointF mWhiteVertex;
    QPointF mHueMarker;
    QColor mColor;
    int mHue = 0;
    bool mBackgroundStale = true;
    int mMarkerPenWidth = 0;
    int mMarkerSize = 0;
    int mRingRadius = 0;
    QPointF mSelector;
    DragMode mDragMode = NoDrag;
};
