/*
 * Shows a plot's statistics in a small box that the user can drag, resize and close inside its
 * parent. Mouse input on the box and on its title strip goes through the same three methods: a
 * press picks sizing or moving, moves apply it and the release ends it. SetRows replaces the whole
 * table, and PutRow then updates or adds single rows found by the name in column 0. The owner
 * learns of closing and of a new place through the callbacks OnCloseClicked and OnPlaceChanged,
 * which are tested before use.
 */
#include "TResultsBox.h"

#include <QStyle>

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace
{
constexpr int kHotZone = 8;
constexpr int kTitleHeight = 17;
constexpr int kColumns = 13;

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}
} // namespace

TResultsBox::TResultsBox(int plot, QWidget* parent) : QWidget(parent), mPlot(plot)
{
    setObjectName(QStringLiteral("ResultsBox%1").arg(plot));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TResultsBox { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4fbf4, "
                                 "stop:1 #c8e6c8); border: 1px solid #6a8f6a; }"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over the edges.
    setMouseTracking(true);
    resize(418, 167);
    Shape = new QWidget(this);
    Shape->setObjectName(QStringLiteral("Shape%1").arg(plot));
    Shape->setStyleSheet(QStringLiteral("background: #2e8b57;"));
    Shape->setGeometry(0, 0, width(), kTitleHeight);
    // The strip covers the top of the box and would receive the mouse there; the filter hands its
    // events to the box, so it works as a drag handle.
    Shape->installEventFilter(this);
    LbResultsBox = new QLabel(this);
    LbResultsBox->setObjectName(QStringLiteral("LbResultsBox%1").arg(plot));
    LbResultsBox->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    LbResultsBox->setGeometry(4, 1, width() - 30, 15);
    // Lets the mouse through to the strip below, so that dragging also works on the title text.
    LbResultsBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    LbGatedBy = new QLabel(QStringLiteral("Not Gated"), this);
    LbGatedBy->setObjectName(QStringLiteral("LbGatedBy%1").arg(plot));
    LbGatedBy->setGeometry(12, 20, 300, 14);
    LbGatedBy->setAttribute(Qt::WA_TransparentForMouseEvents);
    LbBaseHistoStats = new QLabel(QStringLiteral("Base Histogram statistics are displayed."), this);
    LbBaseHistoStats->setObjectName(QStringLiteral("LbBaseHistoStats%1").arg(plot));
    LbBaseHistoStats->setGeometry(12, 34, 300, 14);
    LbBaseHistoStats->setAttribute(Qt::WA_TransparentForMouseEvents);
    LbBaseHistoStats->hide();
    Button = new QToolButton(this);
    Button->setObjectName(QStringLiteral("Button%1").arg(plot));
    Button->setText(QStringLiteral("X"));
    Button->setToolTip(QStringLiteral("Close Stats Window"));
    Button->setFixedSize(16, 14);
    connect(Button, &QToolButton::clicked, this, [this] {
        if (OnCloseClicked)
            OnCloseClicked(mPlot);
    });
    listBox = new QTableWidget(2, kColumns, this);
    listBox->setObjectName(QStringLiteral("listBox%1").arg(plot));
    listBox->horizontalHeader()->hide();
    listBox->verticalHeader()->hide();
    listBox->verticalHeader()->setDefaultSectionSize(17);
    listBox->setShowGrid(false);
    listBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listBox->setSelectionMode(QAbstractItemView::NoSelection);
    listBox->setFocusPolicy(Qt::NoFocus);
    listBox->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    listBox->move(12, 51);
    for (int c = 1; c < kColumns; ++c)
        listBox->setColumnWidth(c, 64);
    listBox->setColumnWidth(0, 68);
    // Leaves 12 pixels left, right and below the grid, which starts at 51: 418 x 167 gives 394 x
    // 104. LayOut repeats these numbers and must stay in step.
    listBox->resize(width() - 24, height() - 63);
}

// The corner is tested first, since it lies in both edges. At 418 x 167 the right zone starts at x
// 410 and the bottom one at y 159. While hovering, the right edge counts only below y 14, so the
// sizing cursor stays away from the close button; a press counts at any height.
TResultsBox::TZone TResultsBox::ZoneAt(QSize size, QPoint p, bool hovering)
{
    const bool right = p.x() >= size.width() - kHotZone;
    const bool bottom = p.y() >= size.height() - kHotZone;
    if (right && bottom)
        return zCorner;
    if (right && (!hovering || p.y() > 14))
        return zRight;
    if (bottom)
        return zBottom;
    return zNone;
}

Qt::CursorShape TResultsBox::ShapeOf(TZone zone)
{
    switch (zone)
    {
    case zCorner: return Qt::SizeFDiagCursor;
    case zRight: return Qt::SizeHorCursor;
    case zBottom: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
    }
}

// The far edges are applied last and win: a box 418 wide in an area 800 wide stops at 382, and in
// one 300 wide it gets -118, its right edge still in view.
QPoint TResultsBox::ClampedPlace(QPoint wanted, QSize box, QSize area)
{
    int left = wanted.x();
    if (left <= 0)
        left = 1;
    left = std::min(left, area.width() - box.width());
    int top = std::max(0, wanted.y());
    top = std::min(top, area.height() - box.height());
    return {left, top};
}

std::vector<QStringList> TResultsBox::Rows() const
{
    std::vector<QStringList> rows;
    for (int r = 0; r < listBox->rowCount(); ++r)
    {
        QStringList row;
        for (int c = 0; c < listBox->columnCount(); ++c)
        {
            const QTableWidgetItem* item = listBox->item(r, c);
            row << (item ? item->text() : QString());
        }
        rows.push_back(row);
    }
    return rows;
}

namespace
{
void SetRow(QTableWidget* grid, int r, const QStringList& texts)
{
    for (int c = 0; c < grid->columnCount(); ++c)
    {
        QTableWidgetItem* item = grid->item(r, c);
        if (!item)
        {
            item = new QTableWidgetItem;
            grid->setItem(r, c, item);
        }
        // value(c) gives an empty string past the end of the list, so a short or empty row blanks
        // the remaining cells.
        item->setText(texts.value(c));
        if (r == 0 || c == 0)
        {
            item->setFont(Bold(grid->font()));
            item->setForeground(QColor(0, 128, 0));
            item->setTextAlignment(r == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        }
        else
        {
            item->setForeground(Qt::black);
            item->setBackground(Qt::white);
            item->setTextAlignment(Qt::AlignCenter);
        }
    }
}
} // namespace

void TResultsBox::SetRows(const QStringList& header, const std::vector<QStringList>& rows, bool histogram)
{
    listBox->setUpdatesEnabled(false);
    // The name column returns to its default before measuring, so a long name from an earlier call
    // does not keep it wide. Columns 9 to 12 are hidden by zero width on histograms; columns 1 to
    // 8 keep the width they have.
    listBox->setColumnWidth(0, 68);
    for (int c = 9; c < kColumns; ++c)
        listBox->setColumnWidth(c, histogram ? 0 : 64);
    // There is at least one row under the header, blank when there are no results. PutRow
    // recognises that blank row and fills it first.
    listBox->setRowCount(std::max(int(rows.size()) + 1, 2));
    SetRow(listBox, 0, header);
    for (size_t i = 0; i < rows.size(); ++i)
        SetRow(listBox, int(i) + 1, rows[i]);
    if (rows.empty())
        SetRow(listBox, 1, {});
    // A row name wider than column 0 widens it; a header of a column at its default width widens that.
    QFont bold = listBox->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The view's own cell margins come on top of the 5 pixels, or the name is cut short.
    const int margins = 2 * (listBox->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listBox) + 1);
    // With a style margin of 2 the margins come to 6, so a name 100 pixels wide makes the column
    // 111. Names that fit leave it at 68.
    int names = 68;
    for (int r = 1; r < listBox->rowCount(); ++r)
        if (const QTableWidgetItem* item = listBox->item(r, 0))
            names = std::max(names, metrics.horizontalAdvance(item->text()) + 5 + margins);
    listBox->setColumnWidth(0, names);
    // Only columns at exactly 64 are touched, so hidden ones stay hidden and widths already
    // changed are kept. A header 70 pixels wide gives 78; up to 56 it stays 64.
    for (int c = 1; c < kColumns; ++c)
        if (listBox->columnWidth(c) == 64)
            listBox->setColumnWidth(c, std::max(64, metrics.horizontalAdvance(header.value(c)) + 2 + 6));
    listBox->setCurrentCell(1, 1);
    listBox->setUpdatesEnabled(true);
}

// The search starts below the header and returns the first match, or -1.
int TResultsBox::FindRow(const QString& name) const
{
    for (int r = 1; r < listBox->rowCount(); ++r)
        if (const QTableWidgetItem* item = listBox->item(r, 0); item && item->text() == name)
            return r;
    return -1;
}

// A row with the same name is overwritten in place. Otherwise the new row takes the blank row of
// an empty table, or is added at the end but above "All Events", which thus stays last.
void TResultsBox::PutRow(const QStringList& row, int count)
{
    // count rows from row: a quadrant's four, found by its first ("LL").
    Q_UNUSED(count);
    const int found = FindRow(row.value(0));
    if (found > 0)
    {
        SetRow(listBox, found, row);
        return;
    }
    const QTableWidgetItem* first = listBox->item(1, 0);
    // Two rows with no name in the second is the state SetRows leaves for empty results.
    if (listBox->rowCount() == 2 && (!first || first->text().isEmpty()))
    {
        SetRow(listBox, 1, row);
        return;
    }
    const int last = listBox->rowCount() - 1;
    const QTableWidgetItem* lastName = listBox->item(last, 0);
    if (lastName && lastName->text() == QLatin1String("All Events"))
    {
        listBox->insertRow(last);
        SetRow(listBox, last, row);
    }
    else
    {
        listBox->insertRow(last + 1);
        SetRow(listBox, last + 1, row);
    }
}

bool TResultsBox::ResizeBox(QSize size)
{
    // The present size passes without asking AcceptsSize. A refused size leaves the box unchanged
    // and makes no callback.
    if (size != this->size() && !AcceptsSize(size))
        return false;
    resize(std::max(size.width(), 120), std::max(size.height(), 90));
    // Qt delays the resize event of a hidden widget until it is shown, so the children are placed
    // here directly.
    LayOut();
    if (OnPlaceChanged && !isHidden())
        OnPlaceChanged(mPlot);
    return true;
}

void TResultsBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A size below 120 x 90, set from outside ResizeBox, is raised. That resize brings its own
    // event, which does the layout, so this one stops here.
    if (width() < 120 || height() < 90)
    {
        resize(std::max(width(), 120), std::max(height(), 90));
        return;
    }
    LayOut();
}

