/*
 * Shows the analysis methods as a tree and carries out the commands to create, open, save,
 * duplicate and delete them through TAnalysisTreeModel. Save and delete work from the model's
 * anchor index, whereas duplicate copies its current method. showMethod sets the anchor, and
 * selectionChanged keeps the current method in step with the selected row. Open and save share
 * mLastMethodDir, which the user settings carry between sessions. Until a model is set, the
 * commands change nothing.
 */
#include "shell/TAnalysisTreeView.h"

#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "platform/ZarvoSystem.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGateListItem.h"
#include "regions/TRegionListItem.h"
#include "regions/TStatsItem.h"
#include "shell/TAnalysisItemDelegate.h"
#include "shell/TNoticeBoxes.h"
#include "shell/TTreeToolPanel.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QMimeData>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>
#include <QUrl>

namespace
{
const char kFilter[] = "Zarvo Plenwick Files (*.zpk)";
}

TAnalysisTreeView::TAnalysisTreeView(QWidget* parent)
    : TObjectTreeView(parent)
{
    // A drop or an open the model refuses is told over the window that shows it.
    TNoticeBoxes::install();
    QFont font = header()->font();
    font.setBold(true);
    header()->setFont(font);
    setDragEnabled(true);
    setMinimumSize(50, 50);
    setItemDelegate(new TAnalysisItemDelegate(this));
    mLastMethodDir = documentsDir().absolutePath();

    mNewAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/add"), tr("New Method"));
    connect(mNewAction, &QAction::triggered, this, &TAnalysisTreeView::slotNewAnalysis);
    mOpenAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/open"), tr("Open Method"));
    connect(mOpenAction, &QAction::triggered, this, &TAnalysisTreeView::slotOpenAnalysis);
    mSaveAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/save"), tr("Save Method"));
    connect(mSaveAction, &QAction::triggered, this, &TAnalysisTreeView::slotSaveAnalysis);
    mDuplicateAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/copy"), tr("Duplicate Method"));
    connect(mDuplicateAction, &QAction::triggered, this, &TAnalysisTreeView::slotDuplicateAnalysis);
    mDeleteAction = TTreeToolPanel::newCommand(this, QStringLiteral(":/Auvelle/remov"), tr("Delete Method"));
    connect(mDeleteAction, &QAction::triggered, this, &TAnalysisTreeView::slotDeleteAnalysis);
    // Nothing is selected yet; selectionChanged switches the command on and off from here.
    mDeleteAction->setEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TAnalysisTreeView::setModel(QAbstractItemModel* model)
{
    auto* methods = qobject_cast<TAnalysisTreeModel*>(model);
    // A null model is accepted and detaches the view, but a model of another class ends the
    // program, since the commands depend on TAnalysisTreeModel.
    if (model && !methods)
        qFatal("TAnalysisTreeView::setModel - illegal model");
    // Stored before the base call, so an override that runs during the switch already sees the new
    // model.
    mAnalysisModel = methods;
    TObjectTreeView::setModel(model);
}

void TAnalysisTreeView::setAnalysisModel(TAnalysisTreeModel* model)
{
    setModel(model);
}

QFrame* TAnalysisTreeView::createToolPanel(QWidget* content, QWidget* parent)
{
    return TTreeToolPanel::build(content, parent,
                                 {mNewAction, mOpenAction, mSaveAction, mDuplicateAction, mDeleteAction},
                                 QStringLiteral("TAnalysisTreeView-"), TTreeToolPanel::commandNames());
}

void TAnalysisTreeView::slotReadUserSettings(QSettings* settings)
{
    // Null settings and a missing key both end as an empty string, which falls back to the
    // documents folder.
    mLastMethodDir = settings ? settings->value(QStringLiteral("LastMethodDir")).toString() : QString();
    if (mLastMethodDir.isEmpty())
        mLastMethodDir = documentsDir().absolutePath();
}

void TAnalysisTreeView::slotWriteUserSettings(QSettings* settings)
{
    if (settings)
        settings->setValue(QStringLiteral("LastMethodDir"), mLastMethodDir);
}

// Opens up the method's three parts, then selects and centres its row. A null method is ignored,
// so the commands can pass on the model's result unchecked.
void TAnalysisTreeView::showMethod(TAnalysisMethod* method)
{
    if (!method || !mAnalysisModel)
        return;
    for (TObjectItem* part : {static_cast<TObjectItem*>(method->statsItem()),
                              static_cast<TObjectItem*>(method->gateListItem()),
                              static_cast<TObjectItem*>(method->regionListItem())})
    {
        if (part)
            expand(mAnalysisModel->indexForItem(part));
    }
    const QModelIndex index = mAnalysisModel->indexForItem(method);
    // Making the row current also selects it, and selectionChanged then makes this the model's
    // current method. The anchor is set separately because save and delete read that instead.
    setCurrentIndex(index);
    mAnalysisModel->setAnchorIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TAnalysisTreeView::slotNewAnalysis(bool)
{
    if (mAnalysisModel)
        showMethod(mAnalysisModel->newMethod());
}

void TAnalysisTreeView::slotDuplicateAnalysis(bool)
{
    if (mAnalysisModel && mAnalysisModel->currentMethod())
        showMethod(mAnalysisModel->newMethod(mAnalysisModel->currentMethod()));
}

void TAnalysisTreeView::slotOpenAnalysis(bool)
{
    if (!mAnalysisModel)
        return;
    const QString path =
        TDialogRunner::getOpenFileName(this, tr("Open Method File"), mLastMethodDir, tr(kFilter));
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the next dialog starts in this folder even if the
    // model refuses the file.
    mLastMethodDir = QFileInfo(path).absolutePath();
    mAnalysisModel->openMethodFile(path);
}

bool TAnalysisTreeView::slotSaveAnalysis(bool)
{
    // The anchor must be the method's own row: a row below it, such as its stats item, fails the
    // cast and leads to the message, as does a missing model.
    auto* method = mAnalysisModel
                       ? qobject_cast<TAnalysisMethod*>(mAnalysisModel->itemFromIndex(mAnalysisModel->anchorIndex()))
                       : nullptr;
    if (!method)
    {
        TMessageBox::warning(this, tr("Save Method"),
                             tr("A Method  to be saved was not selected.  Please select a Method by left-clicking "
                                "and then click on Save."));
        return false;
    }
    // The method's name is the suggested file name: folder "/data" and method "Panel" give
    // "/data/Panel".
    const QString path = TDialogRunner::getSaveFileName(
        this, tr("Save Method"), mLastMethodDir + QLatin1Char('/') + method->name(0), tr(kFilter));
    if (path.isEmpty())
        return false;
    // Sent once a path is chosen but before the name is read and the method written, so changes
    // made by directly connected listeners still reach the file.
    emit signalPreparingToSave();
    mLastMethodDir = QFileInfo(path).absolutePath();
    // Written beside the old file and put in its place only when whole: a full disk leaves the old file.
    QSaveFile file(path);
    // The method has not been renamed at this point, so a failed open has nothing to undo.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    {
        TMessageBox::warning(this, tr("Save Method"),
                             tr("The method could not be saved to %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    // The file holds the method under the file's name; a save that fails gives the old name back.
    const QString former = method->name(0);
    // Cuts off just the last suffix: "panel.v2.zpk" names the method "panel.v2".
    const QString base = QFileInfo(path).completeBaseName();
    if (base != former)
        method->setName(0, base);
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    mAnalysisModel->writeMethod(method, stream);
    // Moves the stream's buffered text into the file first, so the status tested next also covers
    // the last characters.
    stream.flush();
    // The flush is checked on its own: a commit after a failed flush would still put the file in place.
    const bool written = stream.status() == QTextStream::Ok && file.flush();
    // A failed write skips the commit altogether; both failures share the clean-up below.
    if (!written || !ZarvoSystem::CommitWhole(file))
    {
        // The reason is copied before cancelWriting, which may change the file's error state.
        const QString reason = file.errorString();
        file.cancelWriting();
        if (method->name(0) != former)
            method->setName(0, former);
        TMessageBox::warning(this, tr("Save Method"),
                             tr("The method could not be saved to %1:\n%2").arg(path, reason));
        return false;
    }
    return true;
}

void TAnalysisTreeView::slotDeleteAnalysis(bool)
{
    if (!mAnalysisModel)
        return;
    TAnalysisMethod* method = mAnalysisModel->methodAt(mAnalysisModel->anchorIndex());
    if (!method)
        return;
    // The model's own manager takes precedence over the shared instance. With no manager or no
    // group model, the method is deleted without a question.
    TAssayManager* manager = mAnalysisModel->assayManager();
    if (!manager)
        manager = TAssayManager::instance();
    if (TGroupModel* groups = manager ? manager->groupModel() : nullptr)
    {
        const QList<TAnalysedGroup*> users = groups->analysedGroupsUsingMethod(method);
        // One question covers all users but names the first: with three groups using the method,
        // the other two are not mentioned.
        if (!users.isEmpty()
            && !TMessageBox::question(window(), tr("Warning"),
                                      tr("Method \"%1\" is used by analyzed group \"%2\".\nAre you sure you want "
                                         "to delete it?")
                                          .arg(method->name(0), users.first()->name(0))))
            return;
    }
    // The item is taken out of the model before it is destroyed, so the tree no longer holds it
    // when its destructor runs.
    delete mAnalysisModel->removeTopLevelItem(method);
}

void TAnalysisTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    TObjectTreeView::selectionChanged(selected, deselected);
    // The whole selection is read from the selection model because the arguments carry just the
    // changes. There may be no selection model while no model is set.
    const QModelIndexList indexes = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    mDeleteAction->setEnabled(!indexes.isEmpty());
    // An empty selection disables Delete but leaves the current method as it was, so Duplicate can
    // still copy it.
    if (mAnalysisModel && !indexes.isEmpty())
    {
        if (TAnalysisMethod* method = mAnalysisModel->methodAt(indexes.first()))
            mAnalysisModel->setCurrentMethod(method);
    }
}

void TAnalysisTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // The first URL alone decides: "a.zpk" followed by "b.txt" passes, the reverse order does not.
    // A URL that is not a local file gives an empty path and is refused. Case is ignored, so
    // ".zpk" matches too.
    if (data->hasUrls() && !data->urls().isEmpty()
        && data->urls().first().toLocalFile().endsWith(QStringLiteral(".ZPK"), Qt::CaseInsensitive))
        QAbstractItemView::dragEnterEvent(event);
    else
        event->ignore();
}
