// A painter whose picture goes onto the clipboard, as SVG, PDF and PNG, when it is finished or destroyed.
#pragma once

#include <QPainter>
#include <QSize>
#include <QString>

#include <memory>

class TEmfGenerator;

class TClipboardVectorPainter : public QPainter
{
public:
    explicit TClipboardVectorPainter(const QSize& size);
    ~TClipboardVectorPainter();
    TClipboardVectorPainter(const TClipboardVectorPainter&) = delete;
    TClipboardVectorPainter& operator=(const TClipboardVectorPainter&) = delete;

    // Ends the painting and fills the clipboard; false, with the clipboard emptied and the reason in
    // errorString, when the picture could not be made. Only the first call does anything.
    bool finish();
    QString errorString() const { return mError; }

    static constexpr const char* svgMimeType = "image/svg+xml";
    static constexpr const char* pdfMimeType = "application/pdf";

private:
    std::unique_ptr<TEmfGenerator> mGenerator;
    bool mFinished = false;
    QString mError;
};
