/*
 * Shows the analysed groups of a group model as a tree and lets the user create, open, save,
 * duplicate, delete and export them, or drop data groups, methods, regions, runs and FCS files on
 * them. The model must be set before the root index, because setRootIndex finds the group list
 * that most commands work on. Run rows exist in the model but are hidden here, at first by
 * setRootIndex and later by rowsInserted. A drag keeps its payload in member pointers from
 * dragEnterEvent until it leaves or drops, and dragMoveEvent judges each row against them.
 */
#include "shell/TAnalysedGroupTreeView.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TAnalysisMimeType.h"
#include "model/TEventLog.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupMimeData.h"
#include "model/TGroupModel.h"
#include "model/TGroupPlaceholder.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRegion.h"
#include "regions/TRegionMimeType.h"
#include "shell/TAnalysedGroupListHeader.h"
#include "shell/TNoticeBoxes.h"
#include "shell/TTreeToolPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSettings>
#include <QStyleFactory>
#include <QUrl>

namespace
{
// The right takes something away: where it applies to the current user, New and Delete are
// disabled and drags onto the view are refused.
const char kMethodRight[] = "Disable_Method_Change";
}

TAnalysedGroupTreeView::TAnalysedGroupTreeView(QWidget* parent)
    : TObjectTreeView(parent)
{
    // A drop or an open the model refuses is told over the window that shows it.
    TNoticeBoxes::install();
    auto* header = new TAnalysedGroupListHeader(this);
    header->setStretchLastSection(true);
    // 0x81 is Qt::AlignLeft (0x01) together with Qt::AlignVCenter (0x80).
    header->setDefaultAlignment(Qt::Alignment(0x81));
    setHeader(header);
    mLastAnalysedGroupDir = documentsDir().absolutePath();
    setSelectionMode(QAbstractItemView::SingleSelection);

    mNewAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/add"), tr("New Analysed Group"));
    connect(mNewAction, &QAction::triggered, this, &TAnalysedGroupTreeView::slotNewAnalysedGroup);
    mOpenAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/open"), tr("Open Analysed Group"));
    connect(mOpenAction, &QAction::triggered, this, &TAnalysedGroupTreeView::slotOpenAnalysedGroup);
    mSaveAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/save"), tr("Save Analysed Group"));
    connect(mSaveAction, &QAction::triggered, this, &TAnalysedGroupTreeView::slotSaveAnalysedGroup);
    mDuplicateAction =
        TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/copy"), tr("Duplicate Analysed Group"));
    connect(mDuplicateAction, &QAction::triggered, this, &TAnalysedGroupTreeView::slotDuplicateAnalysedGroup);
    mDeleteAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/remov"), tr("Delete Analysed Group"));
    connect(mDeleteAction, &QAction::triggered, this, &TAnalysedGroupTreeView::slotDeleteAnalysedGroup);

    // New is decided here once. Delete is decided again at each change of selection, so
    // selectionChanged has to ask for the same right.
    const bool restricted = TAccessRights::appliesToCurrentUser(QString::fromLatin1(kMethodRight));
    mNewAction->setEnabled(!restricted);
    mDeleteAction->setEnabled(!restricted);
}

// Null while no model is set; the callers test for that before they use it.
TGroupModel* TAnalysedGroupTreeView::groupModel() const
{
    return qobject_cast<TGroupModel*>(model());
}

void TAnalysedGroupTreeView::setGroupModel(TGroupModel* model)
{
    setModel(model);
}

// Null detaches the view. A model of another class ends the program through qFatal, since the rest
// of the view relies on TGroupModel.
void TAnalysedGroupTreeView::setModel(QAbstractItemModel* model)
{
    if (!model)
    {
        mGroupModel = nullptr;
        TObjectTreeView::setModel(nullptr);
        return;
    }
    auto* groups = qobject_cast<TGroupModel*>(model);
    if (!groups)
        qFatal("TAnalysedGroupTreeView::setModel - illegal model");
    // Set before the base class installs the model, so that a handler called during the
    // installation already finds the new one.
    mGroupModel = groups;
    TObjectTreeView::setModel(model);
}

