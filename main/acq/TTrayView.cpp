/*
 * Joins the tube rack and the plate into one tray with a single current location. A click in
 * either table reaches slotPlateClicked or slotTubeClicked, which store the location and then
 * announce it; selectWell and selectTube do the same from code, with mSelecting silencing the
 * click slots meanwhile. Lists taken from both tables put tubes before wells, in indexes and
 * locations alike, and handleKeyPress depends on that match. In those locations a row of -1 marks
 * a tube.
 */
#include "acq/TTrayView.h"

#include "kit/TWidgetPicture.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace
{
// One point smaller, so 9 becomes 8. A font sized in pixels reports a point size of -1 and keeps
// its size, as does one of 1 point or less.
QFont smallerPlainFont(QFont font)
{
    font.setBold(false);
    if (font.pointSizeF() > 1.0)
        font.setPointSizeF(font.pointSizeF() - 1.0);
    return font;
}

void setUpTable(QTableView* view)
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->horizontalHeader()->setStretchLastSection(false);
    view->verticalHeader()->setStretchLastSection(false);
    // The click slots test for this mode, so changing it through setSelectionMode also changes
    // whether a click clears the other table.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setFrameShape(QFrame::NoFrame);
}
} // namespace

TTrayView::TTrayView(QWidget* parent) : QWidget(parent)
{
    mPlateView = new TTrovlanePlateView(this);
    mPlateModel = new TTrovlanePlateModel(this);
    mPlateView->setTableModel(mPlateModel);
    mPlateView->setMinimumSize(120, 80);
    for (QHeaderView* header : {mPlateView->horizontalHeader(), mPlateView->verticalHeader()})
        header->setFont(smallerPlainFont(header->font()));
    setUpTable(mPlateView);

    mTubeView = new TTrovlaneTubeView(this);
    mTubeModel = new TTrovlaneTubeModel(this);
    mTubeView->setTableModel(mTubeModel);
    mTubeView->setMinimumSize(125, 50);
    mTubeView->setFont(smallerPlainFont(mTubeView->font()));
    setUpTable(mTubeView);
    // The row below the sample tubes holds no tube: one blank cell.
    mTubeView->setSpan(2, 2, 1, 5);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(mTubeView);
    column->addWidget(mPlateView);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(column);

    connect(mPlateView, &TTrovlaneTableView::itemClicked, this, &TTrayView::slotPlateClicked);
    connect(mTubeView, &TTrovlaneTableView::itemClicked, this, &TTrayView::slotTubeClicked);
    // The casts give both pointers the one type a braced list needs.
    for (TTrovlaneTableView* view :
         {static_cast<TTrovlaneTableView*>(mPlateView), static_cast<TTrovlaneTableView*>(mTubeView)})
    {
        connect(view, &TTrovlaneTableView::signalShowWellParams, this, &TTrayView::slotShowWellParams);
        connect(view, &TTrovlaneTableView::signalContextMenuEvent, this, &TTrayView::slotContextMenuEvent);
        connect(view, &TTrovlaneTableView::signalToolTipInfo, this, &TTrayView::slotToolTipInfo);
        connect(view, &TTrovlaneTableView::signalExportCSV, this, &TTrayView::slotExportCSV);
        connect(view, &TTrovlaneTableView::signalAcquireClicked, this, &TTrayView::slotAcquireClicked);
        connect(view, &TTrovlaneTableView::signalSortAcqList, this, &TTrayView::slotSortAcqList);
        connect(view, &TTrovlaneTableView::signalCopyToClipboard, this, &TTrayView::slotCopyToClipboard);
    }
}

void TTrayView::slotPlateClicked(const QModelIndex& index)
{
    if (mSelecting)
        return;
    // Only single selection spans both tables this way; in other modes wells and tubes may stay
    // selected together.
    if (mTubeView->selectionMode() == QAbstractItemView::SingleSelection)
        mTubeView->clearSelection();
    // The whole location is stored before the signal goes out, because receivers such as
    // TPlateDialog read currentName() in their slots.
    mCurrentRow = index.row();
    mCurrentColumn = index.column();
    mCurrentTube = 0;
    mCurrentName = TWellLocation::name(mCurrentRow, mCurrentColumn);
    emit signalWellSelected(mCurrentRow, mCurrentColumn);
}

