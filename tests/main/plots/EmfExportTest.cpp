// The vector copy: the device's metrics, one recording played back as SVG, PDF and bitmap that agree with
// a painter drawing directly and pass independent readers, independent recordings without temporary files,
// failures that are reported, and the plot's copy on the clipboard.
#include "PlotFixtures.h"
#include "PlotXmlSupport.h"
#include "../regions/PlotTestSupport.h"
#include "VectorToolsSupport.h"

#include "kit/TClipboardVectorPainter.h"
#include "kit/TEmfGenerator.h"
#include "plots/TPlotBase.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
QStringList gWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        gWarnings << text;
}

// The warnings written while it lives.
struct TWarningCollector
{
    TWarningCollector()
    {
        gWarnings.clear();
        previous = qInstallMessageHandler(collectWarnings);
    }
    ~TWarningCollector() { qInstallMessageHandler(previous); }
    QtMessageHandler previous = nullptr;
};

class TMetricProbe : public TEmfGenerator
{
public:
    using TEmfGenerator::TEmfGenerator;
    int ask(PaintDeviceMetric metric) const { return TEmfGenerator::metric(metric); }
};

using TScript = std::function<void(QPainter&)>;

// The script painted through a generator of that size and played back as its bitmap.
QImage throughGenerator(const QSize& size, const TScript& script, TEmfOutput* output = nullptr)
{
    TEmfGenerator generator(size);
    {
        QPainter painter(&generator);
        script(painter);
    }
    const TEmfOutput result = generator.playBack();
    if (output)
        *output = result;
    return result.image;
}

// The script painted straight onto white.
QImage direct(const QSize& size, const TScript& script)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    script(painter);
    return image;
}

// Pixels whose colours differ by more than the tolerance in any channel.
int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
        {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                ++count;
        }
    return count;
}

// Blocks of 4 x 4 pixels whose mean grey differs by more than 48: the readers place and smooth glyphs and
// lines a little differently.
int differingBlocks(const QImage& a, const QImage& b)
{
    auto grey = [](const QImage& image, int x0, int y0)
    {
        int sum = 0;
        for (int y = y0; y < y0 + 4; ++y)
            for (int x = x0; x < x0 + 4; ++x)
                sum += qGray(image.pixel(x, y));
        return sum / 16;
    };
    int count = 0;
    for (int y = 0; y + 4 <= a.height(); y += 4)
        for (int x = 0; x + 4 <= a.width(); x += 4)
            count += std::abs(grey(a, x, y) - grey(b, x, y)) > 48 ? 1 : 0;
    return count;
}

bool near(QRgb pixel, const QColor& colour, int tolerance = 8)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The readers round a size given in millimetres or points up to whole pixels.
bool aboutTheSize(const QImage& image, const QSize& size)
{
    return image.width() >= size.width() && image.width() <= size.width() + 1 && image.height() >= size.height() &&
           image.height() <= size.height() + 1;
}

// A red block at (10, 10, 50, 30) and a line of text on a 120 x 80 picture.
void redBlockAndText(QPainter& painter)
{
    painter.fillRect(QRect(10, 10, 50, 30), Qt::red);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    painter.drawText(QPointF(10, 70), QStringLiteral("CD4 FITC"));
}

// A run's analysed plot shown at a size, as the copy tests need it.
std::unique_ptr<TPlotBase> shownPlot(TAnalysedPlots& fixture, const QString& name, const QSize& size)
{
    auto plot = fixture.plot(name);
    resizePlot(*plot, size);
    return plot;
}

QByteArray clipboardData(const char* mimeType)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(mimeType)) : QByteArray();
}
} // namespace