// The item at the root index becomes the list behind New, Duplicate and drags. If that item is no
// TAnalysedGroupList, the pointer is null and those commands do nothing.
void TAnalysedGroupTreeView::setRootIndex(const QModelIndex& index)
{
    if (groupModel())
        mAnalysedGroupList = qobject_cast<TAnalysedGroupList*>(groupModel()->itemFromIndex(index));
    TObjectTreeView::setRootIndex(index);
    if (mAnalysedGroupList)
    {
        // Groups already present cause no rowsInserted call, so their run rows are hidden here.
        for (int row = 0; row < mAnalysedGroupList->childCount(); ++row)
            hideRunRows(qobject_cast<TAnalysedGroup*>(mAnalysedGroupList->child(row)));
    }
}

QFrame* TAnalysedGroupTreeView::createToolPanel(QWidget* content, QWidget* parent)
{
    return TTreeToolPanel::build(content, parent,
                                 {mNewAction, mOpenAction, mSaveAction, mDuplicateAction, mDeleteAction},
                                 QStringLiteral("TAnalyzedGrouTreeView-"), TTreeToolPanel::commandNames());
}

void TAnalysedGroupTreeView::slotNewAnalysedGroup(bool)
{
    if (mAnalysedGroupList)
        mAnalysedGroupList->newAnalysedGroup();
}

// Copies the model's current group, not the anchored row that Save and Delete work on. Nothing
// happens when the current group is not an analysed one, for instance a plain data group.
void TAnalysedGroupTreeView::slotDuplicateAnalysedGroup(bool)
{
    if (!mAnalysedGroupList || !groupModel())
        return;
    if (auto* current = qobject_cast<TAnalysedGroup*>(groupModel()->currentGroup()))
        mAnalysedGroupList->newAnalysedGroup(current);
}

// What is removed depends on the anchored row. A group row deletes the whole analysed group, while
// a placeholder row only takes the data group or the method out of its owner, which stays in the
// list. Only the first case can ask for confirmation, and only it emits
// signalDeletedAnalyzedGroupUsing.
void TAnalysedGroupTreeView::slotDeleteAnalysedGroup(bool)
{
    TGroupModel* model = groupModel();
    if (!model)
        return;
    TObjectItem* item = model->itemFromIndex(model->anchorIndex());
    if (auto* analysed = qobject_cast<TAnalysedGroup*>(item))
    {
        // A group with runs holds work: it goes only when the user says so.
        if (!analysed->groupItems().isEmpty()
            && !TMessageBox::question(window(), tr("Delete Analysed Group"),
                                      tr("Do you really want to delete the analysed group \"%1\"?")
                                          .arg(analysed->name(0))))
            return;
        // Selection and current group are let go while the object still exists, so that neither
        // refers to a deleted group. This comes after the question, so answering no changes
        // nothing.
        clearSelection();
        model->setCurrentGroup(nullptr, true);
        // Both pointers are fetched now because the signals need them after the delete. The
        // signals come last, when the group no longer counts among the users of its data and
        // method.
        TGroup* dataGroup = analysed->sourceGroup();
        TAnalysisMethod* method = analysed->analysisMethod();
        delete analysed;
        emit signalDeletedAnalyzedGroupUsing(dataGroup);
        emit signalDeletedAnalyzedGroupUsing(method);
        return;
    }
    if (auto* placeholder = qobject_cast<TGroupPlaceholder*>(item))
    {
        clearSelection();
        if (auto* owner = qobject_cast<TAnalysedGroup*>(placeholder->parentItem()))
            owner->setGroup(nullptr);
        model->setCurrentGroup(nullptr, true);
        return;
    }
    if (auto* placeholder = qobject_cast<TMethodPlaceholder*>(item))
    {
        clearSelection();
        if (auto* owner = qobject_cast<TAnalysedGroup*>(placeholder->parentItem()))
            owner->setAnalysisMethod(nullptr);
        model->setCurrentGroup(nullptr, true);
    }
}

void TAnalysedGroupTreeView::slotOpenAnalysedGroup(bool)
{
    if (!groupModel())
        return;
    const QString path = TDialogRunner::getOpenFileName(this, tr("Open Analysed Group File"), mLastAnalysedGroupDir,
                                                        tr("FCS 3.0 files (*.fcs)"));
    if (path.isEmpty())
        return;
    // The folder is remembered before the file is opened, so the next dialog starts there even if
    // the model refuses this file.
    mLastAnalysedGroupDir = QFileInfo(path).absolutePath();
    groupModel()->openFcsFile(path);
}

void TAnalysedGroupTreeView::slotSaveAnalysedGroup(bool)
{
    saveAnalysedGroup(true, false, false);
}

