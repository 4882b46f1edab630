/*
 * Keeps one painter open on the printer from construction to destruction and advances the page
 * count in newPage(), which printTableView() also calls whenever it needs a fresh page. Starting a
 * page draws the layout's header and footer and, in the derived helper, the captions; pageRect()
 * gives the space left between them. That rectangle feeds pageBands() and the table printing,
 * while gridCells() divides whatever area it is handed. Captions and layout heights have to be set
 * before a page is measured and started, because a page already begun is not drawn again.
 */
#include "stats/TPrintHelper.h"

#include "kit/TUtility.h"
#include "stats/TPrintPageLayoutHelper.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPrinter>
#include <QTableView>

#include <algorithm>

namespace
{
QPen linePen()
{
    return QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Decides how a cell is both measured and drawn. Only int and double count as numbers; other
// types, such as long long or a number held as a string, are treated as text.
bool isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double;
}

// Column headers may hold line breaks, so the widest single line sets the width, not the length of
// the whole text. An empty text gives 0.
int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Scientific with two decimals where the model asks for it (role 132 holding 3), else as tables show it.
QString numberText(const QModelIndex& index, const QVariant& value)
{
    // A model that does not know this role returns an invalid variant, toInt() makes that 0, and
    // the cell takes the ordinary text form below.
    if (index.data(Qt::UserRole + 100).toInt() == 3)
        return formatScientific(value.toDouble());
    return variantToText(value);
}
} // namespace

TPrintHelper::TPrintHelper(QPrinter* device, TPrintPageLayoutHelper* layout)
    : mDevice(device)
    , mLayout(layout)
{
    // If begin() fails, the painter stays inactive; printTableView() and the captions test for
    // that before they draw.
    if (mDevice && mPainter.begin(mDevice))
    {
        mPainter.setRenderHint(QPainter::Antialiasing, false);
        mPainter.setRenderHint(QPainter::TextAntialiasing, false);
        mPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        mPainter.setPen(linePen());
    }
}

TPrintHelper::~TPrintHelper()
{
    // Ending the painter finishes the print job, so the printer must still exist when this object
    // is destroyed. Neither the printer nor the layout is deleted here.
    if (mPainter.isActive())
        mPainter.end();
}

int TPrintHelper::pageNumber()
{
    return mPageCount;
}

bool TPrintHelper::pageHasHeaderFooter(int page) const
{
    // Zero or a negative number, as the initial -1, means every page; with 1 only the first page
    // gets header and footer.
    return mHeaderFooterPage <= 0 || mHeaderFooterPage == page;
}

void TPrintHelper::newPage()
{
    // The painter's begin() has already opened the first sheet, so the printer is asked for a new
    // one only from the second call on; otherwise the printout would start with a blank page.
    if (mPageCount > 0 && mDevice)
        mDevice->newPage();
    // Counted before the layout is called, because the footer prints pageNumber().
    ++mPageCount;
    if (mLayout && pageHasHeaderFooter(mPageCount))
    {
        mLayout->printHeader(*this);
        mLayout->printFooter(*this);
    }
    mPageCursor = 0;
}

void TPrintHelper::setPageCursor(int cursor)
{
    mPageCursor = cursor;
}

int TPrintHelper::pageCursor()
{
    return mPageCursor;
}

QPainter* TPrintHelper::painter()
{
    return &mPainter;
}

QPrinter* TPrintHelper::printer()
{
    return mDevice;
}

QRect TPrintHelper::basePageRect()
{
    // With a layout the header and footer space is already taken off; without one the whole
    // printer page is used, and without a printer the rectangle is null.
    if (mLayout)
        return mLayout->contentRect(*this);
    if (!mDevice)
        return QRect();
    return QRect(0, 0, mDevice->width(), mDevice->height());
}

QRect TPrintHelper::pageRect()
{
    return basePageRect();
}

int TPrintHelper::headerFooterPage()
{
    return mHeaderFooterPage;
}

void TPrintHelper::setHeaderFooterPage(int page)
{
    mHeaderFooterPage = page;
}

QList<QRect> TPrintHelper::pageBands(int count)
{
    count = std::max(1, count);
    const QRect area = pageRect();
    // Bands are 8 units apart, with no gap after the last. For a height of 100 and 3 bands: (100 -
    // 24 + 8) / 3 = 28, so they start at 0, 36 and 72 from the top and the last one ends at 100.
    const int height = (area.height() - 8 * count + 8) / count;
    QList<QRect> bands;
    QRect band(area.left(), area.top(), area.width(), height);
    for (int i = 0; i < count; ++i)
    {
        bands.append(band);
        band.translate(0, height + 8);
    }
    return bands;
}

