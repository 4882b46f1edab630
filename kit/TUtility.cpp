/*
 * Clamps geometry, formats and draws numbers, exports tables as text and packs lists into one text
 * value, in mostly independent helpers. The only state kept between calls is the documents folder,
 * filled on first request or by initDocumentsDir. A cell value goes through variantToText and then
 * drawNumberText, which places it by its decimal point. Both table exports share tableText and
 * differ only in the columns they let through. The list codecs all use joinListString and
 * splitListString, so the separator and the handling of empty text are settled in one place.
 */
#include "kit/TUtility.h"

#include "kit/TConstants.h"
#include "kit/TScreenFitting.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <functional>

// QRect::right() is the last column itself, not one past it: for a rectangle at 0 with width 10 it
// is 9, and x ends between 0 and 8.
QPoint constrainPoint(QPoint p, const QRect& r)
{
    if (p.x() < r.left())
        p.setX(r.left());
    if (p.x() >= r.right())
        p.setX(r.right() - 1);
    if (p.y() < r.top())
        p.setY(r.top());
    if (p.y() >= r.bottom())
        p.setY(r.bottom() - 1);
    return p;
}

QRectF constrainRectF(QRectF r, const QRectF& bounds)
{
    return constrainedInto(r, bounds);
}

// Unlike the integer version, the right and bottom edges are themselves allowed results.
QPointF constrainPointF(QPointF p, const QRectF& r)
{
    if (p.x() < r.left())
        p.setX(r.left());
    if (p.x() >= r.right())
        p.setX(r.right());
    if (p.y() < r.top())
        p.setY(r.top());
    if (p.y() >= r.bottom())
        p.setY(r.bottom());
    return p;
}

float distance(const QPointF& a, const QPointF& b)
{
    return static_cast<float>(std::hypot(b.x() - a.x(), b.y() - a.y()));
}

// Tests each pair of edges that share no corner, so the cost grows with the square of the point
// count. The edge from the last point back to the first is implied; a polygon that repeats its
// first point at the end would have edges touching there and count as crossing.
bool isSimplePolygon(const QPolygonF& polygon)
{
    const qsizetype n = polygon.size();
    // A triangle has no two edges without a common corner, so nothing could cross.
    if (n < 4)
        return true;
    auto edge = [&](qsizetype i) { return QLineF(polygon.at(i), polygon.at((i + 1) % n)); };
    for (qsizetype i = 0; i <= n - 3; ++i)
    {
        // Edge i + 1 starts where edge i ends and would always report a hit, so the partners begin
        // at i + 2. With four points the pairs tested are 0-2 and 1-3.
        for (qsizetype j = i + 2; j <= n - 1; ++j)
        {
            if (i == 0 && j == n - 1)
                continue; // both touch p[0]
            if (edge(i).intersects(edge(j), nullptr) == QLineF::BoundedIntersection)
                return false;
        }
    }
    return true;
}

// Gives pixels whose alpha is above threshold the new alpha and keeps their colour. With alpha 128
// and threshold 0, fully transparent pixels stay so and all others become 128.
void setImageAlpha(QImage& image, int alpha, int threshold)
{
    alpha = std::clamp(alpha, 0, 255);
    // The loop below reads each scan line as QRgb values with unmultiplied colours, which holds
    // for this format; other images are converted in place first.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // Unsigned, as the pixels' alpha is: a negative threshold leaves every pixel alone.
    const unsigned limit = static_cast<unsigned>(threshold);
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            if (static_cast<unsigned>(qAlpha(line[x])) > limit)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
}

QString applicationVersionText()
{
    return QCoreApplication::applicationVersion();
}

QString applicationDir()
{
    return QCoreApplication::applicationDirPath();
}

namespace
{
// Built on first use, not during static initialisation. A default QDir means the current
// directory, so the folder alone cannot tell whether it was read; the flag below does.
QDir& documentsFolder()
{
    static QDir folder;
    return folder;
}
bool g_documentsRead = false;
} // namespace

