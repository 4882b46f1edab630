// The paint engine of the vector copy device: it hands every painting operation, with the painter's state,
// on to a recording of its own, so that one painting can be played back into several formats.
#pragma once

#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QRect>

class TEmfPaintEngine : public QPaintEngine
{
public:
    TEmfPaintEngine();
    ~TEmfPaintEngine() override;

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawPath(const QPainterPath& path) override;
    void drawPoints(const QPoint* points, int count) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
    void drawTextItem(const QPointF& position, const QTextItem& item) override;
    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    Type type() const override;

    // The last finished recording; null while one is open or before the first has ended.
    const QPicture* recording() const;
    int dpiX() const { return mPicture.logicalDpiX(); }
    int dpiY() const { return mPicture.logicalDpiY(); }

private:
    // False, with a warning, outside begin and end.
    bool mayDraw(const char* operation);

    QPicture mPicture;
    QPainter mRecorder;
    bool mFinished = false;
};