// The caller owns the dialog and deletes it after the export. There is no cancel button, so an
// export cannot be stopped from here. Window modality matters twice: it keeps input from the
// parent window, and it makes QProgressDialog::setValue process events, so the dialog repaints
// while the export runs in the same thread.
QProgressDialog* TAnalysedGroupTreeView::newProgressDialog(int maximum)
{
    auto* dialog = new QProgressDialog(this, Qt::WindowFlags(0x1800));
    auto* bar = new QProgressBar(dialog);
    // Fusion paints the bar in the palette's Highlight colour set below, which a native style may
    // ignore.
    bar->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    bar->setRange(0, maximum);
    bar->setValue(0);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor::fromHsv(210, 120, 255, 255));
    bar->setPalette(palette);
    dialog->setBar(bar);
    dialog->setFixedWidth(350);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setCancelButton(nullptr);
    dialog->setRange(0, maximum);
    return dialog;
}

// Works on the anchored row, which must be an analysed group itself; a placeholder row gets the
// warning. The flags choose the wording: FCS 3.0 in one file is "Save", FCS 3.0 with onePerRun is
// "Export to FCS 3.0", and without fcs3 it is "Export to FCS 2.0" whatever onePerRun says.
void TAnalysedGroupTreeView::saveAnalysedGroup(bool fcs3, bool onePerRun, bool ownSpilloverKeyword)
{
    TGroupModel* model = groupModel();
    auto* group = model ? qobject_cast<TAnalysedGroup*>(model->itemFromIndex(model->anchorIndex())) : nullptr;
    if (!group)
    {
        TMessageBox::warning(this, tr("Save Analysed Group"),
                             tr("No Analysed Group was selected.  Please select one and try again."));
        return;
    }
    QString title = tr("Save Analysed Group");
    QString filter = tr("FCS 3.0 Files (*.fcs)");
    if (fcs3 && onePerRun)
        title = tr("Export to FCS 3.0");
    else if (!fcs3)
    {
        title = tr("Export to FCS 2.0");
        filter = tr("FCS 2.0 Files (*.fcs)");
    }
    const QString path =
        TDialogRunner::getSaveFileName(this, title, mLastAnalysedGroupDir + QLatin1Char('/') + group->name(0), filter);
    if (path.isEmpty())
        return;
    // Sent only once a path is chosen, so a cancelled dialog announces nothing, and before the
    // exporter starts.
    emit signalPreparingToSave();
    mLastAnalysedGroupDir = QFileInfo(path).absolutePath();
    // The bar counts runs: a group of three gives the range 0 to 3, and signalSavingProgress has
    // to report on that scale.
    const int n = int(group->groupItems().size());
    QProgressDialog* dialog = newProgressDialog(n);
    // Connections by text are checked only at run time. If a signal or its argument types change
    // in the group, this still compiles and the bar just stops moving.
    connect(group, SIGNAL(signalSavingProgress(int)), dialog, SLOT(setValue(int)));
    connect(group, SIGNAL(signalProgressText(const QString &)), dialog, SLOT(setLabelText (const QString &)));
    const int result = group->exportFcs(path, fcs3, onePerRun, ownSpilloverKeyword ? 1 : 0);
    // Brings the bar to its end whatever the last progress signal said. The dialog is gone before
    // the warning appears, so the two never stand together.
    dialog->setValue(n);
    dialog->close();
    delete dialog;
    // The exporter traces what failed; the user learns that it did.
    if (result != 0)
        TMessageBox::warning(this, title, tr("The analysed group could not be written completely to:\n%1").arg(path));
}

