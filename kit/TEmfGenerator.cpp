/*
 * Offers a paint device whose engine records the painting, and then replays that one recording
 * into an SVG generator, a PDF writer or an image. A QPainter must have begun and ended on the
 * device before any output is asked for, because the recording is null until then. Each output is
 * set to the recording's own resolution, so that a pixel means the same length in all of them. The
 * writers change nothing in the generator and can be called repeatedly and in any order.
 */
#include "kit/TEmfGenerator.h"

#include "kit/TEmfPaintEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSvgGenerator>
#include <QtDebug>

namespace
{
// The class is not a QObject and has no tr of its own; the context string must match the one in
// the translation files.
QString tr(const char* text)
{
    return QCoreApplication::translate("TEmfGenerator", text);
}

// Returns false every time, so that a caller can store the reason and leave in one statement. A
// null error drops the text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

TEmfGenerator::TEmfGenerator(const QSize& size)
    : mSize(size), mEngine(std::make_unique<TEmfPaintEngine>())
{
}

// Defined here, where TEmfPaintEngine is a complete type, as the unique_ptr needs to delete it.
TEmfGenerator::~TEmfGenerator() = default;

QPaintEngine* TEmfGenerator::paintEngine() const
{
    // Still owned by the generator; the painter only borrows it.
    return mEngine.get();
}

const QPicture* TEmfGenerator::picture() const
{
    return mEngine->recording();
}

// Millimetres and resolutions are those of the recording, the screen's; the device pixel ratio the painter
// asks for is the plain one of every device.
int TEmfGenerator::metric(PaintDeviceMetric metric) const
{
    switch (metric)
    {
    case PdmWidth:
        return mSize.width();
    case PdmHeight:
        return mSize.height();
    case PdmWidthMM:
        // Cut down to whole millimetres: 1000 pixels at 96 dpi are 264.58 mm and give 264.
        return int(mSize.width() * 25.4 / mEngine->dpiX());
    case PdmHeightMM:
        return int(mSize.height() * 25.4 / mEngine->dpiY());
    case PdmNumColors:
        return 65536;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return mEngine->dpiX();
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return mEngine->dpiY();
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects this metric multiplied by its fixed scale, so the bare scale stands for a
        // ratio of 1.
        return int(devicePixelRatioFScale());
    default:
        qWarning("TEmfGenerator: invalid metric requested");
        return 0;
    }
}

bool TEmfGenerator::writeSvg(QIODevice* device, QString* error) const
{
    const QPicture* recorded = picture();
    if (!recorded)
        return fail(error, tr("Nothing has been painted."));
    QSvgGenerator generator;
    generator.setOutputDevice(device);
    generator.setSize(mSize);
    // With the view box equal to the size, one SVG unit is one pixel of the recording.
    generator.setViewBox(QRect(QPoint(0, 0), mSize));
    // At the recording's resolution a pixel stays a pixel and a font keeps its size: the playback scales
    // by the ratio of the two.
    generator.setResolution(mEngine->dpiX());
    QPainter painter;
    if (!device || !painter.begin(&generator))
        return fail(error, tr("The SVG picture could not be written."));
    // QPicture::play is not const, so a copy is played; the data is implicitly shared, which keeps
    // the copy cheap.
    QPicture(*recorded).play(&painter);
    painter.end();
    return true;
}

bool TEmfGenerator::writePdf(QIODevice* device, QString* error) const
{
    const QPicture* recorded = picture();
    if (!recorded)
        return fail(error, tr("Nothing has been painted."));
    // Tested here and not in writeSvg, which accepts a flat picture such as a single horizontal
    // line.
    if (mSize.isEmpty())
        return fail(error, tr("A picture without height or width has no PDF page."));
    // The device has to be open already: a closed one does not count as writable.
    if (!device || !device->isWritable())
        return fail(error, tr("The PDF document could not be written."));
    QPdfWriter writer(device);
    const int dpi = mEngine->dpiX();
    writer.setResolution(dpi);
    // The page is the picture's size in points, which PDF pages take whole.
    const QSizeF points(mSize.width() * 72.0 / dpi, mSize.height() * 72.0 / dpi);
    // At 96 dpi, 800 x 600 pixels become 600 x 450 points. ExactMatch keeps Qt from swapping in a
    // standard paper size that is nearly the same.
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(error, tr("The PDF document could not be written."));
    QPicture(*recorded).play(&painter);
    painter.end();
    return true;
}

// On white, as a paste into a document expects.
bool TEmfGenerator::renderImage(QImage& image, QString* error) const
{
    // Cleared first, so that an early failure leaves a null image and not the caller's old one.
    image = QImage();
    const QPicture* recorded = picture();
    if (!recorded)
        return fail(error, tr("Nothing has been painted."));
    if (mSize.isEmpty())
        return fail(error, tr("A picture without height or width has no bitmap."));
    image = QImage(mSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return fail(error, tr("There is not enough memory for a bitmap of %1 x %2 pixels.")
                               .arg(mSize.width())
                               .arg(mSize.height()));
    // At the recording's resolution, for the playback not to scale it.
    image.setDotsPerMeterX(qRound(mEngine->dpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(mEngine->dpiY() / 0.0254));
    // A new QImage has uninitialised pixels, so the fill must precede the playback.
    image.fill(Qt::white);
    QPainter painter(&image);
    QPicture(*recorded).play(&painter);
    return true;
}

TEmfOutput TEmfGenerator::playBack() const
{
    TEmfOutput output;
    QBuffer svg(&output.svg);
    svg.open(QIODevice::WriteOnly);
    if (!writeSvg(&svg, &output.error))
        return output;
    // Leaves the error empty, so ok() is true with only the SVG filled in.
    if (mSize.isEmpty())
        return output;
    QBuffer pdf(&output.pdf);
    pdf.open(QIODevice::WriteOnly);
    if (!writePdf(&pdf, &output.error))
        return output;
    // The result needs no test: on failure the reason is already in output.error, and the image
    // stays null.
    renderImage(output.image, &output.error);
    return output;
}
