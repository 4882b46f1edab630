/*
 * Turns an axis range into tick positions and label rectangles beside a plot rectangle, and paints
 * them. One geometry pass, computeLayout, serves both the layout functions and the drawing
 * functions, so what is reported is what gets drawn. A linear axis takes its step from its upper
 * end, a logarithmic one steps by whole decades. Labels are measured with the painter's font and
 * device, so the font has to be set before the call. A range that cannot be drawn gives a layout
 * with step 0, which drawLayout skips.
 */
#include "plots/TPlotAxisPainter.h"

#include "plots/TPlotAxis.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace
{
constexpr int cLabelFlags = Qt::AlignCenter | Qt::TextDontClip;
// Room kept between two neighbouring linear labels.
constexpr double cLabelGap = 5.0;
// An axis this many steps from its first tick to its end is not drawable (and would never end).
constexpr double cMaxMajorTicks = 100000.0;
constexpr int cMaxMinorTicks = 1000;

// Measures with the painter's own device so that sizes follow its resolution; a painter without a
// device falls back to the plain font metrics.
QRectF textBounds(const QPainter& painter, const QFont& font, const QString& text)
{
    const QFontMetricsF metrics = painter.device() ? QFontMetricsF(font, painter.device()) : QFontMetricsF(font);
    return metrics.boundingRect(QRectF(), cLabelFlags, text);
}

// A QFont holds its size either in points or in pixels and reports -1 for the other, so whichever
// is set gets scaled. A 12 point font gives 8.484 points; a pixel size stays at least 1.
QFont smallFont(const QFont& font)
{
    QFont small = font;
    if (font.pointSizeF() > 0)
        small.setPointSizeF(font.pointSizeF() * 0.707);
    else if (font.pixelSize() > 0)
        small.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * 0.707))));
    return small;
}

// The decimals a linear label needs for the ticks of its step to read apart: none for whole steps, one for
// 0.5 (an axis of 0 to 4 reads 0.0, 0.5, 1.0 ...), two for 0.05, and so on.
int labelDecimals(double step)
{
    int decimals = 0;
    double scaled = std::fabs(step);
    // The tolerance absorbs the rounding that repeated multiplying by ten brings in, and the limit
    // of six ends the loop for steps such as a third. A step of 0.125 runs through 1.25 and 12.5
    // to 125 and gives three decimals.
    while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled))
    {
        scaled *= 10.0;
        ++decimals;
    }
    return decimals;
}

// Puts a line on the centre of its pixel, so that a one pixel pen fills one row or column instead
// of smearing over two: 10.2 and 10.9 both become 10.5.
double snapped(double q, bool snap)
{
    return snap ? std::trunc(q) + 0.5 : q;
}