// The user names a CSV file, but the result is a folder of that name with the export inside it.
// The group of the first item supplies the proposed name and does the export for the whole list,
// so the items are expected to belong to one group.
void TAnalysedGroupTreeView::slotExportListModeData(const QList<TGroupItem*>& groupItemList)
{
    if (!groupModel() || groupItemList.isEmpty() || !groupItemList.first())
        return;
    TGroup* group = groupItemList.first()->parentGroup();
    if (!group)
        return;
    // A group called "Run1.fcs" is proposed as "Run1.CSV", not "Run1.fcs.CSV".
    QString proposed = group->name(0);
    if (proposed.endsWith(QStringLiteral(".FCS"), Qt::CaseInsensitive))
        proposed.chop(4);
    proposed += QStringLiteral(".CSV");
    QString answer = TDialogRunner::getSaveFileName(this, tr("Export List Mode Data to CSV File"),
                                                    mLastAnalysedGroupDir + QLatin1Char('/') + proposed,
                                                    tr("CSV Files (*.csv)"));
    if (answer.isEmpty())
        return;
    if (answer.endsWith(QStringLiteral(".CSV"), Qt::CaseInsensitive))
        answer.chop(4);
    // The answer "/data/Run1.CSV" has lost its suffix by now, so base is "Run1", folder is
    // "/data/Run1", and the exporter gets "/data/Run1/Run1" as the stem for its files.
    const QFileInfo info(answer);
    const QString base = info.fileName();
    const QString folder = info.absolutePath() + QLatin1Char('/') + base;
    // Anything already at that path, file or folder, stops the export, so new files never mix with
    // older ones.
    if (QFileInfo::exists(folder))
    {
        TMessageBox::critical(this, tr("Duplicate Directory"),
                              tr("This CSV file directory already exists:\n\n%1\n\nPlease use a different name.")
                                  .arg(base));
        return;
    }
    // mkdir makes one level only; the parent folder must exist.
    if (!QDir().mkdir(folder))
    {
        traceLine(QStringLiteral("ERROR: Could not create the specified directory."));
        TMessageBox::critical(this, tr("Export List Mode Data to CSV File"),
                              tr("Could not create the specified directory:\n\n%1").arg(folder));
        return;
    }
    mLastAnalysedGroupDir = folder;
    // Each item counts for 1000 steps, so three items give the range 0 to 3000 and the bar can
    // move within a single item.
    QProgressDialog* dialog = newProgressDialog(1000 * int(groupItemList.size()));
    // Shows the dialog at once instead of after QProgressDialog's usual delay.
    dialog->setMinimumDuration(0);
    connect(group, SIGNAL(signalSavingProgressListMode(int)), dialog, SLOT(setValue(int)));
    connect(group, SIGNAL(signalProgressTextListMode(const QString &)), dialog, SLOT(setLabelText (const QString &)));
    QList<QObject*> items;
    for (TGroupItem* item : groupItemList)
        items.append(item);
    const int result = group->exportListModeData(folder + QLatin1Char('/') + base, items);
    dialog->close();
    delete dialog;
    // The file it stopped at and why (a full disk, say), when the export knows.
    if (result != 0)
    {
        QString text = tr("The list mode data could not be written completely to:\n%1").arg(folder);
        if (!group->listModeError().isEmpty())
            text += QStringLiteral("\n\n") + group->listModeError();
        TMessageBox::warning(this, tr("Export List Mode Data to CSV File"), text);
    }
}

// Follows the model's current group. A group of this list is selected; a group standing beside the
// list, under the same parent, clears the selection, as null does. With any other parent the
// selection stays as it is.
void TAnalysedGroupTreeView::slotCurrentGroupChanged(TGroup* newGroup)
{
    if (!selectionModel())
        return;
    if (!newGroup)
    {
        clearSelection();
        return;
    }
    if (!mAnalysedGroupList)
        return;
    if (newGroup->parent() == mAnalysedGroupList)
    {
        const QModelIndex index = groupModel() ? groupModel()->indexForItem(newGroup, 0) : QModelIndex();
        if (index.isValid())
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    else if (newGroup->parent() == mAnalysedGroupList->parent())
    {
        clearSelection();
    }
}

void TAnalysedGroupTreeView::slotReadUserSettings(QSettings* settings)
{
    // Missing settings and an empty stored value both fall back to the documents folder, so the
    // dialogs have a folder to start in.
    mLastAnalysedGroupDir = settings ? settings->value(QStringLiteral("LastAnalysedGroupDir")).toString() : QString();
    if (mLastAnalysedGroupDir.isEmpty())
        mLastAnalysedGroupDir = documentsDir().absolutePath();
}

void TAnalysedGroupTreeView::slotWriteUserSettings(QSettings* settings)
{
    if (settings)
        settings->setValue(QStringLiteral("LastAnalysedGroupDir"), mLastAnalysedGroupDir);
}

void TAnalysedGroupTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class goes first. The list below is read from the selection model, not from the two
    // arguments, which hold only the difference.
    TObjectTreeView::selectionChanged(selected, deselected);
    mDeleteAction->setEnabled(!TAccessRights::appliesToCurrentUser(QString::fromLatin1(kMethodRight))
                              && !selectedAnalysedGroups().isEmpty());
}