void TResultsBox::LayOut()
{
    Shape->setGeometry(0, 0, width(), kTitleHeight);
    LbResultsBox->setGeometry(4, 1, width() - 30, 15);
    Button->move(width() - Button->width() - 2, 1);
    listBox->resize(width() - 24, height() - 63);
}

// A press on the right or bottom edge starts sizing, and one elsewhere starts moving. The starting
// point and size are kept for the moves that follow.
void TResultsBox::BoxMouseDown(QPoint point)
{
    const TZone zone = ZoneAt(size(), point, false);
    if (zone != zNone)
    {
        mSizing = zone;
        mStart = point;
        mStartSize = size();
        setCursor(ShapeOf(zone));
        return;
    }
    mMoving = true;
    mStart = point;
    setCursor(Qt::SizeAllCursor);
}

void TResultsBox::BoxMouseMove(QPoint point)
{
    if (mMoving)
    {
        const QSize area = parentWidget() ? parentWidget()->size() : QSize(4096, 4096);
        // The point is relative to the box, which moves along under it, so its distance from
        // mStart is just the step still to go and mStart stays as it was.
        move(ClampedPlace(pos() + (point - mStart), size(), area));
        return;
    }
    if (mSizing != zNone)
    {
        // The top left corner stays put while sizing, so each move counts from the size at the
        // press: pressed at x 414 with width 418, a pointer at 434 asks for 438. The corner zone
        // changes both dimensions.
        QSize wanted = mStartSize;
        if (mSizing != zBottom)
            wanted.setWidth(mStartSize.width() + point.x() - mStart.x());
        if (mSizing != zRight)
            wanted.setHeight(mStartSize.height() + point.y() - mStart.y());
        ResizeBox(wanted);
        return;
    }
    setCursor(ShapeOf(ZoneAt(size(), point, true)));
}