// The user's documents folder as the desktop names it; read once, as the shell's entry was. A folder
// that does not exist yet is made, as it is where files go by default; where it cannot be, the user's home
// serves: a file dialog started in a missing folder takes its name for the file's.
void initDocumentsDir()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const bool usable = !path.isEmpty() && (QFileInfo(path).isDir() || QDir().mkpath(path));
    documentsFolder() = usable ? QDir(path) : QDir::home();
    g_documentsRead = true;
}

// Returns a copy, so a caller that changes directory in it does not move the shared folder.
QDir documentsDir()
{
    if (!g_documentsRead)
        initDocumentsDir();
    return documentsFolder();
}

QString existingFolderOr(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : documentsDir().absolutePath();
}

QString formatFixed(double value)
{
    return QString::number(value, 'f', 2);
}

QString formatScientific(double value)
{
    return QString::number(value, 'E', 2);
}

QString variantToText(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
    {
        const double x = value.toDouble();
        const double a = std::fabs(x);
        return (x == 0.0 || (a > 0.001 && a < 10000.0)) ? formatFixed(x) : formatScientific(x);
    }
    default:
        return value.toString();
    }
}

// Cuts digits rather than rounding, so a table never shows a value the data does not reach.
QString truncateDecimals(const QString& text, int decimals)
{
    if (decimals <= 0)
        return text;
    // Normalises the text to at most six significant digits, possibly with an exponent; text that
    // is no number becomes "0".
    QString result = QString::number(text.toDouble(), 'g', 6);
    const qsizetype point = result.indexOf(QLatin1Char('.'));
    if (point <= 0)
        return result;
    // Index just past the last decimal to keep: for "3.14159" and two decimals the point is at 1,
    // so end is 4 and "3.14" remains.
    const qsizetype end = point + 1 + decimals;
    if (result.size() <= end)
        return result;
    // The kept decimals must all be digits. In "1.5e+07" with three decimals, end falls inside the
    // exponent, and cutting there would leave "1.5e+".
    for (qsizetype i = point + 1; i < end; ++i)
    {
        if (!result.at(i).isDigit())
            return result;
    }
    // Stops at the first non-digit, so an exponent survives: "1.23457e+07" with two decimals
    // becomes "1.23e+07".
    while (end < result.size() && result.at(end).isDigit())
        result.remove(end, 1);
    return result;
}

void drawNumberText(QPainter& painter, QRect rect, const QString& text, int offset)
{
    // Without a usable offset, room for six digits in the painter's current font is left before
    // the point.
    if (offset < 1)
        offset = painter.fontMetrics().horizontalAdvance(QStringLiteral("000000"));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? text : text.left(point);
    QString shown = text;
    // Sets a lower-case exponent apart with a space: "1.5e+07" is drawn as "1.5 e+07".
    const qsizetype e = shown.indexOf(QLatin1Char('e'));
    if (e >= 0)
        shown.insert(e, QLatin1Char(' '));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const int width = painter.boundingRect(rect, flags, integerPart).width();
    // Shifts the start so that the integer part ends at offset. With offset 40 and "12" measuring
    // 14 pixels, drawing starts 26 pixels in and the point lands at 40. Text without a point ends
    // there as a whole, and an integer part wider than offset starts left of the rectangle.
    rect.setLeft(rect.left() + offset - width);
    painter.drawText(rect, flags, shown);
}

void drawVariant(QPainter& painter, const QRect& rect, const QVariant& value, int offset)
{
    drawNumberText(painter, rect, variantToText(value), offset);
}