QList<TAnalysedGroup*> TAnalysedGroupTreeView::selectedAnalysedGroups() const
{
    QList<TAnalysedGroup*> groups;
    TGroupModel* model = groupModel();
    if (!model || !selectionModel())
        return groups;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
    {
        TObjectItem* item = model->itemFromIndex(index);
        // Climbs from the selected row to its nearest analysed group, so a selected placeholder
        // stands for the group that holds it. A group reached from several rows is listed once.
        while (item && !qobject_cast<TAnalysedGroup*>(item))
            item = item->parentItem();
        auto* group = qobject_cast<TAnalysedGroup*>(item);
        if (group && !groups.contains(group))
            groups.append(group);
    }
    return groups;
}

// Null is accepted, because the callers pass the result of a cast. Rows are hidden in this view
// only and the model keeps them; what stays visible under a group is its other children, such as
// the placeholders.
void TAnalysedGroupTreeView::hideRunRows(TAnalysedGroup* group)
{
    TGroupModel* model = groupModel();
    if (!group || !model)
        return;
    const QModelIndex parent = model->indexForItem(group);
    // Also runs for each later insertion into the group, so a group the user has collapsed opens
    // again.
    expand(parent);
    for (int row = 0; row < group->childCount(); ++row)
    {
        if (qobject_cast<TAnalysedGroupItem*>(group->child(row)))
            setRowHidden(row, parent, true);
    }
}

void TAnalysedGroupTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // The base class must take in the new rows before any of them can be hidden.
    TObjectTreeView::rowsInserted(parent, start, end);
    TGroupModel* model = groupModel();
    if (!model)
        return;
    TObjectItem* item = model->itemFromIndex(parent);
    if (auto* group = qobject_cast<TAnalysedGroup*>(item))
    {
        // Rows added inside a group: all its children are gone through again, not just the new
        // ones, which does no harm to rows already hidden.
        hideRunRows(group);
        return;
    }
    if (auto* list = qobject_cast<TAnalysedGroupList*>(item))
    {
        // Rows added to the list are new groups, which may arrive with runs already in them. With
        // start 2 and end 3, the groups at rows 2 and 3 are handled; the count keeps the loop
        // within the list.
        for (int row = start; row <= end && row < list->childCount(); ++row)
            hideRunRows(qobject_cast<TAnalysedGroup*>(list->child(row)));
    }
}

void TAnalysedGroupTreeView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (mGroupModel && index.isValid())
    {
        auto* group = qobject_cast<TGroup*>(mGroupModel->itemFromIndex(index));
        // A click on a row directly below a group counts for that group. Its selected object is
        // dropped before the base class handles the press and the selection changes.
        if (!group)
            group = qobject_cast<TGroup*>(mGroupModel->itemFromIndex(index.parent()));
        if (group)
            group->setSelectedObject(nullptr);
    }
    TObjectTreeView::mousePressEvent(event);
}

void TAnalysedGroupTreeView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (indexes.isEmpty() || !mAnalysedGroupList)
        return;
    // The list builds the payload for the selected rows; null means they cannot be dragged, and no
    // drag starts.
    QMimeData* data = mAnalysedGroupList->mimeDataFor(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    decorateDrag(drag);
    // The drag takes ownership of the payload, and exec returns only when the drag is over.
    drag->setMimeData(data);
    drag->exec(supportedActions);
}

// The payload belongs to the drag, so these pointers must not outlive it. A leftover would also
// mislead the next drag: dragMoveEvent tests them in a fixed order, and an old group payload would
// be taken before a new region.
void TAnalysedGroupTreeView::clearDragState()
{
    mDraggedGroups = nullptr;
    mDraggedAnalysis = nullptr;
    mDraggedRegionData = nullptr;
    mDraggedRegion = nullptr;
    mDraggedGroupItems = nullptr;
}

void TAnalysedGroupTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (TAccessRights::appliesToCurrentUser(QString::fromLatin1(kMethodRight)))
    {
        event->ignore();
        return;
    }
    const QMimeData* data = event->mimeData();
    // One kind of payload is recorded, the first format that matches. The cast gives null when the
    // object is not a TGroupMimeData, even if it carries the format.
    if (data->hasFormat(TGroupMimeData::kFormat))
        mDraggedGroups = qobject_cast<const TGroupMimeData*>(data);
    else if (data->hasFormat(TAnalysisMimeType::kFormat))
        mDraggedAnalysis = data;
    else if (data->hasFormat(TRegionMimeType::kFormat))
    {
        // The region is found among the target method's own regions as the drag moves: the payload's address
        // is never followed.
        mDraggedRegion = nullptr;
        mDraggedRegionData = data;
    }
    else if (data->hasFormat(TGroupItemListMimeData::kFormat))
    {
        mDraggedGroupItems = qobject_cast<const TGroupItemListMimeData*>(data);
    }
    else if (data->hasUrls())
    {
        // Only FCS files are opened by the model: a file it would refuse is not taken.
        if (!data->urls().isEmpty()
            && data->urls().first().toLocalFile().endsWith(QStringLiteral(".FCS"), Qt::CaseInsensitive))
            QAbstractItemView::dragEnterEvent(event);
        // No pointer is kept for files; dragMoveEvent recognises them by their URLs.
        return;
    }
    else
    {
        event->ignore();
        return;
    }
    // Entering the view settles only whether the base view takes this kind of data. Which row may
    // receive it is settled in dragMoveEvent.
    QAbstractItemView::dragEnterEvent(event);
}

// A row that accepts drops does so over its whole height; other rows are split at the middle. For
// a row from y 20 to 39 the centre is 29, so 28 is above and 29 below. The rectangle is widened by
// one pixel, so 19 and 40 still belong to the row and 41 is viewport.
int TAnalysedGroupTreeView::dropPositionFor(const QPoint& point, const QRect& rect, const QModelIndex& index) const
{
    if (!groupModel() || !rect.adjusted(-1, -1, 1, 1).contains(point))
        return QAbstractItemView::OnViewport;
    if (groupModel()->flags(index) & Qt::ItemIsDropEnabled)
        return QAbstractItemView::OnItem;
    return point.y() >= rect.center().y() ? QAbstractItemView::BelowItem : QAbstractItemView::AboveItem;
}

// Decides anew at each move whether the row under the pointer can take the payload. Groups go on
// an analysed group or its group placeholder, methods on an analysed group or its method
// placeholder. Files pass anywhere in the view.
void TAnalysedGroupTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    TGroupModel* model = groupModel();
    if (!model)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    TObjectItem* item = model->itemFromIndex(index);
    auto* analysed = qobject_cast<TAnalysedGroup*>(item);
    const bool onItem = dropPositionFor(point, visualRect(index), index) == QAbstractItemView::OnItem;
    bool pass = false;
    if (mDraggedGroups)
        pass = onItem && (analysed || qobject_cast<TGroupPlaceholder*>(item));
    else if (mDraggedAnalysis)
        pass = onItem && (analysed || qobject_cast<TMethodPlaceholder*>(item));
    else if (mDraggedRegionData)
    {
        // A region is accepted only where the method under the pointer has it among its own. The
        // lookup is repeated at each move because another row can mean another method.
        TAnalysisMethod* target = nullptr;
        if (auto* placeholder = qobject_cast<TMethodPlaceholder*>(item))
            target = placeholder->method();
        else if (analysed)
            target = analysed->analysisMethod();
        TRegionMimeType reference;
        reference.fromMimeData(mDraggedRegionData);
        mDraggedRegion = reference.region(target);
        pass = onItem && mDraggedRegion;
    }
    else if (mDraggedGroupItems)
    {
        // Runs may be dropped only on the model's current group, either on its own row or on its
        // method placeholder, which stands for the group that holds it.
        TGroup* target = analysed;
        if (auto* placeholder = qobject_cast<TMethodPlaceholder*>(item))
            target = qobject_cast<TAnalysedGroup*>(placeholder->parentItem());
        pass = onItem && target && target == model->currentGroup();
    }
    else if (event->mimeData()->hasUrls())
        pass = true;
    // The base class still has its say on a row that passes; ignoring the event shows the user
    // that a drop here is refused.
    if (pass)
        TObjectTreeView::dragMoveEvent(event);
    else
        event->ignore();
}

void TAnalysedGroupTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearDragState();
    TObjectTreeView::dragLeaveEvent(event);
}

void TAnalysedGroupTreeView::dropEvent(QDropEvent* event)
{
    // The members can go first, because the base class takes the payload from the event and hands
    // it to the model.
    clearDragState();
    TGroupModel* model = groupModel();
    // The model has no current run while the drop changes the groups, and gets it back afterwards.
    // The drop may delete that run; QPointer then turns null and nothing is restored.
    QPointer<TGroupItem> current = model ? model->currentGroupItem() : nullptr;
    if (model && current)
        model->setCurrentGroupItem(nullptr);
    QAbstractItemView::dropEvent(event);
    if (model && current)
        model->setCurrentGroupItem(current);
}