void TResultsBox::BoxMouseUp(QPoint)
{
    // The flag is copied because the state is reset before the callback runs. Only a move is
    // reported here; ResizeBox has already reported each accepted size.
    const bool moved = mMoving;
    mMoving = false;
    mSizing = zNone;
    unsetCursor();
    if (moved && OnPlaceChanged)
        OnPlaceChanged(mPlot);
}

void TResultsBox::mousePressEvent(QMouseEvent* event) { BoxMouseDown(event->position().toPoint()); }
void TResultsBox::mouseMoveEvent(QMouseEvent* event) { BoxMouseMove(event->position().toPoint()); }
void TResultsBox::mouseReleaseEvent(QMouseEvent* event) { BoxMouseUp(event->position().toPoint()); }

bool TResultsBox::eventFilter(QObject* watched, QEvent* event)
{
    // The title strip passes its mouse to the box at the same coordinates.
    if (watched == Shape)
    {
        // The cast comes before the type is known, but the pointer is used only in the three mouse
        // cases. Returning true there ends the event, so it does not travel on to the box as its
        // parent and get handled twice.
        auto* e = static_cast<QMouseEvent*>(event);
        switch (event->type())
        {
        case QEvent::MouseButtonPress: BoxMouseDown(e->position().toPoint()); return true;
        case QEvent::MouseMove: BoxMouseMove(e->position().toPoint()); return true;
        case QEvent::MouseButtonRelease: BoxMouseUp(e->position().toPoint()); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