// Width and height as given; millimetres and resolutions from the screen the recording is made for; any
// other question is answered 0 with a warning, but the painter's own pixel-ratio questions are answered.
TEST(EmfGenerator, AnswersTheDeviceMetrics)
{
    TMetricProbe device(QSize(250, 187));
    QPicture screen;
    const int dpiX = screen.logicalDpiX();
    const int dpiY = screen.logicalDpiY();
    const struct
    {
        QPaintDevice::PaintDeviceMetric metric;
        int expected;
    } cases[] = {
        {QPaintDevice::PdmWidth, 250},
        {QPaintDevice::PdmHeight, 187},
        {QPaintDevice::PdmWidthMM, int(250 * 25.4 / dpiX)},
        {QPaintDevice::PdmHeightMM, int(187 * 25.4 / dpiY)},
        {QPaintDevice::PdmNumColors, 65536},
        {QPaintDevice::PdmDepth, 32},
        {QPaintDevice::PdmDpiX, dpiX},
        {QPaintDevice::PdmDpiY, dpiY},
        {QPaintDevice::PdmPhysicalDpiX, dpiX},
        {QPaintDevice::PdmPhysicalDpiY, dpiY},
        {QPaintDevice::PdmDevicePixelRatio, 1},
    };
    TWarningCollector warnings;
    for (const auto& c : cases)
        EXPECT_EQ(device.ask(c.metric), c.expected) << "metric " << int(c.metric);
    EXPECT_TRUE(gWarnings.isEmpty()) << gWarnings.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(device.ask(QPaintDevice::PaintDeviceMetric(0)), 0);
    EXPECT_EQ(gWarnings, QStringList{QStringLiteral("TEmfGenerator: invalid metric requested")});
    EXPECT_EQ(device.paintEngine()->type(), QPaintEngine::Type(50));
    EXPECT_EQ(device.devType(), 0) << "the generic device type";
}

// What the recording plays back is what the painter would have drawn: transforms, clips set under other
// transforms, clips restored, text, pictures, transparency, pens and points.
TEST(EmfGenerator, PlaysBackWhatAPainterDrawsDirectly)
{
    QPixmap tile(12, 8);
    tile.fill(QColor(0, 128, 255));
    QImage translucent(20, 20, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 100));
    const struct
    {
        const char* what;
        TScript script;
    } cases[] = {
        {"rectangle turned by 45 degrees",
         [](QPainter& p)
         {
             p.translate(60, 40);
             p.rotate(45);
             p.setPen(QPen(Qt::black, 2));
             p.setBrush(Qt::blue);
             p.drawRect(QRectF(-25, -12, 50, 24));
             p.drawEllipse(QRectF(-10, -20, 20, 40));
         }},
        {"clip set before the transform changed",
         [](QPainter& p)
         {
             p.translate(5, 5);
             p.setClipRect(QRect(10, 10, 50, 40));
             p.translate(30, 0);
             p.fillRect(QRect(-40, -10, 200, 100), Qt::red);
         }},
        {"restore brings back the outer clip",
         [](QPainter& p)
         {
             p.save();
             p.setClipRect(QRect(0, 0, 70, 80));
             p.save();
             p.setClipRect(QRect(30, 0, 90, 80), Qt::IntersectClip);
             p.restore();
             p.fillRect(QRect(0, 0, 120, 80), Qt::darkGreen);
             p.restore();
             p.fillRect(QRect(100, 0, 20, 20), Qt::magenta);
         }},
        {"text", [](QPainter& p) { redBlockAndText(p); }},
        {"pixmap, tiles and a translucent image",
         [&](QPainter& p)
         {
             p.drawPixmap(QPointF(5, 5), tile);
             p.drawTiledPixmap(QRect(30, 5, 40, 30), tile);
             p.translate(10, 10);
             p.drawImage(QPointF(60, 40), translucent);
         }},
        {"opacity, dashes, antialiasing and points",
         [](QPainter& p)
         {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.setOpacity(0.5);
             p.fillRect(QRect(0, 0, 60, 40), Qt::blue);
             p.setOpacity(1.0);
             p.setPen(QPen(Qt::darkRed, 3, Qt::DashLine, Qt::RoundCap));
             p.drawPolyline(QPolygonF({{5, 70}, {40, 45}, {80, 70}, {115, 45}}));
             p.setPen(QPen(Qt::black, 3));
             p.drawPoint(QPointF(100.5, 10.5));
             p.setRenderHint(QPainter::Antialiasing, false);
             p.setPen(QPen(Qt::black, 0));
             p.drawPoint(QPoint(110, 20));
         }},
        {"path and polygon fill rules",
         [](QPainter& p)
         {
             QPainterPath path;
             path.addEllipse(QRectF(5, 5, 50, 50));
             path.addEllipse(QRectF(15, 15, 30, 30));
             p.setBrush(Qt::darkCyan);
             p.drawPath(path);
             const QPolygonF star({{70, 5}, {115, 70}, {60, 30}, {115, 30}, {70, 70}});
             p.drawPolygon(star, Qt::WindingFill);
         }},
    };
    const QSize size(120, 80);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QImage recorded = throughGenerator(size, c.script);
        ASSERT_FALSE(recorded.isNull());
        const QImage expected = direct(size, c.script);
        EXPECT_LE(differingPixels(recorded, expected, 24), 12);
        EXPECT_GT(differingPixels(expected, direct(size, [](QPainter&) {}), 0), 0) << "the script draws";
    }
}

