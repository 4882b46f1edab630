// A paint device that keeps what a painter hands it: the images drawn, the number of single points and
// the lines, as the painter passes them on.
#pragma once

#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPoint>

#include <utility>
#include <vector>

// Claims all features so that QPainter passes primitives on instead of emulating them. Recordings
// add up over successive painters, since begin clears nothing.
class TRecordingEngine : public QPaintEngine
{
public:
    TRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // State changes are dropped, so pen, clip and transform are not recorded with what is drawn.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF& rect, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        // Keeps the image and its top-left corner rounded to whole pixels, so (2.6, 3.2) becomes
        // (3, 3); target size and source rectangle are lost.
        images.push_back({rect.topLeft().toPoint(), image});
    }
    void drawPoints(const QPointF*, int count) override { points += count; }
    void drawPoints(const QPoint*, int count) override { points += count; }
    // Integer lines arrive here too, because the base class converts them to QLineF.
    void drawLines(const QLineF* drawn, int count) override
    {
        lines.insert(lines.end(), drawn, drawn + count);
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<std::pair<QPoint, QImage>> images;
    int points = 0;
    std::vector<QLineF> lines;
};

class TRecordingDevice : public QPaintDevice
{
public:
    explicit TRecordingDevice(QSize size)
        : mSize(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet must hand out a pointer that can be written
    // through.
    mutable TRecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric)
        {
        case PdmWidth:
            return mSize.width();
        case PdmHeight:
            return mSize.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as a fixed-point number, so a ratio of 1 is the scale factor
            // itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 96;
        }
    }

private:
    QSize mSize;
};
