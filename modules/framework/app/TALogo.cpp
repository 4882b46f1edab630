/*
 * Draws the start-up picture in code and shows it as a frameless window cut to the picture's
 * shape. Picture paints a card on a key colour, RegionOf turns everything that is not that colour
 * into a region, and the constructor uses the region as the window's mask. Painting afterwards
 * only copies the finished image.
 */
#include "app/TALogo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <vector>

TALogo::TALogo(QWidget* parent, QRgb label) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ALogo"));
    setFixedSize(kWidth, kHeight);
    // The usual picture and its region are the same every time; the label colour leaves the region as it is.
    static const QImage bitmap = Picture().convertToFormat(QImage::Format_RGB888);
    static const QRegion region = RegionOf(bitmap);
    // Only another label colour costs a second drawing; the usual picture is shared, not copied,
    // until someone changes it.
    mBitmap = label == kLabelColour ? bitmap : Picture(label).convertToFormat(QImage::Format_RGB888);
    mRegion = region;
    setMask(mRegion);
    if (QScreen* screen = QGuiApplication::primaryScreen())
    {
        const QRect area = screen->geometry();
        // The screen's own origin is added because a screen need not begin at 0, 0 on the desktop.
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
}

QRegion TALogo::RegionOf(const QImage& picture)
{
    // The rectangle less each row's runs of the key colour is the union of the rows' other runs.
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    // Must come before the first row is read, since a null image has none.
    if (image.isNull())
        return QRegion();
    const uchar* first = image.constScanLine(0);
    // The key colour is taken from the top left pixel, so that corner must always lie outside the
    // shape.
    const uchar key[3] = {first[0], first[1], first[2]};
    auto isKey = [&key](const uchar* p) { return p[0] == key[0] && p[1] == key[1] && p[2] == key[2]; };
    std::vector<QRect> kept;
    for (int y = 0; y < image.height(); ++y)
    {
        const uchar* row = image.constScanLine(y);
        int x = 0;
        while (x < image.width())
        {
            while (x < image.width() && isKey(row + 3 * x))
                ++x;
            const int start = x;
            while (x < image.width() && !isKey(row + 3 * x))
                ++x;
            // A row that ends in the key colour leaves start at the image's width, and no empty
            // rectangle is added. A row of two key pixels, three others and one key pixel gives a
            // single rectangle at x 2, 3 wide.
            if (x > start)
                kept.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    // setRects expects rectangles sorted by row and then by x, neither overlapping nor touching
    // sideways; the scan above yields them in just that form.
    region.setRects(kept.data(), int(kept.size()));
    return region;
}

QImage TALogo::Picture(QRgb label)
{
    // A rounded card on the key colour: what lies outside the card is see-through.
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Smoothed edges would blend the card with the key colour, and those mixed pixels would stay
    // in the region as a coloured fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath card;
    card.addRoundedRect(QRectF(6, 6, kWidth - 12, kHeight - 12), 36, 36);
    QLinearGradient shade(0, 0, 0, kHeight);
    shade.setColorAt(0, QColor(18, 52, 96));
    shade.setColorAt(1, QColor(8, 24, 48));
    p.fillPath(card, shade);
    p.setPen(QPen(QColor(120, 180, 230), 3));
    p.drawPath(card);
    // Three scatter clouds, as a dot plot shows them.
    const struct
    {
        QPointF centre;
        QColor colour;
        double spread;
    } clouds[] = {{{190, 250}, QColor(90, 220, 120), 34},
                  {{300, 170}, QColor(250, 200, 60), 28},
                  {{420, 270}, QColor(240, 90, 90), 40}};
    // The fixed seed places the points identically on every start. Unsigned arithmetic wraps by
    // definition, and sixteen middle bits are scaled to 0 to 1.
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xffff) / 65535.0;
    };
    for (const auto& cloud : clouds)
    {
        p.setPen(cloud.colour);
        for (int i = 0; i < 500; ++i)
        {
            // Denser towards the middle, a tilted ellipse.
            const double r = cloud.spread * next();
            const double a = 6.283185307 * next();
            const double x = r * std::cos(a);
            const double y = r * 0.6 * std::sin(a);
            // The factors turn the ellipse by about 30 degrees: an offset of 10, 0 lands at 8.7,
            // 5.
            p.drawPoint(cloud.centre + QPointF(x * 0.87 - y * 0.5, x * 0.5 + y * 0.87));
        }
    }
    QFont title(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, kWidth, 70), Qt::AlignHCenter, QStringLiteral("Zarvo"));
    QFont line(QStringLiteral("DejaVu Sans"), 14);
    p.setFont(line);
    p.setPen(QColor::fromRgb(label));
    p.drawText(QRect(0, 350, kWidth, 30), Qt::AlignHCenter, QStringLiteral("Bench-top flow cytometry"));
    p.drawText(QRect(0, 378, kWidth, 30), Qt::AlignHCenter, QStringLiteral("Starting..."));
    return image;
}

void TALogo::ShowAndPaint()
{
    show();
    raise();
    // Paints at once instead of waiting for the event loop, so the picture is there even if the
    // caller goes straight on with long work.
    repaint();
}

void TALogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, mBitmap);
}