// The SVG is well-formed and drawn by rsvg-convert, the PDF has one page of the picture's size at the
// screen's resolution that pdftoppm draws, and both show the block and the text where the bitmap has them.
TEST(EmfGenerator, VectorFormatsPassIndependentReaders)
{
    TEmfOutput output;
    const QImage image = throughGenerator(QSize(120, 80), redBlockAndText, &output);
    ASSERT_TRUE(output.ok()) << output.error.toStdString();
    ASSERT_EQ(image.size(), QSize(120, 80));
    EXPECT_TRUE(near(image.pixel(20, 20), Qt::red));
    EXPECT_TRUE(near(image.pixel(100, 30), Qt::white));

    EXPECT_EQ(plotxml::xmllintComplaint(output.svg), QString());
    QString complaint;
    const QImage svg = vectortools::svgRendered(output.svg, &complaint);
    ASSERT_FALSE(svg.isNull()) << complaint.toStdString();
    EXPECT_TRUE(aboutTheSize(svg, QSize(120, 80))) << "rsvg-convert draws at the screen's 96 dots per inch";
    EXPECT_TRUE(near(svg.pixel(20, 20), Qt::red));
    EXPECT_EQ(qAlpha(svg.pixel(100, 30)), 0);

    const QString info = vectortools::pdfInfo(output.pdf, &complaint);
    ASSERT_FALSE(info.isEmpty()) << complaint.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+90 x 60 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QImage page = vectortools::pdfRendered(output.pdf, QPicture().logicalDpiX(), &complaint);
    ASSERT_TRUE(aboutTheSize(page, QSize(120, 80))) << complaint.toStdString();
    EXPECT_TRUE(near(page.pixel(20, 20), Qt::red));
    EXPECT_TRUE(near(page.pixel(100, 30), Qt::white));
    int ink = 0;
    for (int x = 5; x < 80; ++x)
        for (int y = 58; y < 75; ++y)
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 20) << "the text is on the page";
}

// Recordings open at the same time keep their own pictures, also while no temporary folder can be
// written; a new recording on the same device starts afresh.
TEST(EmfGenerator, RecordingsAreIndependentAndNeedNoTemporaryFile)
{
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/folder");
    QPixmap red(30, 30), blue(30, 30);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    TEmfGenerator first(QSize(60, 40)), second(QSize(60, 40));
    QPainter a(&first), b(&second);
    a.drawPixmap(0, 0, red);
    b.drawPixmap(30, 10, blue);
    a.end();
    b.end();
    const TEmfOutput one = first.playBack();
    const TEmfOutput two = second.playBack();
    qputenv("TMPDIR", oldTemp);
    ASSERT_TRUE(one.ok() && two.ok());
    EXPECT_TRUE(near(one.image.pixel(10, 10), Qt::red));
    EXPECT_TRUE(near(one.image.pixel(45, 25), Qt::white));
    EXPECT_TRUE(near(two.image.pixel(10, 10), Qt::white));
    EXPECT_TRUE(near(two.image.pixel(45, 25), Qt::blue));

    {
        QPainter again(&first);
        again.fillRect(QRect(40, 0, 20, 40), Qt::green);
    }
    const QImage replaced = first.playBack().image;
    EXPECT_TRUE(near(replaced.pixel(10, 10), Qt::white)) << "the first recording is gone";
    EXPECT_TRUE(near(replaced.pixel(50, 20), Qt::green));
}

