// The toolkit's canvas over a QPainter: pens, brushes and fonts as the toolkit kept them (BGR colours,
// its pen styles, point sizes at 96 dots per inch), rectangles and ellipses without their right and bottom
// edges, text placed by its top left corner and turned by an escapement in tenths of a degree.
#pragma once

#include "vcl/TVclFormat.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class QImage;
class QPainter;

namespace Vcl
{
enum TPenStyle
{
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};

enum TBrushStyle
{
    bsSolid,
    bsClear
};

// The toolkit's rectangle: Right and Bottom are the first column and row outside it.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    TRect AtOrigin() const { return {0, 0, Right - Left, Bottom - Top}; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect&) const = default;
};

struct TPen
{
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    bool operator==(const TPen&) const = default;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TFont
{
    QString Name = QStringLiteral("ARIAL");
    int Size = 8; // points
    bool Bold = false;
    bool Italic = false;
    TColor Color = clBlack;
    bool operator==(const TFont&) const = default;

    // The toolkit's Height: negative, the character height in pixels at 96 dots per inch.
    int Height() const;
    // Sized in pixels, so that text measures the same on screen, in images and in pictures.
    QFont ToQFont() const;
};

// Pixel value of a colour in a QImage::Format_RGB32 image.
inline uint32_t ToRgb32(TColor color)
{
    return 0xFF000000u | (uint32_t(color & 0xFF) << 16) | (uint32_t(color) & 0xFF00u) | ((uint32_t(color) >> 16) & 0xFFu);
}

class TCanvas
{
public:
    // Drawing into an image (the painter is opened on it); pixels may be set directly.
    explicit TCanvas(QImage& image);
    // Drawing through a painter the caller keeps open (an export).
    explicit TCanvas(QPainter& painter);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    // When set, every text drawn is added with its rectangle on the device (a window's geometry check
    // reads where a plot put its captions and tick labels).
    std::vector<std::pair<QString, QRect>>* TextRecord = nullptr;

    QImage* Image() const { return mImage; }
    QPainter& Painter() const { return *mPainter; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return mPenPos; }
    void Rectangle(int left, int top, int right, int bottom);
    void FillRect(const TRect& rect); // brush only, right and bottom edges excluded
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Polygon(const std::vector<QPoint>& points);
    void Polyline(const std::vector<QPoint>& points);
    void SetPixel(int x, int y, TColor color);
    TColor Pixel(int x, int y) const; // clNone outside an image
    // Transparent background; escapement 900 turns the text 90 degrees counter-clockwise about (x, y).
    void TextOut(int x, int y, const QString& text, int escapement = 0, bool transparent = true);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Copies the source image's rectangle to the destination rectangle's top left.
    void CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect);

private:
    void ApplyPen();
    void ApplyBrush();

    QImage* mImage = nullptr;
    QPainter* mPainter = nullptr;
    bool mOwnPainter = false;
    QPoint mPenPos;
};
} // namespace Vcl
