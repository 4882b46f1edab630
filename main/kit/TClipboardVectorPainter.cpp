#include "kit/TClipboardVectorPainter.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSvgGenerator>

// The painting is recorded once and replayed twice: as SVG for programs that take vector pictures
// (office suites keep it sharp at any size) and as a bitmap for those that only paste images.
TClipboardVectorPainter::TClipboardVectorPainter(const QSize& size)
    : mSize(size), mPicture(std::make_unique<QPicture>())
{
    begin(mPicture.get());
}

TClipboardVectorPainter::~TClipboardVectorPainter()
{
    end();
    QByteArray svg;
    {
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(mSize);
        generator.setViewBox(QRect(QPoint(0, 0), mSize));
        QPainter painter(&generator);
        mPicture->play(&painter);
    }
    QImage image(mSize.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        mPicture->play(&painter);
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(svgMimeType), svg);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}