TPlotAxisPainter::Layout computeLayout(bool vertical, const QPainter& painter, const QRectF& r, const TPlotAxis& axis,
                                       const TPlotAxisPainter::Style& style)
{
    TPlotAxisPainter::Layout out;
    const double min = axis.axisMin();
    const double max = axis.axisMax();
    // Written as a negated comparison so that NaN limits are turned away too, along with empty and
    // reversed ranges.
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max))
        return out;
    const bool log = axis.mode() == TPlotAxis::Log10Mode;
    // The minimum plays no part in the step. A linear axis that ends at zero or below gets a step
    // that is not positive, and so an empty layout.
    const double step = log ? 1.0 : TPlotAxisPainter::tickStep(max);
    if (!(step > 0))
        return out;
    const double anchor = axis.anchorPoint();
    // An anchor above the minimum starts the walk one step early, so that minor ticks ahead of the
    // anchor are found. With anchor 0 and minimum -0.5 on a logarithmic axis it starts at -1: that
    // major tick falls outside, but the minor one at -0.398 is kept.
    const double t0 = anchor > min ? anchor - step : anchor;
    if (!((max - t0) / step <= cMaxMajorTicks))
        return out;
    out.step = step;

    const double extent = vertical ? r.height() : r.width();
    // Pixels per axis unit with half a dot kept free at each end, the same inset as in
    // TPlotBase::computeMapping; the two must agree or ticks drift away from the data. A width of
    // 401 with dot size 1 and a range of 0 to 4 gives 100, and value 2 lands at left + 200.5.
    const double s = (extent - style.dotSize) / (max - min);
    const double bottom = r.top() + r.height();
    const double right = r.left() + r.width();
    auto screen = [&](double v) {
        return vertical ? bottom - style.dotSize / 2 - s * (v - min) : r.left() + style.dotSize / 2 + s * (v - min);
    };
    auto inside = [&](double q) { return vertical ? (q >= r.top() && q <= bottom) : (q >= r.left() && q <= right); };

    const double majorOffset = style.plotAreaFrameWidth - style.majorTickWidth / 2;

    const QFont font = painter.font();
    const QFont small = smallFont(font);
    const double zeroHeight = textBounds(painter, font, QStringLiteral("0")).height();
    // Stands in for the end of a label before the first one, so the first label goes through the
    // same crowding test as the rest.
    double previousEdge = screen(t0 - step);

    const int decimals = labelDecimals(step);
    const bool minors = style.minorTickLength > 0 && axis.numMinorTicks() > 0;
    const double n = axis.numMinorTicks();

    for (long long i = 0;; ++i)
    {
        // From t0 each time, so that long axes do not drift off their round values.
        const double t = t0 + static_cast<double>(i) * step;
        if (!(t <= max))
            break;
        double q = screen(t);
        // Majors are tested before snapping, minors further down after it.
        if (inside(q))
        {
            q = snapped(q, style.snapTicksToPixels);
            out.ticks.append({t, q, true});

            TPlotAxisPainter::Label label;
            label.value = t;
            if (!log)
            {
                // A tick at zero (or a sum of steps a rounding away from it) reads without a sign.
                label.text = QString::number(std::fabs(t) < step * 1e-6 ? 0.0 : t, 'f', decimals);
                const double w = textBounds(painter, font, label.text).width();
                if (!vertical)
                {
                    label.rect = QRectF(q - w / 2, bottom + majorOffset + style.majorTickLength, w, zeroHeight);
                    // The edge moves on only when a label is drawn, so a skipped label does not
                    // block the next. With ticks 20 pixels apart and labels 30 wide, the label at
                    // 0 ends at 15, the one at 20 would start at 5 and is skipped, and the one at
                    // 40 starts at 25 and is drawn.
                    label.drawn = label.rect.left() >= previousEdge + cLabelGap;
                    if (label.drawn)
                        previousEdge = label.rect.right();
                }
                else
                {
                    // After the turn by -90 degrees the rectangle's width runs up the screen and
                    // its negative top lies to the left of the origin, so the text sits beside the
                    // axis and reads upwards. Screen y falls as values rise, hence the mirrored
                    // crowding test below.
                    label.rect = QRectF(std::trunc(-w / 2), -zeroHeight, w, zeroHeight);
                    label.origin = QPointF(r.left() - majorOffset - style.minorTickLength, q);
                    label.angle = -90.0;
                    label.drawn = q + w / 2 <= previousEdge - cLabelGap;
                    if (label.drawn)
                        previousEdge = q - w / 2;
                }
            }
            else
            {
                label.text = QStringLiteral("10");
                // The cast cuts off a fraction, so the exponent is exact only while the anchor is
                // a whole decade.
                label.exponent = QString::number(static_cast<long long>(t));
                const double w = textBounds(painter, font, label.text).width();
                const QRectF exponentBounds = textBounds(painter, small, label.exponent);
                if (!vertical)
                {
                    // Shifted left by two thirds of its width, not half, to leave room for the
                    // exponent on the right. Logarithmic labels are not thinned out: drawn keeps
                    // its default of true.
                    label.rect = QRectF(q - 2 * w / 3, bottom + majorOffset + style.majorTickLength, w, zeroHeight);
                    label.exponentRect = QRectF(label.rect.right(),
                                                label.rect.top() - exponentBounds.height() / 4,
                                                exponentBounds.width(), exponentBounds.height());
                }
                else
                {
                    label.rect = QRectF(std::trunc(-2 * w / 3), -zeroHeight, w, zeroHeight);
                    label.exponentRect =
                        QRectF(std::trunc(label.rect.right()),
                               std::trunc(label.rect.top() - exponentBounds.height() / 4),
                               std::trunc(exponentBounds.width() + 1), std::trunc(exponentBounds.height()));
                    label.origin = QPointF(r.left() - majorOffset - style.minorTickLength, q);
                    label.angle = -90.0;
                }
            }
            // Must apply the same move and turn, in the same order, as drawLayout does on the
            // painter, or screenRect no longer covers the drawn text.
            QTransform toScreen;
            toScreen.translate(label.origin.x(), label.origin.y());
            toScreen.rotate(label.angle);
            label.screenRect = toScreen.mapRect(label.exponent.isEmpty() ? label.rect
                                                                         : label.rect.united(label.exponentRect));
            out.labels.append(label);
        }

        // Outside the test for the major tick on purpose: a step that begins before the plot area
        // can still have minor ticks inside it.
        if (!minors)
            continue;
        if (log)
        {
            // Minor ticks stand at 2 to 9 times the decade, so they crowd towards its end: 0.301,
            // 0.477 and so on up to 0.954 past the major tick.
            for (int k = 2; k <= 9; ++k)
            {
                const double m = snapped(screen(t + std::log10(k)), style.snapTicksToPixels);
                if (inside(m))
                    out.ticks.append({t + std::log10(k), m, false});
            }
        }
        else
        {
            // With a step of 0.5 and five intervals the minors fall at 0.1, 0.2, 0.3 and 0.4; the
            // fifth would meet the next major tick and ends the loop. The cap bounds the work for
            // a very large interval count.
            for (int k = 1; k <= cMaxMinorTicks; ++k)
            {
                const double v = t + k * step / n;
                if (!(v < t + step))
                    break;
                const double m = snapped(screen(v), style.snapTicksToPixels);
                if (inside(m))
                    out.ticks.append({v, m, false});
            }
        }
    }
    return out;
}

