/*
 * Measures and paints the header and footer around a page body. bodyRect() takes both heights off
 * the page, and the paint methods draw into the strips this leaves. Sizes come from the metrics of
 * the painter's device, so they follow its resolution. Heights and painting have to change
 * together, or the header runs into the body.
 */
#include "report/TPrintPageLayoutHelper.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

namespace
{
// Gap between header, body and footer, in line heights.
constexpr double kGapLines = 0.8;
} // namespace

TPrintPageLayoutHelper::TPrintPageLayoutHelper()
    : mDate(QDate::currentDate())
    , mTitleFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold)
    , mTextFont(QStringLiteral("DejaVu Sans"), 9)
{
}

TPrintPageLayoutHelper::~TPrintPageLayoutHelper() = default;

int TPrintPageLayoutHelper::headerHeight(QPainter& painter) const
{
    const QFontMetrics title(mTitleFont, painter.device());
    const QFontMetrics text(mTextFont, painter.device());
    // Empty text takes no line; "a\nb" takes two.
    const int lines = mHeaderText.isEmpty() ? 0 : int(mHeaderText.count(QLatin1Char('\n'))) + 1;
    // With a title line of 20, text lines of 10 and two lines of text this gives 20 + 20 + 8 = 48.
    return title.lineSpacing() + lines * text.lineSpacing() + int(kGapLines * text.lineSpacing());
}

int TPrintPageLayoutHelper::footerHeight(QPainter& painter) const
{
    const QFontMetrics text(mTextFont, painter.device());
    return text.lineSpacing() + int(kGapLines * text.lineSpacing());
}

QRect TPrintPageLayoutHelper::bodyRect(QPainter& painter, const QRect& page) const
{
    return page.adjusted(0, headerHeight(painter), 0, -footerHeight(painter));
}

void TPrintPageLayoutHelper::paintHeader(QPainter& painter, const QRect& page) const
{
    // Saved and restored so that the caller's pen and font outlast the header.
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(mTitleFont);
    const QFontMetrics title(mTitleFont, painter.device());
    QRect line(page.left(), page.top(), page.width(), title.lineSpacing());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, mTitle);
    painter.setFont(mTextFont);
    const QFontMetrics text(mTextFont, painter.device());
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, mDate.toString(QStringLiteral("dd-MMM-yyyy")));
    line.translate(0, line.height());
    line.setHeight(text.lineSpacing());
    if (!mHeaderText.isEmpty())
    {
        for (const QString& part : mHeaderText.split(QLatin1Char('\n')))
        {
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, part);
            line.translate(0, line.height());
        }
    }
    // The rule sits in the middle of the gap: with text lines of 10 it has 4 above it and 4 down
    // to the body.
    const int y = line.top() + int(kGapLines * text.lineSpacing() / 2);
    painter.drawLine(page.left(), y, page.right(), y);
    painter.restore();
}

void TPrintPageLayoutHelper::paintFooter(QPainter& painter, const QRect& page, int pageNumber) const
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(mTextFont);
    const QFontMetrics text(mTextFont, painter.device());
    // bottom() is the last row inside the page: for a page 1000 high from 0 it is 999, so a line
    // of 10 starts at 989.
    const QRect line(page.left(), page.bottom() - text.lineSpacing(), page.width(), text.lineSpacing());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                     QCoreApplication::translate("TPrintPageLayoutHelper", "Page %1").arg(pageNumber));
    painter.restore();
}