// Nothing painted, an output that cannot be written and a device that cannot be painted on are failures
// with a reason, never an empty success; drawing outside a recording is refused with a warning.
TEST(EmfGenerator, FailuresAreReported)
{
    TEmfGenerator unpainted(QSize(40, 30));
    EXPECT_FALSE(unpainted.playBack().ok());

    TEmfGenerator painted(QSize(40, 30));
    {
        QPainter painter(&painted);
        painter.fillRect(QRect(0, 0, 10, 10), Qt::black);
    }
    QByteArray bytes("kept");
    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_FALSE(painted.writeSvg(&readOnly, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(painted.writePdf(&readOnly, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytes, QByteArray("kept"));

    TEmfGenerator negative(QSize(-5, 30));
    QPainter refused;
    {
        TWarningCollector quiet;
        EXPECT_FALSE(refused.begin(&negative));
    }
    EXPECT_FALSE(negative.playBack().ok());

    TWarningCollector warnings;
    const QRectF rect(0, 0, 5, 5);
    painted.paintEngine()->drawRects(&rect, 1);
    EXPECT_EQ(gWarnings.size(), 1);
    EXPECT_TRUE(near(painted.playBack().image.pixel(20, 20), Qt::white)) << "the finished recording is kept";

    QApplication::clipboard()->setText(QStringLiteral("older"));
    TClipboardVectorPainter clipboard(QSize(-1, 10));
    EXPECT_FALSE(clipboard.finish());
    EXPECT_FALSE(clipboard.errorString().isEmpty());
    EXPECT_NE(QApplication::clipboard()->text(), QStringLiteral("older")) << "no older picture to paste";
}

// A picture without height is an SVG only: no page and no bitmap can hold it.
TEST(EmfGenerator, APictureWithoutHeightIsOnlySvg)
{
    TEmfOutput output;
    const QImage image = throughGenerator(QSize(250, 0), [](QPainter& p) { p.drawLine(0, 0, 250, 0); }, &output);
    EXPECT_TRUE(output.ok()) << output.error.toStdString();
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(output.pdf.isEmpty());
    EXPECT_EQ(plotxml::xmllintComplaint(output.svg), QString());

    QApplication::clipboard()->clear();
    {
        TClipboardVectorPainter painter(QSize(250, 0));
        EXPECT_TRUE(painter.finish());
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(TClipboardVectorPainter::svgMimeType)));
    EXPECT_FALSE(data->hasFormat(QString::fromLatin1(TClipboardVectorPainter::pdfMimeType)));
    EXPECT_FALSE(data->hasImage());
}

// The plot's copy is 250 wide with the height truncated, as SVG, PDF and bitmap that independent readers
// take and that show the same picture.
TEST(PlotVectorCopy, ClipboardHoldsSvgPdfAndBitmap250Wide)
{
    TAnalysedPlots fixture;
    auto plot = shownPlot(fixture, QStringLiteral("First"), QSize(400, 301));
    QApplication::clipboard()->clear();
    plot->copyPlot(false);

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QImage bitmap = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(bitmap.size(), QSize(250, 188));
    const QByteArray svg = clipboardData(TClipboardVectorPainter::svgMimeType);
    const QByteArray pdf = clipboardData(TClipboardVectorPainter::pdfMimeType);
    EXPECT_EQ(plotxml::xmllintComplaint(svg), QString());
    QString complaint;
    const QImage drawn = vectortools::svgRendered(svg, &complaint);
    ASSERT_TRUE(aboutTheSize(drawn, QSize(250, 188))) << complaint.toStdString();
    const QString info = vectortools::pdfInfo(pdf, &complaint);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+188 x 141 pts"))))
        << info.toStdString() << complaint.toStdString();

    // Drawn by the readers at the bitmap's size, SVG and PDF show the same frame, axes and labels.
    const QImage page = vectortools::pdfRendered(pdf, QPicture().logicalDpiX(), &complaint);
    ASSERT_TRUE(aboutTheSize(page, bitmap.size())) << complaint.toStdString();
    QImage onWhite(bitmap.size(), QImage::Format_ARGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, drawn);
    const QImage white = direct(bitmap.size(), [](QPainter&) {});
    const int inked = differingBlocks(bitmap, white);
    EXPECT_GT(inked, 300);
    EXPECT_LT(differingBlocks(bitmap, page.copy(bitmap.rect())), inked / 10);
    EXPECT_LT(differingBlocks(bitmap, onWhite), inked / 10);
}

// Each copy is a picture of its own; the clipboard keeps the last.
TEST(PlotVectorCopy, TwoCopiesAreIndependent)
{
    TAnalysedPlots fixture;
    auto plot = shownPlot(fixture, QStringLiteral("First"), QSize(300, 300));
    plot->copyPlot(false);
    const QByteArray firstSvg = clipboardData(TClipboardVectorPainter::svgMimeType);
    const QImage firstImage = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());

    plot->setPlotName(QStringLiteral("Second"));
    resizePlot(*plot, QSize(300, 150));
    plot->copyPlot(false);
    const QByteArray secondSvg = clipboardData(TClipboardVectorPainter::svgMimeType);
    const QImage secondImage = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());

    EXPECT_TRUE(firstSvg.contains(">Plot First, ungated<"));
    EXPECT_FALSE(firstSvg.contains("Second"));
    EXPECT_TRUE(secondSvg.contains(">Plot Second, ungated<"));
    EXPECT_FALSE(secondSvg.contains("First"));
    EXPECT_EQ(firstImage.size(), QSize(250, 250));
    EXPECT_EQ(secondImage.size(), QSize(250, 125));
}