void TTrayView::slotTubeClicked(const QModelIndex& index)
{
    if (mSelecting)
        return;
    if (mPlateView->selectionMode() == QAbstractItemView::SingleSelection)
        mPlateView->clearSelection();
    const int tube = tubeNumber(index.row(), index.column());
    // A blank cell or an unselectable tube announces nothing and leaves the current location as it
    // was.
    if (tube == 0 || mUnselectableTubes.contains(tube))
        return;
    mCurrentRow = -1;
    mCurrentColumn = -1;
    mCurrentTube = tube;
    mCurrentName = tr("T") + QString::number(tube);
    emit signalTubeSelected(tube);
}

// Leaves the tube table's selection alone, as selectTube leaves the plate's; TPlateDialog clears
// the other table in its own slots.
void TTrayView::selectWell(int row, int column)
{
    if (!mPlateModel->hasCell(row, column))
        return;
    {
        // The inner block restores the flag before the signal is emitted, so the click slots work
        // again by the time receivers run.
        const QScopedValueRollback selecting(mSelecting, true);
        mPlateView->selectionModel()->select(mPlateModel->index(row, column),
                                             QItemSelectionModel::ClearAndSelect);
    }
    mCurrentRow = row;
    mCurrentColumn = column;
    mCurrentTube = 0;
    mCurrentName = TWellLocation::name(row, column);
    // A repaint, not the item view's reset: that would drop the selection just made.
    mPlateView->viewport()->update();
    emit signalWellSelected(row, column);
}

void TTrayView::selectTube(int tube)
{
    // The list is checked here as well as in slotTubeClicked, since clicks are silenced during the
    // selection below.
    if (tube < 1 || tube > TTrovlaneTubeModel::kTubeCapacity || mUnselectableTubes.contains(tube))
        return;
    {
        const QScopedValueRollback selecting(mSelecting, true);
        mTubeView->clearSelection();
        mTubeView->selectionModel()->select(tubeIndex(tube), QItemSelectionModel::ClearAndSelect);
    }
    mCurrentName = tr("T") + QString::number(tube);
    mTubeView->viewport()->update();
    mCurrentTube = tube;
    mCurrentRow = -1;
    mCurrentColumn = -1;
    emit signalTubeSelected(tube);
}

void TTrayView::clearSelection()
{
    mTubeView->clearSelection();
    mPlateView->clearSelection();
}

void TTrayView::setTubesDisabled(bool disabled)
{
    mTubeView->setDisabled(disabled);
}

void TTrayView::setPlateDisabled(bool disabled)
{
    mPlateView->setDisabled(disabled);
}

void TTrayView::setContextMenuEnabled(bool enabled)
{
    const Qt::ContextMenuPolicy policy = enabled ? Qt::DefaultContextMenu : Qt::PreventContextMenu;
    mPlateView->setContextMenuPolicy(policy);
    mTubeView->setContextMenuPolicy(policy);
}

void TTrayView::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    mPlateView->setSelectionMode(mode);
    mTubeView->setSelectionMode(mode);
}

void TTrayView::setSelectionBehavior(QAbstractItemView::SelectionBehavior behavior)
{
    mPlateView->setSelectionBehavior(behavior);
    mTubeView->setSelectionBehavior(behavior);
}

// The list is kept twice, here for selectTube and slotTubeClicked and in the tube table for its
// own use, so change it only through this method.
void TTrayView::setUnselectableTubes(const QList<int>& tubes)
{
    mUnselectableTubes = tubes;
    mTubeView->setUnselectableTubes(tubes);
}

QModelIndex TTrayView::tubeIndex(int tube) const
{
    return mTubeView->indexOfTube(tube);
}

int TTrayView::tubeNumber(int row, int column) const
{
    return mTubeView->tubeNumberAt(row, column);
}

int TTrayView::plateRowCount() const
{
    return mPlateModel->rowCount();
}

QModelIndexList TTrayView::selectedIndexes() const
{
    return mTubeView->selectionModel()->selectedIndexes() + mPlateView->selectionModel()->selectedIndexes();
}

