/*
 * Measures and paints the items of a report band. Positions and sizes are in report pixels and
 * reach the device through the context's band origin and scale, while fonts stay in points and
 * take their size from the device's resolution. Labels are therefore measured on a reference image
 * with the report's resolution, so that the fitted box and the printed text agree. Each Print
 * saves the painter's state and restores it, so one control's pen, font or clip does not reach the
 * next.
 */
#include "report/TQRControls.h"

#include "report/TQuickRep.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace TQRUnits
{
double PixelsToMm(double pixels, double zoom)
{
    // At zoom 0.8 an inch is 96 x 0.8 = 76.8 report pixels, so 76.8 pixels give 25.4 mm. The zoom
    // must not be 0.
    return pixels * 25.4 / (kScreenDpi * zoom);
}

double MmToPixels(double mm, double zoom)
{
    return mm * kScreenDpi * zoom / 25.4;
}
} // namespace TQRUnits

QRectF TQRPaintContext::Map(const QRectF& rect) const
{
    // The band's origin is already in device pixels, so only the control's own offsets and size
    // are scaled. With the origin at (100, 200) and scale 2, a control at (10, 5) starts at (120,
    // 210).
    return QRectF(bandOrigin.x() + rect.left() * scale, bandOrigin.y() + rect.top() * scale, rect.width() * scale,
                  rect.height() * scale);
}

TQRPrintable::TQRPrintable(TQRBand* band)
    : m_pBand(band)
{
    Font.setFamily(QStringLiteral("Arial"));
    Font.setPointSizeF(10);
}

TQRPrintable::~TQRPrintable() = default;

