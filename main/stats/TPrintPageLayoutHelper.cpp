/*
 * Draws the header and footer bands of a page and works out the space between them. The print
 * helper calls it for each page that gets them, and it draws through that helper's painter, so the
 * two depend on each other only during the calls. The same height fields steer both the drawing
 * and contentRect(), so changing them between pages would move the content area as well.
 */
#include "stats/TPrintPageLayoutHelper.h"

#include "stats/TPrintHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace
{
QRect printerPage(TPrintHelper& helper)
{
    QPrinter* printer = helper.printer();
    return printer ? QRect(0, 0, printer->width(), printer->height()) : QRect();
}

// One unit wide, black, as every line of a printout.
QPen linePen()
{
    return QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// A header or footer band drawn on the printer's page with the printout's line pen; nothing without a printer.
template <class Draw>
void PrintBand(TPrintHelper& helper, Draw draw)
{
    // The rectangle starts at 0,0 and has the printer's own size, so the bands are placed without
    // regard to the content area. The state is saved around the drawing, which leaves the helper's
    // pen and font as they were.
    const QRect page = printerPage(helper);
    if (page.isNull())
        return;
    QPainter& painter = *helper.painter();
    painter.save();
    painter.setPen(linePen());
    draw(painter, page);
    painter.restore();
}
} // namespace

TPrintPageLayoutHelper::TPrintPageLayoutHelper()
    : title(QStringLiteral("Quorla"))
    , printDate(QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd, yyyy.  h:mm AP")))
{
}

TPrintPageLayoutHelper::~TPrintPageLayoutHelper() = default;

void TPrintPageLayoutHelper::setHeaderText(const QString& text)
{
    headerText = text;
    // Three lines give 12 * 3 + 45 = 81: their baselines are at 45, 57 and 69 and the closing line
    // at 81. An empty text still splits into one line and gives 57.
    headerHeight = 12 * int(text.split(QLatin1Char('\n')).size()) + 45;
}

QString TPrintPageLayoutHelper::footerText()
{
    return QCoreApplication::translate("TPrintPageLayoutHelper", "Zarvo flow cytometry");
}

QRect TPrintPageLayoutHelper::contentRect(TPrintHelper& helper)
{
    const QRect page = printerPage(helper);
    if (page.isNull())
        return QRect();
    // With the default heights and a page 800 high, content starts at 80 and is 695 high. It ends
    // at 775, 10 units above the footer band at 785.
    return QRect(0, headerHeight + headerGap, page.width(),
                 page.height() - footerGap - footerHeight - headerHeight - headerGap);
}

void TPrintPageLayoutHelper::printHeader(TPrintHelper& helper)
{
    if (customHeader)
    {
        // The listener has to paint during the signal, while the page is current. The space
        // reserved still follows headerHeight.
        emit signalPrintHeader(helper);
        return;
    }
    PrintBand(helper, [this](QPainter& painter, const QRect& page) {
        painter.setFont(QFont(QStringLiteral("Verdana"), 7));
        painter.drawText(QPoint(0, 20), printDate);
        painter.setFont(QFont(QStringLiteral("Verdana"), 9));
        painter.drawText(QRect(0, 2, page.width(), 20), Qt::AlignRight | Qt::AlignBottom, title);
        painter.drawLine(0, 25, page.width(), 25);
        // A header of 25 or less ends at the line just drawn, so the text lines and the closing
        // line are left out.
        if (headerHeight >= 26)
        {
            painter.setFont(QFont(QStringLiteral("Verdana"), 7));
            const QStringList lines = headerText.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QPoint(10, 45 + 12 * i), lines.at(i));
            painter.drawLine(0, headerHeight, page.width(), headerHeight);
        }
    });
}

void TPrintPageLayoutHelper::printFooter(TPrintHelper& helper)
{
    if (customFooter)
    {
        emit signalPrintFooter(helper);
        return;
    }
    PrintBand(helper, [this, &helper](QPainter& painter, const QRect& page) {
        const QRect band(0, page.height() - footerHeight, page.width(), footerHeight);
        painter.drawLine(band.left(), band.top(), band.left() + band.width(), band.top());
        painter.setFont(QFont(QStringLiteral("Verdana"), 5));
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, footerText());
        // Correct only because newPage() raises the count before it asks for the footer.
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                         QCoreApplication::translate("TPrintPageLayoutHelper", "Page %1").arg(helper.pageNumber()));
    });
}
