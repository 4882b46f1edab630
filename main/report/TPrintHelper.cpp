/*
 * Prints a table view as a series of pages on a paged device. All columns are measured first, then
 * split into groups that fit the page width, while the rows are split into blocks that fit its
 * height. One block of rows is printed across all column groups before the next block starts. The
 * layout helper supplies the body rectangle and paints header and footer with the same painter.
 */
#include "report/TPrintHelper.h"

#include "kit/TUtility.h"
#include "report/TPrintPageLayoutHelper.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace
{
// A cell wider than this share of the page is elided.
constexpr double kMaxColumnShare = 0.4;

// Numbers as the tables show them: two decimals, or scientific where the cell asks for it.
QString cellText(const QAbstractItemModel* model, int row, int column)
{
    const QModelIndex index = model->index(row, column);
    const QVariant value = index.data(Qt::DisplayRole);
    QString text;
    if (value.typeId() == QMetaType::Double && index.data(Qt::UserRole + 100).toInt() == 3)
        text = formatScientific(value.toDouble());
    else
        text = variantToText(value);
    // A row is one text line high, so a cell "a\nb" has to print as "a b".
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

TPrintHelper::TPrintHelper(QPagedPaintDevice* device, const TPrintPageLayoutHelper* layout)
    : mDevice(device)
    , mLayout(layout)
{
}

TPrintHelper::~TPrintHelper() = default;

bool TPrintHelper::printTableView(const QTableView* view, int page, bool firstColumnAsRowHeader)
{
    // Cleared before the checks, so a call that fails leaves a count of 0 and not that of the call
    // before.
    mPageCount = 0;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!mDevice || !mLayout || !model)
        return false;
    QPainter painter;
    if (!painter.begin(mDevice))
        return false;

    QFont cellFont(QStringLiteral("DejaVu Sans"), 8);
    QFont headerFont = cellFont;
    headerFont.setBold(true);
    // Measured as the painter draws, which on a printer may differ from the screen's metrics.
    painter.setFont(headerFont);
    const QFontMetrics headerMetrics = painter.fontMetrics();
    painter.setFont(cellFont);
    const QFontMetrics cellMetrics = painter.fontMetrics();
    const QRect pageRect(0, 0, mDevice->width(), mDevice->height());
    const QRect body = mLayout->bodyRect(painter, pageRect);
    const int pad = cellMetrics.averageCharWidth();
    const int maxWidth = std::max(1, int(kMaxColumnShare * body.width()));

    QList<int> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!view->isRowHidden(r))
            rows.append(r);
    // Columns in the view's visual order.
    QList<int> columns;
    const QHeaderView* header = view->horizontalHeader();
    for (int v = 0; v < model->columnCount(); ++v)
    {
        // Maps a visual position to the model's column; the header answers -1 for a position it
        // doesn't have.
        const int c = header->logicalIndex(v);
        if (c >= 0 && !view->isColumnHidden(c))
            columns.append(c);
    }
    int rowHeader = -1;
    // Column 0 leaves the normal columns, or it would print twice. If the view hides it, the flag
    // has no effect.
    if (firstColumnAsRowHeader && columns.contains(0))
    {
        rowHeader = 0;
        columns.removeAll(0);
    }

    // Header cells may span lines; every header line counts.
    auto headerLines = [&](int c) {
        return model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    };
    // The widest header line or cell decides, up to the cap. With text 100 wide, a pad of 6 and a
    // cap of 400 the column gets 118, of which drawing leaves 106 for the text.
    auto width = [&](int c) {
        int w = 0;
        for (const QString& line : headerLines(c))
            w = std::max(w, headerMetrics.horizontalAdvance(line));
        for (int r : rows)
            w = std::max(w, cellMetrics.horizontalAdvance(cellText(model, r, c)));
        // A character's worth more than the padding: measured advances may round below the elision's own.
        return std::min(w + 3 * pad, maxWidth);
    };
    int headerLineCount = 1;
    QList<int> allColumns = columns;
    if (rowHeader >= 0)
        allColumns.prepend(rowHeader);
    QHash<int, int> widths;
    for (int c : allColumns)
    {
        // Kept because each measurement walks through all printed rows.
        widths.insert(c, width(c));
        headerLineCount = std::max(headerLineCount, int(headerLines(c).size()));
    }
    const int rowHeight = cellMetrics.lineSpacing() + pad / 2;
    const int headerHeight = headerLineCount * headerMetrics.lineSpacing() + pad / 2;
    const int leftWidth = rowHeader >= 0 ? widths.value(rowHeader) : 0;

    // Column pages: as many columns as fit next to the row header; at least one each.
    QList<QList<int>> columnPages;
    QList<int> current;
    int used = leftWidth;
    for (int c : columns)
    {
        // With a body of 1000, a row header of 200 and columns of 300, two columns reach 800; the
        // third would reach 1100 and opens a new group. The test for an empty group keeps a group
        // without columns from being stored.
        if (!current.isEmpty() && used + widths.value(c) > body.width())
        {
            columnPages.append(current);
            current.clear();
            used = leftWidth;
        }
        current.append(c);
        used += widths.value(c);
    }
    // With no columns left, one empty group is still stored, so the page loop below has something
    // to run on.
    if (!current.isEmpty() || columnPages.isEmpty())
        columnPages.append(current);
    // At least one row, as this is also the step of the page loop, which would never end with 0. A
    // body 1000 high with a header of 40 and rows of 25 takes 960 / 25 = 38 rows.
    const int rowsPerPage = std::max(1, (body.height() - headerHeight) / rowHeight);

    // Draws in the painter's current font, so the metrics passed in must belong to that font or
    // the elision is off.
    auto drawCell = [&](const QRect& rect, const QString& text, const QFontMetrics& metrics, int flags) {
        painter.drawRect(rect);
        const QRect inner = rect.adjusted(pad, 0, -pad, 0);
        painter.drawText(inner, flags, metrics.elidedText(text, Qt::ElideRight, inner.width()));
    };
    auto drawHeader = [&](int x, int c) {
        painter.setFont(headerFont);
        const QRect rect(x, body.top(), widths.value(c), headerHeight);
        painter.drawRect(rect);
        const QRect inner = rect.adjusted(pad, 0, -pad, 0);
        QStringList lines = headerLines(c);
        for (QString& line : lines)
            line = headerMetrics.elidedText(line, Qt::ElideRight, inner.width());
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    };

    int pageNumber = 0;
    bool first = true;
    // Runs at least once, so a table without rows still prints its headers. 80 rows at 38 a page
    // start at 0, 38 and 76; with two column groups that makes 6 pages.
    for (int start = 0; start < std::max<int>(1, int(rows.size())); start += rowsPerPage)
    {
        for (const QList<int>& pageColumns : columnPages)
        {
            // Counted before the filter, so a single requested page keeps its number from the full
            // printout in the footer.
            ++pageNumber;
            if (page >= 1 && pageNumber != page)
                continue;
            // Beginning to paint already opened the first page; a new one is needed only between
            // pages, or a blank sheet would come first.
            if (!first)
                mDevice->newPage();
            first = false;
            ++mPageCount;
            mLayout->paintHeader(painter, pageRect);
            painter.setPen(Qt::black);
            int x = body.left();
            if (rowHeader >= 0)
            {
                drawHeader(x, rowHeader);
                x += leftWidth;
            }
            for (int c : pageColumns)
            {
                drawHeader(x, c);
                x += widths.value(c);
            }
            // drawHeader() leaves the bold header font set, so the cell font has to return before
            // the rows.
            painter.setFont(cellFont);
            int y = body.top() + headerHeight;
            for (int i = start; i < std::min<int>(start + rowsPerPage, int(rows.size())); ++i)
            {
                const int r = rows[i];
                int cx = body.left();
                if (rowHeader >= 0)
                {
                    drawCell(QRect(cx, y, leftWidth, rowHeight), cellText(model, r, rowHeader), cellMetrics,
                             Qt::AlignLeft | Qt::AlignVCenter);
                    cx += leftWidth;
                }
                for (int c : pageColumns)
                {
                    const QVariant value = model->index(r, c).data(Qt::DisplayRole);
                    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int;
                    drawCell(QRect(cx, y, widths.value(c), rowHeight), cellText(model, r, c), cellMetrics,
                             (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
                    cx += widths.value(c);
                }
                y += rowHeight;
            }
            mLayout->paintFooter(painter, pageRect, pageNumber);
        }
    }
    painter.end();
    // Also false when the requested page lies past the last one: the painter was opened but no
    // page was painted.
    return mPageCount > 0;
}