namespace
{
// Tube 3 becomes (-1, 2) and well B5 (1, 4). parseWellName gives (-1, 3) for the same tube, so the
// two results cannot be compared directly.
QList<TWellLocation> locationsOf(const TTrayView& tray, const QModelIndexList& tubes,
                                 const QModelIndexList& wells)
{
    QList<TWellLocation> locations;
    for (const QModelIndex& index : tubes)
        locations.append(TWellLocation(-1, tray.tubeNumber(index.row(), index.column()) - 1));
    for (const QModelIndex& index : wells)
        locations.append(TWellLocation(index.row(), index.column()));
    return locations;
}
} // namespace

QList<TWellLocation> TTrayView::selectedLocations() const
{
    return locationsOf(*this, mTubeView->selectionModel()->selectedIndexes(),
                       mPlateView->selectionModel()->selectedIndexes());
}

QModelIndexList TTrayView::acquisitionIndexes() const
{
    return mTubeView->acquisitionList() + mPlateView->acquisitionList();
}

// Must join the tables in the same order as acquisitionIndexes: handleKeyPress uses one position
// for both lists.
QList<TWellLocation> TTrayView::acquisitionLocations() const
{
    return locationsOf(*this, mTubeView->acquisitionList(), mPlateView->acquisitionList());
}

void TTrayView::clearAcquisitionLists()
{
    mTubeView->clearAcquisitionList();
    mPlateView->clearAcquisitionList();
}

void TTrayView::handleKeyPress(QKeyEvent* event)
{
    const QModelIndexList selected = selectedIndexes();
    // Character 13 is the carriage return that Enter produces. With no cell or several selected
    // there is no single starting point, so nothing moves.
    if (selected.size() != 1 || !event->text().startsWith(QChar(13)))
        return;
    // Sent before the list is read, so a directly connected receiver can put the marked cells in
    // order first.
    emit signalSortAcqList();
    const QModelIndexList marked = acquisitionIndexes();
    // An empty list also gives -1, so the return below keeps the modulo from dividing by zero.
    const qsizetype at = marked.indexOf(selected.first());
    if (at < 0)
        return;
    const qsizetype count = marked.size();
    // Wraps at both ends. With three marked cells, Enter on the last gives (2 + 1) % 3 = 0 and
    // Shift+Enter on the first gives (0 + 3 - 1) % 3 = 2.
    const qsizetype target =
        event->modifiers() & Qt::ShiftModifier ? (at + count - 1) % count : (at + 1) % count;
    const QModelIndex index = marked.at(target);
    if (!index.isValid())
        return;
    // An index belongs to one table's model, so the view must match it; a negative row means the
    // tube table.
    QTableView* view = acquisitionLocations().at(target).row() < 0 ? static_cast<QTableView*>(mTubeView)
                                                                   : static_cast<QTableView*>(mPlateView);
    view->setCurrentIndex(index);
    // Selects explicitly, because what setCurrentIndex selects depends on the selection mode; this
    // leaves just the one cell selected in its table.
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

bool TTrayView::parseWellName(const QString& name, int& row, int& column)
{
    // Neither pattern is anchored at its end, so the size test below is what keeps out longer
    // names. Lower-case letters do not match.
    static const QRegularExpression kShort(QStringLiteral("^[A-HT][0-9]"));
    static const QRegularExpression kLong(QStringLiteral("^[A-HT][0-1][0-9]"));
    // Reads as: two characters must match the short form, otherwise there must be exactly three
    // and they must match the long one.
    if (name.size() == 2 ? !kShort.match(name).hasMatch() : name.size() != 3 || !kLong.match(name).hasMatch())
        return false;
    const bool tube = name.at(0) == u'T';
    row = tube ? -1 : name.at(0).unicode() - u'A';
    // Wells turn 0-based and tubes keep their number: "B5" gives 5 - 1 = 4, "T3" gives 3. toInt
    // reads decimal, so "A05" and "A5" give the same column.
    column = name.mid(1).toInt() - (tube ? 0 : 1);
    return true;
}

void TTrayView::slotCopyToClipboard()
{
    // Fills the tray's background only while the picture is taken, then turns the filling off
    // again. A copy request from either table ends up here, so the picture shows both.
    setAutoFillBackground(true);
    copyWidgetPictureToClipboard(this);
    setAutoFillBackground(false);
}
