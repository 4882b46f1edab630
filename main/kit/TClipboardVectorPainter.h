// A painter whose picture goes onto the clipboard, as SVG and as PNG, when the painter is destroyed.
#pragma once

#include <QPainter>
#include <QPicture>
#include <QSize>

#include <memory>

class TClipboardVectorPainter : public QPainter
{
public:
    explicit TClipboardVectorPainter(const QSize& size);
    ~TClipboardVectorPainter();
    TClipboardVectorPainter(const TClipboardVectorPainter&) = delete;
    TClipboardVectorPainter& operator=(const TClipboardVectorPainter&) = delete;

    static constexpr const char* svgMimeType = "image/svg+xml";

private:
    QSize mSize;
    std::unique_ptr<QPicture> mPicture;
};
