// The paint device of a plot's vector copy: what is painted on it is recorded once and played back as SVG,
// as PDF and as a bitmap.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class QPicture;
class TEmfPaintEngine;

// One recording in the formats a paste may ask for; error says why it could not be made.
struct TEmfOutput
{
    QByteArray svg;
    QByteArray pdf;
    // Null for a picture without height.
    QImage image;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

class TEmfGenerator : public QPaintDevice
{
public:
    explicit TEmfGenerator(const QSize& size);
    ~TEmfGenerator() override;
    TEmfGenerator(const TEmfGenerator&) = delete;
    TEmfGenerator& operator=(const TEmfGenerator&) = delete;

    QPaintEngine* paintEngine() const override;
    QSize size() const { return mSize; }
    // The finished recording; null while painting or before anything was painted.
    const QPicture* picture() const;

    // Each false, with the reason in error, when there is no finished recording or the output fails.
    bool writeSvg(QIODevice* device, QString* error = nullptr) const;
    bool writePdf(QIODevice* device, QString* error = nullptr) const;
    bool renderImage(QImage& image, QString* error = nullptr) const;
    // All three; no PDF and no bitmap for a picture without height, which has no page to fill.
    TEmfOutput playBack() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize mSize;
    std::unique_ptr<TEmfPaintEngine> mEngine;
};