int maxLineWidth(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

namespace
{
// Writes tab-separated lines, each ended by a newline, in the model's own column order. The filter
// is asked once per column, so header and data lines hold the same cells. A null model gives empty
// text.
QString tableText(const QAbstractItemModel* model, bool rowHeaders, bool columnHeaders,
                  const std::function<bool(int)>& columnShown)
{
    if (!model)
        return QString();
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
    {
        if (columnShown(c))
            columns << c;
    }
    // Cells are joined, not prefixed, with tabs: no line begins with one unless it has a row header.
    QString text;
    if (columnHeaders)
    {
        QStringList cells;
        for (int c : columns)
            cells << csvQuote(model->headerData(c, Qt::Horizontal).toString());
        // An empty corner cell keeps the column headers above their data when row headers take the
        // first place.
        if (rowHeaders)
            text += QLatin1Char('\t');
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (int r = 0; r < model->rowCount(); ++r)
    {
        if (rowHeaders)
            text += csvQuote(model->headerData(r, Qt::Vertical).toString()) + QLatin1Char('\t');
        QStringList cells;
        for (int c : columns)
            cells << csvQuote(model->index(r, c).data(Qt::DisplayRole).toString());
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
} // namespace

QString modelToText(const QAbstractItemModel* model, bool rowHeaders, bool columnHeaders)
{
    return tableText(model, rowHeaders, columnHeaders, [](int) { return true; });
}

void blankRowHeaders(QStandardItemModel* model)
{
    if (!model)
        return;
    // Row 0 keeps its header. Headers already blank are not written again, so repeated calls
    // change nothing; new items pass to the model, which owns them.
    const QString blanks = QStringLiteral("  ");
    for (int row = 1; row < model->rowCount(); ++row)
    {
        QStandardItem* header = model->verticalHeaderItem(row);
        if (!header)
            model->setVerticalHeaderItem(row, new QStandardItem(blanks));
        else if (header->text() != blanks)
            header->setText(blanks);
    }
}

// The view must not be null, though it may have no model. Three columns of 50 pixels beside a 20
// pixel row header give a width of 20 + 2 + 150 = 172.
QSize tableContentsSize(const QTableView* view)
{
    const QAbstractItemModel* shown = view->model();
    const int rows = shown ? shown->rowCount() : 0;
    const int columns = shown ? shown->columnCount() : 0;
    int height = view->horizontalHeader()->sizeHint().height() + 4;
    for (int row = 0; row < rows; ++row)
        height += view->rowHeight(row);
    int width = view->verticalHeader()->sizeHint().width() + std::max(columns - 1, 0);
    for (int column = 0; column < columns; ++column)
        width += view->columnWidth(column);
    return QSize(width, height);
}

// Hidden columns are left out, but hidden rows are still exported.
QString tableViewToText(const QTableView* view, bool rowHeaders, bool columnHeaders)
{
    if (!view)
        return QString();
    return tableText(view->model(), rowHeaders, columnHeaders,
                     [view](int column) { return !view->isColumnHidden(column); });
}

int indexOfCaseInsensitive(const QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i)
    {
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void removeAllCaseInsensitive(QStringList& list, const QString& text)
{
    list.removeIf([&](const QString& entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; });
}

QString joinListString(const QStringList& list)
{
    return list.join(TConstants::listSeparator());
}

// Splitting an empty text would yield one empty entry, so it is caught first and an empty list
// survives the round trip. Empty entries inside a longer text are kept, which preserves positions.
QStringList splitListString(const QString& text)
{
    if (text.isEmpty())
        return QStringList();
    return text.split(TConstants::listSeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString intListToString(const QList<int>& list)
{
    QStringList parts;
    for (int value : list)
        parts << QString::number(value);
    return joinListString(parts);
}

// Six significant digits are stored, so 0.1234567 is written as 0.123457.
QString floatListToString(const QList<float>& list)
{
    QStringList parts;
    for (float value : list)
        parts << QString::number(value, 'g', 6);
    return joinListString(parts);
}

// An entry that does not read as an integer becomes 0 instead of being dropped, so later entries
// keep their index.
QList<int> stringToIntList(const QString& text)
{
    QList<int> values;
    const QStringList parts = splitListString(text);
    for (const QString& part : parts)
        values << part.toInt();
    return values;
}

// Reads back what floatListToString wrote, fraction included.
QList<float> stringToFloatList(const QString& text)
{
    QList<float> values;
    const QStringList parts = splitListString(text);
    for (const QString& part : parts)
        values << part.toFloat();
    return values;
}