QList<QRect> TPrintHelper::gridCells(const QRect& area, int count, int rows)
{
    QList<QRect> cells;
    if (count <= 0)
        return cells;
    // The early return above keeps the upper limit at 1 or more, which clamp() needs, and the
    // lower limit avoids a division by zero.
    rows = std::clamp(rows, 1, count);
    // Rounds count / rows up, so 5 cells in 2 rows give (5 - 1) / 2 + 1 = 3 columns and the last
    // row is left one cell short.
    const int columns = (count - 1) / rows + 1;
    // Rows are 3 units apart and columns 5. A width of 310 with 3 columns gives (310 - 15 + 5) / 3
    // = 100 for each cell.
    const int height = (area.height() - 3 * rows + 3) / rows;
    const int width = (area.width() - 5 * columns + 5) / columns;
    int x = area.left();
    int y = area.top();
    for (int i = 0; i < count; ++i)
    {
        if (i > 0 && i % columns == 0)
        {
            x = 0;
            y += height + 3;
        }
        cells.append(QRect(x, y, width, height));
        x += width + 5;
    }
    return cells;
}

// Measures all visible columns first, cuts rows and columns into blocks that fit a page, then
// prints each row block with all its column blocks before it goes on to the next rows. The view's
// row heights and column widths are used as page units without scaling.
void TPrintHelper::printTableView(QTableView* view, int onlyPage, bool firstColumnIsRowHeader)
{
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || !mPainter.isActive())
        return;
    const QRect area = pageRect();
    const QFont headerFont = view->horizontalHeader()->font();
    const QFont bodyFont = view->font();
    // Measured for the printer, not the screen, so the widths match what the painter draws there.
    const QFontMetrics headerMetrics(headerFont, mDevice);
    const QFontMetrics bodyMetrics(bodyFont, mDevice);
    // Numbers are given one fixed width instead of being measured one by one, so it has to hold
    // the longest form they are printed in.
    const int numberWidth = bodyMetrics.horizontalAdvance(QStringLiteral("000000.00E+00"));

    QList<int> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!view->isRowHidden(r))
            rows.append(r);
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!view->isColumnHidden(c))
            columns.append(c);
    // Returning here means a table without visible rows does not start a page.
    if (rows.isEmpty())
        return;

    // Keyed by model column: content holds the widest body text, printed the width the column
    // takes on paper. Both are needed later, since inset() centres the one in the other.
    QHash<int, int> content;
    QHash<int, int> printed;
    for (int c : columns)
    {
        int widest = 0;
        for (int r : rows)
        {
            const QVariant value = model->index(r, c).data(Qt::DisplayRole);
            widest = std::max(widest, isNumber(value) ? numberWidth : bodyMetrics.horizontalAdvance(value.toString()));
        }
        content.insert(c, widest);
        const int header = widestLine(headerMetrics, model->headerData(c, Qt::Horizontal).toString());
        // The 6 extra units leave 3 on each side of the widest text. A column is never narrower
        // here than in the view.
        printed.insert(c, std::max(view->columnWidth(c), std::max(header, widest) + 6));
    }
    const bool rowHeaderColumn = firstColumnIsRowHeader && !columns.isEmpty();
    // The row header is either the first visible column, which then leaves the data columns, or
    // the view's vertical header, with width 0 when that is hidden.
    const int rowHeaderWidth = firstColumnIsRowHeader
                                   ? (columns.isEmpty() ? 0 : printed.value(columns.first()))
                                   : (view->verticalHeader()->isHidden() ? 0 : view->verticalHeader()->width());
    const int headerHeight = view->horizontalHeader()->height();
    QList<int> dataColumns = columns;
    if (rowHeaderColumn)
        dataColumns.removeFirst();
    // A column wider than the page would never fit, so it is limited to the space beside the row
    // header: 420 at most for a page of 500 and a row header of 80. The limit of 1 keeps the width
    // positive. content stays as measured, which is how inset() can turn negative.
    for (int c : dataColumns)
        printed[c] = std::min(printed.value(c), std::max(1, area.width() - rowHeaderWidth));

    // Rows in blocks that fit under the header row; a row taller than that stands alone, clipped.
    const int rowSpace = area.height() - headerHeight;
    QList<QList<int>> rowBlocks;
    QList<int> block;
    int blockHeight = 0;
    for (int r : rows)
    {
        const int h = view->rowHeight(r);
        // The test for an empty block lets a row that is too tall in anyway, so no empty block is
        // stored. With 100 units of space and rows of 40, a block takes two rows and the third
        // opens the next.
        if (!block.isEmpty() && blockHeight + h > rowSpace)
        {
            rowBlocks.append(block);
            block.clear();
            blockHeight = 0;
        }
        block.append(r);
        blockHeight += h;
    }
    if (!block.isEmpty())
        rowBlocks.append(block);

    QList<QList<int>> columnBlocks;
    QList<int> columnBlock;
    // Each column block starts after the row header because that is printed again in front of
    // every block.
    int x = rowHeaderWidth;
    for (int c : dataColumns)
    {
        if (!columnBlock.isEmpty() && x + printed.value(c) > area.width())
        {
            columnBlocks.append(columnBlock);
            columnBlock.clear();
            x = rowHeaderWidth;
        }
        columnBlock.append(c);
        x += printed.value(c);
    }
    // With no data columns one empty block is still added, so that the row headers get printed.
    if (!columnBlock.isEmpty() || columnBlocks.isEmpty())
        columnBlocks.append(columnBlock);

    const QColor shade(220, 220, 220);
    // The widest text of a column was measured in whole units: elided only when wider than that.
    auto fitted = [&](const QString& text, int width) {
        return bodyMetrics.horizontalAdvance(text) <= width ? text
                                                            : bodyMetrics.elidedText(text, Qt::ElideMiddle, width);
    };
    auto inset = [&](int c) {
        // Places the column's text as a left-aligned group in the middle: printed 80 and content
        // 50 give 15 on each side. A column cut down to 420 for a content of 600 gives -90, and
        // falls back to 3.
        const int pad = (printed.value(c) - content.value(c)) / 2;
        return pad < 0 ? 3 : pad;
    };
    // A top equal to the area's top also means that a new page is due. It is so at the start and
    // is set again when a block does not fit, so the page begins only when there is a block to put
    // on it.
    int top = area.top();
    for (const QList<int>& rowsOfBlock : rowBlocks)
    {
        int rowsHeight = 0;
        for (int r : rowsOfBlock)
            rowsHeight += view->rowHeight(r);
        const int height = headerHeight + rowsHeight;
        for (const QList<int>& columnsOfBlock : columnBlocks)
        {
            // A block taller than what is left of the page (a row block after a shorter one, a row taller
            // than the page) starts a page rather than running off this one.
            if (top != area.top() && top + height > area.bottom())
                top = area.top();
            // Called for skipped pages too, since onlyPage is compared with the count that
            // newPage() advances. The call is virtual, so a derived helper adds its captions here.
            if (top == area.top())
                newPage();
            if (onlyPage < 1 || onlyPage == mPageCount)
            {
                // Saved after newPage(), so the clip and fonts set for this block are undone by
                // restore() and do not cut off the header or captions of the next page.
                mPainter.save();
                // A row taller than the page is cut at the page's bottom.
                mPainter.setClipRect(QRect(area.left(), top, area.width(), area.bottom() - top + 1));
                mPainter.setPen(linePen());
                const int left = area.left();
                int right = left + rowHeaderWidth;
                for (int c : columnsOfBlock)
                    right += printed.value(c);
                // Header row.
                mPainter.setFont(headerFont);
                if (rowHeaderColumn)
                    mPainter.drawText(QRect(left, top, rowHeaderWidth, headerHeight), Qt::AlignCenter,
                                      model->headerData(columns.first(), Qt::Horizontal).toString());
                int cx = left + rowHeaderWidth;
                for (int c : columnsOfBlock)
                {
                    mPainter.drawText(QRect(cx, top, printed.value(c), headerHeight), Qt::AlignCenter,
                                      model->headerData(c, Qt::Horizontal).toString());
                    cx += printed.value(c);
                }
                // Body.
                mPainter.setFont(bodyFont);
                int y = top + headerHeight;
                // Shading starts again with every block, so the first row under a header is always
                // grey and column blocks of the same rows match.
                bool filled = true;
                for (int r : rowsOfBlock)
                {
                    const int h = view->rowHeight(r);
                    QRect cell(left, y, rowHeaderWidth, h);
                    if (filled)
                        mPainter.fillRect(cell, shade);
                    const int pad = rowHeaderColumn ? inset(columns.first()) : 3;
                    const QString label = rowHeaderColumn
                                              ? model->index(r, columns.first()).data(Qt::DisplayRole).toString()
                                              : model->headerData(r, Qt::Vertical).toString();
                    mPainter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
                    cx = left + rowHeaderWidth;
                    for (int c : columnsOfBlock)
                    {
                        cell = QRect(cx, y, printed.value(c), h);
                        if (filled)
                            mPainter.fillRect(cell, shade);
                        const int cellPad = inset(c);
                        const QRect inner = cell.adjusted(cellPad, 0, -cellPad, 0);
                        const QModelIndex index = model->index(r, c);
                        const QVariant value = index.data(Qt::DisplayRole);
                        // Numbers are not elided; only text is shortened to the cell's inner
                        // width.
                        if (isNumber(value))
                            drawNumberText(mPainter, inner, numberText(index, value), 0);
                        else
                            mPainter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                                              fitted(value.toString(), inner.width()));
                        cx += printed.value(c);
                    }
                    filled = !filled;
                    y += h;
                }
                // The frame and lines come after the cells because the grey fills would otherwise
                // cover them. Without a brush the rectangle is only an outline.
                mPainter.setBrush(Qt::NoBrush);
                mPainter.drawRect(QRect(left, top, right - left, height));
                mPainter.drawLine(left, top + headerHeight, right, top + headerHeight);
                cx = left + rowHeaderWidth;
                for (int c : columnsOfBlock)
                {
                    mPainter.drawLine(cx, top, cx, top + height);
                    cx += printed.value(c);
                }
                mPainter.restore();
            }
            // Blocks on the same page stand 11 units apart.
            top += height + 11;
            // Takes the block just printed as the measure for the next one. On an area from 0 to
            // 799 with blocks of 300, the second starts at 311; the third would reach from 622 to
            // 922, so it opens a new page. A taller next block is caught by the test at the start
            // of the loop.
            if (top + height > area.bottom())
                top = area.top();
        }
    }
}