void TQRPrintable::SetBounds(double left, double top, double width, double height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

// ---------------------------------------------------------------------------------------------------

namespace
{
// An image whose pixels are report pixels: text measured on it has the size it prints at.
const QImage& Reference(double zoom)
{
    // One image per thread is kept and remade when the zoom changes, as each label fit asks for
    // it. The reference returned shows the new resolution after a call with another zoom, so it
    // should be used at once.
    static thread_local QImage image;
    static thread_local double made = 0;
    if (image.isNull() || made != zoom)
    {
        image = QImage(1, 1, QImage::Format_RGB32);
        // Qt takes the resolution in dots per metre: 76.8 dpi at zoom 0.8 becomes 3024. A 10 point
        // font then measures about 10.7 pixels.
        const int dotsPerMeter = static_cast<int>(std::lround(TQRUnits::kScreenDpi * zoom / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        made = zoom;
    }
    return image;
}

int AlignmentFlags(TQRAlignment alignment)
{
    switch (alignment)
    {
    case TQRAlignment::RightJustify:
        return Qt::AlignRight;
    case TQRAlignment::Center:
        return Qt::AlignHCenter;
    case TQRAlignment::LeftJustify:
        break;
    }
    return Qt::AlignLeft;
}
} // namespace

TQRLabel::TQRLabel(TQRBand* band)
    : TQRPrintable(band)
{
    // No ligatures: the printed text reads back (and is searched in a PDF) as it was written.
    Font.setStyleStrategy(QFont::PreferNoShaping);
}

void TQRLabel::SetCaption(const QString& caption)
{
    m_strCaption = caption;
    Fit();
}

void TQRLabel::SetFontSize(double points)
{
    Font.setPointSizeF(points);
    Fit();
}

void TQRLabel::SetBold(bool bold)
{
    Font.setBold(bold);
    Fit();
}

QSizeF TQRLabel::TextSize() const
{
    // A label without a band or report is measured at 0.8, the same zoom a paint context starts
    // with.
    const double zoom = Band() && Band()->Report() ? Band()->Report()->Zoom : 0.8;
    const QFontMetricsF metrics(Font, &Reference(zoom));
    return QSizeF(metrics.horizontalAdvance(m_strCaption), metrics.height());
}

// Moves Left by the change in width, so that repeated fits keep the same anchor. A label at 100
// with width 50 that grows to 80 moves to 70 when right-justified (right edge still 150) and to 85
// when centred (middle still 125). The setters call this; after a direct change to Font the caller
// has to.
void TQRLabel::Fit()
{
    // With a fixed size or wrapped text the bounds stay as the caller set them.
    if (!AutoSize || WordWrap)
        return;
    const QSizeF size = TextSize();
    if (Alignment == TQRAlignment::RightJustify)
        Left += Width - size.width();
    else if (Alignment == TQRAlignment::Center)
        Left += (Width - size.width()) / 2;
    // Width is replaced last, because the shifts above need the old one.
    Width = size.width();
    Height = size.height();
}

QString TQRLabel::PrintedText(const TQRPaintContext& /*context*/) const
{
    return m_strCaption;
}

void TQRLabel::Print(const TQRPaintContext& context)
{
    QPainter& painter = *context.painter;
    painter.save();
    painter.setFont(Font);
    painter.setPen(Color);
    int flags = AlignmentFlags(Alignment) | Qt::AlignTop;
    // Text on one line may run past its box: the device's font metrics can differ slightly from
    // the measured ones, and clipping would cut the last letter. Wrapped text breaks at the box's
    // width instead.
    flags |= WordWrap ? Qt::TextWordWrap : Qt::TextDontClip;
    painter.drawText(context.Map(Geometry()), flags, PrintedText(context));
    painter.restore();
}

// ---------------------------------------------------------------------------------------------------

TQRShape::TQRShape(TQRBand* band)
    : TQRPrintable(band)
{
}

void TQRShape::Print(const TQRPaintContext& context)
{
    QPainter& painter = *context.painter;
    painter.save();
    // The pen grows with the device but never falls below one device pixel, so thin lines stay
    // visible at a small scale. At 600 dpi and zoom 0.8 the scale is 7.8125, and so is a pen of
    // width 1.
    QPen pen(Color, std::max(PenWidth * context.scale, 1.0), PenStyle);
    // Flat caps end a line exactly at the edge of its rectangle; square ones would add half the
    // pen's width at each end.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // The frame is not filled, so controls painted before it show through.
    painter.setBrush(Qt::NoBrush);
    const QRectF rect = context.Map(Geometry());
    switch (Shape)
    {
    case TQRShapeType::HorLine:
        painter.drawLine(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
        break;
    case TQRShapeType::VertLine:
        painter.drawLine(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
        break;
    case TQRShapeType::Rectangle:
        painter.drawRect(rect);
        break;
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------------

TQRImage::TQRImage(TQRBand* band)
    : TQRPrintable(band)
{
}

// Picture and image exclude each other: setting one drops the other, and the flag tells the
// remaining methods which one counts.
void TQRImage::SetPicture(const QPicture& picture)
{
    m_picture = picture;
    m_image = QImage();
    m_bUsePicture = true;
}

void TQRImage::SetImage(const QImage& image)
{
    m_image = image;
    m_picture = QPicture();
    m_bUsePicture = false;
}

bool TQRImage::IsEmpty() const
{
    return m_bUsePicture ? m_picture.boundingRect().isEmpty() : m_image.isNull();
}

QSizeF TQRImage::NaturalSize() const
{
    return m_bUsePicture ? QSizeF(m_picture.boundingRect().size()) : QSizeF(m_image.size());
}

QRectF TQRImage::PictureRect(const QRectF& target, double scale, double zoom) const
{
    // A stretched picture takes the target's shape, even where this changes its proportions.
    if (Stretch)
        return target;
    // Screen pixels to report pixels at the zoom, then to the device.
    const QSizeF natural = NaturalSize() * zoom * scale;
    QRectF placed(target.topLeft(), natural);
    // A picture of 200 x 100 at zoom 0.8 and scale 2 covers 320 x 160 device pixels, so in a
    // target 400 wide it starts 40 from the left. For a larger picture the offset is negative and
    // both sides hang over equally.
    if (Center)
        placed.moveTo(target.left() + (target.width() - natural.width()) / 2,
                      target.top() + (target.height() - natural.height()) / 2);
    return placed;
}

void TQRImage::Print(const TQRPaintContext& context)
{
    // This also keeps the divisions by the picture's bounds below from meeting a zero width or
    // height.
    if (IsEmpty())
        return;
    QPainter& painter = *context.painter;
    const QRectF target = context.Map(Geometry());
    const QRectF placed = PictureRect(target, context.scale, context.zoom);
    painter.save();
    // Intersecting keeps a clip the painter already has, and cuts off what an unstretched picture
    // shows beyond its control.
    painter.setClipRect(target, Qt::IntersectClip);
    if (m_bUsePicture)
    {
        const QRectF bounds = m_picture.boundingRect();
        painter.translate(placed.topLeft());
        // Playing a picture scales it from its own resolution to the device's: taken back here, so that
        // the picture fills the placed rectangle on a printer as on the screen.
        const QPaintDevice* device = painter.device();
        // For a picture recorded at 96 dpi on a 1200 dpi device this is 0.08, which cancels the
        // 12.5 that playing it applies.
        const double dx = device ? double(m_picture.logicalDpiX()) / device->logicalDpiX() : 1.0;
        const double dy = device ? double(m_picture.logicalDpiY()) / device->logicalDpiY() : 1.0;
        painter.scale(placed.width() / bounds.width() * dx, placed.height() / bounds.height() * dy);
        // The recorded drawing need not begin at (0, 0); this brings its bounds' corner to the
        // placed corner. It comes after the scaling because the bounds are in the picture's own
        // units.
        painter.translate(-bounds.topLeft());
        painter.drawPicture(0, 0, m_picture);
    }
    else
    {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placed, m_image);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------------

TQRSysData::TQRSysData(TQRBand* band)
    : TQRLabel(band)
{
}

QString TQRSysData::PrintedText(const TQRPaintContext& context) const
{
    // The time comes from the context and not from the clock, so controls painted with the same
    // context agree. It is shown in local time, in the default locale's short format.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(context.printedAt);
    const QLocale locale;
    switch (Data)
    {
    case TQRSysDataType::Date:
        return Text + locale.toString(when.date(), QLocale::ShortFormat);
    case TQRSysDataType::Time:
        return Text + locale.toString(when.time(), QLocale::ShortFormat);
    case TQRSysDataType::DateTime:
        return Text + locale.toString(when, QLocale::ShortFormat);
    case TQRSysDataType::PageNumber:
        return Text + QString::number(context.page);
    case TQRSysDataType::ReportTitle:
        return Text + context.reportTitle;
    }
    return Text;
}
