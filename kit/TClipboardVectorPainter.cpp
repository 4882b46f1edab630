#include "kit/TClipboardVectorPainter.h"

#include "kit/TEmfGenerator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// The painting is recorded once and replayed three times: as SVG and PDF for programs that take vector
// pictures (office suites keep them sharp at any size) and as a bitmap for those that only paste images.
TClipboardVectorPainter::TClipboardVectorPainter(const QSize& size)
    : mGenerator(std::make_unique<TEmfGenerator>(size))
{
    begin(mGenerator.get());
}

TClipboardVectorPainter::~TClipboardVectorPainter()
{
    finish();
}

bool TClipboardVectorPainter::finish()
{
    if (mFinished)
        return mError.isEmpty();
    mFinished = true;
    if (isActive())
        end();
    const TEmfOutput output = mGenerator->playBack();
    mError = output.error;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return output.ok();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!output.ok())
    {
        // Whatever was there before is not what the user asked to paste.
        clipboard->clear();
        return false;
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(svgMimeType), output.svg);
    if (!output.pdf.isEmpty())
        data->setData(QString::fromLatin1(pdfMimeType), output.pdf);
    if (!output.image.isNull())
        data->setImageData(output.image);
    clipboard->setMimeData(data);
    return true;
}
