#include "vcl/TVclCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

namespace Vcl
{
int TFont::Height() const
{
    return -int(Round(Size * 96.0 / 72.0));
}

QFont TFont::ToQFont() const
{
    QFont font(Name);
    font.setPixelSize(std::max(1, -Height()));
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

TCanvas::TCanvas(QImage& image)
    : mImage(&image), mPainter(new QPainter(&image)), mOwnPainter(true)
{
}

TCanvas::TCanvas(QPainter& painter)
    : mPainter(&painter)
{
}

TCanvas::~TCanvas()
{
    if (mOwnPainter)
        delete mPainter;
}

void TCanvas::ApplyPen()
{
    if (Pen.Style == psClear)
    {
        mPainter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(Pen.Color));
    pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width);
    switch (Pen.Style)
    {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    pen.setCapStyle(Qt::FlatCap);
    mPainter->setPen(pen);
}

void TCanvas::ApplyBrush()
{
    if (Brush.Style == bsClear || Brush.Color == clNone)
        mPainter->setBrush(Qt::NoBrush);
    else
        mPainter->setBrush(ToQColor(Brush.Color));
}

void TCanvas::MoveTo(int x, int y)
{
    mPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    if (Pen.Style != psClear)
    {
        ApplyPen();
        mPainter->drawLine(mPenPos, QPoint(x, y));
    }
    mPenPos = QPoint(x, y);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    if (Brush.Style != bsClear && Brush.Color != clNone)
        mPainter->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(Brush.Color));
    if (Pen.Style != psClear)
    {
        ApplyPen();
        mPainter->setBrush(Qt::NoBrush);
        mPainter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
}

void TCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style != bsClear && Brush.Color != clNone && !rect.IsEmpty())
        mPainter->fillRect(rect.ToQRect(), ToQColor(Brush.Color));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    ApplyPen();
    ApplyBrush();
    mPainter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    ApplyPen();
    ApplyBrush();
    mPainter->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), cornerWidth / 2.0,
                              cornerHeight / 2.0);
}

void TCanvas::Polygon(const std::vector<QPoint>& points)
{
    if (points.empty())
        return;
    ApplyPen();
    ApplyBrush();
    mPainter->drawPolygon(points.data(), int(points.size()));
}

void TCanvas::Polyline(const std::vector<QPoint>& points)
{
    if (points.size() < 2 || Pen.Style == psClear)
        return;
    ApplyPen();
    mPainter->drawPolyline(points.data(), int(points.size()));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (mImage)
    {
        if (x >= 0 && y >= 0 && x < mImage->width() && y < mImage->height())
            reinterpret_cast<uint32_t*>(mImage->scanLine(y))[x] = ToRgb32(color);
        return;
    }
    mPainter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (!mImage || x < 0 || y < 0 || x >= mImage->width() || y >= mImage->height())
        return clNone;
    return FromQColor(QColor(mImage->pixel(x, y)));
}

void TCanvas::TextOut(int x, int y, const QString& text, int escapement, bool transparent)
{
    const QFont font = Font.ToQFont();
    const QFontMetrics metrics(font);
    mPainter->save();
    mPainter->setFont(font);
    mPainter->setPen(ToQColor(Font.Color));
    mPainter->translate(x, y);
    if (escapement != 0)
        mPainter->rotate(-escapement / 10.0);
    if (!transparent && Brush.Style != bsClear)
        mPainter->fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), ToQColor(Brush.Color));
    mPainter->drawText(QPoint(0, metrics.ascent()), text);
    if (TextRecord)
        TextRecord->push_back({text, mPainter->transform().mapRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()))});
    mPainter->restore();
}

int TCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(Font.ToQFont()).height();
}

void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect)
{
    mPainter->drawImage(QPoint(dest.Left, dest.Top), source, sourceRect.ToQRect());
}
} // namespace Vcl