void drawLayout(bool vertical, QPainter& painter, const QRectF& r, const TPlotAxisPainter::Style& style,
                const TPlotAxisPainter::Layout& layout)
{
    if (layout.step <= 0)
        return;
    painter.save();
    QPen pen = painter.pen();
    const double bottom = r.top() + r.height();
    const double majorOffset = style.plotAreaFrameWidth - style.majorTickWidth / 2;
    const double minorOffset = style.plotAreaFrameWidth - style.minorTickWidth / 2;
    for (const TPlotAxisPainter::Tick& tick : layout.ticks)
    {
        // A tick begins half its own width inside the outer edge of the frame, so the two join
        // without a gap.
        const double offset = tick.major ? majorOffset : minorOffset;
        const double length = tick.major ? style.majorTickLength : style.minorTickLength;
        pen.setWidthF(tick.major ? style.majorTickWidth : style.minorTickWidth);
        painter.setPen(pen);
        if (vertical)
            painter.drawLine(QPointF(r.left() - offset, tick.position),
                             QPointF(r.left() - offset - length, tick.position));
        else
            painter.drawLine(QPointF(tick.position, bottom + offset), QPointF(tick.position, bottom + offset + length));
    }
    const QFont font = painter.font();
    const QFont small = smallFont(font);
    for (const TPlotAxisPainter::Label& label : layout.labels)
    {
        if (!label.drawn)
            continue;
        // Saved per label, because origin, angle and the small exponent font must not carry over
        // to the next one.
        painter.save();
        painter.translate(label.origin);
        painter.rotate(label.angle);
        painter.drawText(label.rect, cLabelFlags, label.text);
        if (!label.exponent.isEmpty())
        {
            painter.setFont(small);
            painter.drawText(label.exponentRect, cLabelFlags, label.exponent);
        }
        painter.restore();
    }
    painter.restore();
}
} // namespace

// Splits the axis end into its decade p and leading digit h, and picks a division count that gives
// round steps for that digit. An end of 350 has p 100 and h 3, so six divisions of 50; 262144 has
// h 2, so ten divisions of 20000. The digits after the first do not matter.
double TPlotAxisPainter::tickStep(double axisMax, int* divisions)
{
    const double a = axisMax;
    double step = a;
    int count = 1;
    if (a > 0 && std::isfinite(a))
    {
        const int c = static_cast<int>(std::trunc(std::log10(a)));
        const double p = c >= 0 ? std::pow(10.0, c) : 1.0 / std::pow(10.0, -c);
        // The digit is 0 for an end such as 0.5, whose logarithm is cut to 0; the step then stays
        // the whole end with one division.
        const int h = static_cast<int>(a / p);
        if (h >= 1)
        {
            switch (h)
            {
            case 1:
            case 2:
            case 5: count = 10; break;
            case 3:
            case 6: count = 6; break;
            case 4:
            case 8: count = 8; break;
            case 7: count = 7; break;
            case 9: count = 9; break;
            default: count = 10; break;
            }
            step = p * h / count;
        }
    }
    if (divisions)
        *divisions = count;
    return step;
}

TPlotAxisPainter::Layout TPlotAxisPainter::layoutXAxis(const QPainter& painter, const QRectF& plotRect,
                                                       const TPlotAxis& axis, const Style& style)
{
    return computeLayout(false, painter, plotRect, axis, style);
}

TPlotAxisPainter::Layout TPlotAxisPainter::layoutYAxis(const QPainter& painter, const QRectF& plotRect,
                                                       const TPlotAxis& axis, const Style& style)
{
    return computeLayout(true, painter, plotRect, axis, style);
}

void TPlotAxisPainter::drawXAxis(QPainter& painter, const QRectF& plotRect, const TPlotAxis& axis, const Style& style)
{
    drawLayout(false, painter, plotRect, style, computeLayout(false, painter, plotRect, axis, style));
}

void TPlotAxisPainter::drawYAxis(QPainter& painter, const QRectF& plotRect, const TPlotAxis& axis, const Style& style)
{
    drawLayout(true, painter, plotRect, style, computeLayout(true, painter, plotRect, axis, style));
}
