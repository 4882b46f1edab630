// The printable controls a band of the banded-report layer holds: labels, shapes, images and system data.
// Each is placed in its band's coordinates, in report pixels (see TQRUnits); fonts keep their point sizes.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPicture>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class TQRBand;

// Report pixels are the screen pixels of the report at its zoom: at 80 % one is 25.4 / (96 x 0.8) mm.
namespace TQRUnits
{
constexpr double kScreenDpi = 96.0;
double PixelsToMm(double pixels, double zoom);
double MmToPixels(double mm, double zoom);
} // namespace TQRUnits

// What a control paints with: the painter on the page, where the band stands and how report pixels map to
// the device, and the page being printed.
struct TQRPaintContext
{
    QPainter* painter = nullptr;
    QPointF bandOrigin;  // device position of the band's top left corner
    double scale = 1.0;  // device pixels per report pixel
    double zoom = 0.8;
    int page = 1;        // 1-based
    int pageCount = 1;
    QString reportTitle;
    qint64 printedAt = 0; // seconds since the epoch, from the suite's clock

    QRectF Map(const QRectF& rect) const;
};

enum class TQRAlignment
{
    LeftJustify,
    RightJustify,
    Center,
};

class TQRPrintable
{
public:
    explicit TQRPrintable(TQRBand* band);
    virtual ~TQRPrintable();
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    TQRBand* Band() const { return m_pBand; }
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Enabled = true;
    QFont Font;
    QColor Color = Qt::black;

    QRectF Geometry() const { return QRectF(Left, Top, Width, Height); }
    void SetBounds(double left, double top, double width, double height);
    virtual void Print(const TQRPaintContext& context) = 0;

private:
    TQRBand* m_pBand;
};

// A line of text; AutoSize fits the width to the text, keeping the right edge of a right-justified label and
// the centre of a centred one.
class TQRLabel : public TQRPrintable
{
public:
    explicit TQRLabel(TQRBand* band);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return m_strCaption; }
    TQRAlignment Alignment = TQRAlignment::LeftJustify;
    bool AutoSize = true;
    bool WordWrap = false;
    // Font size in points, as the report engine's labels take it.
    void SetFontSize(double points);
    void SetBold(bool bold);
    // The text's width and height in report pixels at the report's zoom.
    QSizeF TextSize() const;
    void Fit();

    void Print(const TQRPaintContext& context) override;

protected:
    virtual QString PrintedText(const TQRPaintContext& context) const;

private:
    QString m_strCaption;
};

enum class TQRShapeType
{
    HorLine,
    VertLine,
    Rectangle,
};

// A line across the middle of its rectangle, or the rectangle's frame.
class TQRShape : public TQRPrintable
{
public:
    explicit TQRShape(TQRBand* band);

    TQRShapeType Shape = TQRShapeType::HorLine;
    double PenWidth = 1; // report pixels
    Qt::PenStyle PenStyle = Qt::SolidLine;

    void Print(const TQRPaintContext& context) override;
};

// A picture or an image. Stretched, it fills the control; otherwise it keeps its natural size (screen pixels
// converted to the printer at the report's zoom), moved by half the free space on each axis when centred,
// and clipped to the control.
class TQRImage : public TQRPrintable
{
public:
    explicit TQRImage(TQRBand* band);

    bool Stretch = false;
    bool Center = false;
    void SetPicture(const QPicture& picture);
    void SetImage(const QImage& image);
    bool IsEmpty() const;
    // Natural size in screen pixels.
    QSizeF NaturalSize() const;

    void Print(const TQRPaintContext& context) override;
    // Where the picture goes on the device for a control at `target` (device pixels).
    QRectF PictureRect(const QRectF& target, double scale, double zoom) const;

private:
    QPicture m_picture;
    QImage m_image;
    bool m_bUsePicture = false;
};

enum class TQRSysDataType
{
    Date,
    Time,
    DateTime,
    PageNumber,
    ReportTitle,
};

// A label whose text the printing fills: the date or time of printing, the page number or the report's title,
// behind the label's own Text.
class TQRSysData : public TQRLabel
{
public:
    explicit TQRSysData(TQRBand* band);

    TQRSysDataType Data = TQRSysDataType::Date;
    QString Text;

protected:
    QString PrintedText(const TQRPaintContext& context) const override;
};