TPrintHelperPlus::TPrintHelperPlus(QPrinter* device, TPrintPageLayoutHelper* layout)
    : TPrintHelper(device, layout)
    , mTitleFont(QStringLiteral("Verdana"), 7)
    , mFootnoteFont(QStringLiteral("Verdana"), 7)
{
}

// Used by both pageRect() and newPage(), so the space reserved and the strip drawn have the same
// height.
int TPrintHelperPlus::textHeight(const QFont& font, const QString& text)
{
    return QFontMetrics(font, mDevice).boundingRect(text).height();
}

QRect TPrintHelperPlus::pageRect()
{
    // Starts from the rectangle without captions; newPage() places the captions by that same
    // rectangle, outside what is left here. The space is kept on every page, including pages where
    // the captions are not drawn.
    QRect r = basePageRect();
    if (!mTitle.isEmpty())
        r.setTop(r.top() + textHeight(mTitleFont, mTitle) + 4);
    if (!mFootnote.isEmpty())
        r.setBottom(r.bottom() - textHeight(mFootnoteFont, mFootnote) - 4);
    return r;
}

void TPrintHelperPlus::newPage()
{
    // The base comes first: it moves to the new sheet and raises the count that
    // pageHasHeaderFooter() is asked about below.
    TPrintHelper::newPage();
    if (!mDevice || !mPainter.isActive() || !pageHasHeaderFooter(mPageCount))
        return;
    mPainter.save();
    mPainter.setPen(linePen());
    const QRect r = basePageRect();
    if (!mTitle.isEmpty())
    {
        const QRect strip(r.left(), r.top() + 2, r.width(), textHeight(mTitleFont, mTitle));
        mPainter.setFont(mTitleFont);
        mPainter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, mTitle);
        // The 2 units above the text and 2 below it add up to the 4 in pageRect(). With a top of
        // 100 and a text height of 10, the line is at 114, exactly where the content begins.
        const int y = strip.top() + strip.height() + 2;
        mPainter.drawLine(r.left(), y, r.left() + r.width(), y);
    }
    if (!mFootnote.isEmpty())
    {
        const int h = textHeight(mFootnoteFont, mFootnote);
        // Mirrors the title: for a rectangle from 100 with height 600 and a text height of 10, the
        // strip starts at 688 and the line is at 686, one unit below the last content row at 685.
        const int bottom = r.top() + r.height() - 2;
        const QRect strip(r.left(), bottom - h, r.width(), h);
        mPainter.setFont(mFootnoteFont);
        mPainter.drawText(strip, Qt::AlignLeft | Qt::AlignBottom, mFootnote);
        mPainter.drawLine(r.left(), strip.top() - 2, r.left() + r.width(), strip.top() - 2);
    }
    mPainter.restore();
}
