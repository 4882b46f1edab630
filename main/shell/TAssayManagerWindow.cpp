// The analysis workspace's window side: the tree views, the compensation panel and the acquisition manager
// it makes or is given, the wiring of models and views at stage 1, and the views it alone owns. They lie
// above the plots, so this part of the workspace is built here, where all of them are known.
#include "plots/TAssayManager.h"

#include "acq/TAcqCompControls.h"
#include "acq/TAcqManager.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroupList.h"
#include "plots/TDisplayManager.h"
#include "plots/TIC50Frame.h"
#include "plots/TOverlayDialog.h"
#include "plots/TPieLegend.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "shell/TAnalysedGroupTreeView.h"
#include "shell/TAnalysisTreeView.h"
#include "shell/TGroupTreeView.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QSettings>
#include <QWidget>

// The tree views, the display manager with its dose-response frame, the overlay dialog and the compensation
// panel join here, in that order around the plate view, as each comes to exist.
void TAssayManager::createViews()
{
    // The cast gives null when the main window is not a widget. The views are then made without a
    // parent, and deleteUnparentedViews() has to free them.
    QWidget* window = qobject_cast<QWidget*>(mMainWindow);
    mGroupTreeView = new TGroupTreeView(window);
    mGroupTreeView->setGroupModel(mGroupModel);
    // Row 0 can only be hidden once the model is set, because QTreeView ignores the call for a row
    // it cannot find. TGroupTreeView counts on this row being hidden: its Home key goes to row 1.
    mGroupTreeView->setRowHidden(0, QModelIndex(), true);
    mGroupTreeView->hide();
    mAnalysisTreeView = new TAnalysisTreeView(window);
    mAnalysisTreeView->setAnalysisModel(mAnalysisTreeModel);
    mAnalysisTreeView->hide();
    mAnalysedGroupTreeView = new TAnalysedGroupTreeView(window);
    mAnalysedGroupTreeView->setGroupModel(mGroupModel);
    // The root index belongs to mGroupModel, so the view must have that model first. From then on
    // it shows only what lies below mAnalysedGroupList, while the group view shows the same model
    // from the top.
    mAnalysedGroupTreeView->setRootIndex(mGroupModel->indexForItem(mAnalysedGroupList));
    mAnalysedGroupTreeView->hide();
    mPlateView = new TTableProxyView(window);
    mPlateView->setTableModel(mTableProxyModel);
    mDisplayManager = new TDisplayManager(window, this);
    // The frame is handed out by the display manager, so the manager has to be made first.
    mIC50Frame = mDisplayManager->ic50Frame();
    mOverlayDialog = new TOverlayDialog(window);
    connect(mGroupModel, &TGroupModel::currentGroupItemChanged, mOverlayDialog,
            &TOverlayDialog::slotCurrentGroupItemChanged);
    // The panel gets its links later, in connectCompControls(), which setStage() calls on reaching
    // stage 1.
    mCompControls = new TAcqCompControls(window, this);
    // The signal is overloaded, so qOverload picks the variant: the one with a group leads to the
    // check on that group, the one with a method to the check on that method.
    connect(mAnalysedGroupTreeView, qOverload<TGroup*>(&TAnalysedGroupTreeView::signalDeletedAnalyzedGroupUsing), this,
            &TAssayManager::slotDeleteGroupIfNoLongerInUse);
    connect(mAnalysedGroupTreeView,
            qOverload<TAnalysisMethod*>(&TAnalysedGroupTreeView::signalDeletedAnalyzedGroupUsing), this,
            &TAssayManager::slotDeleteAnalysisMethodIfNoLongerInUse);
}

TAcqCompControls* TAssayManager::compControls() const
{
    return mCompControls;
}

TGroupTreeView* TAssayManager::groupTreeView() const
{
    return mGroupTreeView;
}

TAnalysisTreeView* TAssayManager::analysisTreeView() const
{
    return mAnalysisTreeView;
}

TAnalysedGroupTreeView* TAssayManager::analysedGroupTreeView() const
{
    return mAnalysedGroupTreeView;
}

// Stage 1 is where models and views are joined. The views may be absent and are tested one by one,
// but the group model, the table proxy model and both group lists are used without a test and must
// exist by then.
void TAssayManager::setStage(int stage)
{
    // A second setStage(1) in a row stops here. Without this the plain connects below would be
    // made twice and their slots would run twice for one signal.
    if (stage == mStage)
        return;
    mStage = stage;
    if (stage != 1)
        return;
    if (mAnalysedGroupTreeView)
        connect(mGroupModel, &TGroupModel::currentGroupChanged, mAnalysedGroupTreeView,
                &TAnalysedGroupTreeView::slotCurrentGroupChanged);
    if (mDisplayManager)
    {
        // The list is handed over before the connection is made, so the display manager already
        // has it when the first group change arrives.
        mDisplayManager->setHeatMapGroupList(mHeatMapGroupList);
        connect(mGroupModel, &TGroupModel::currentGroupChanged, mDisplayManager,
                &TDisplayManager::slotCurrentGroupChanged);
    }
    if (mIC50Frame)
        mIC50Frame->setGroupModel(mGroupModel);
    // The legend is fetched once and tested, as there may be none; sector clicks come back to this
    // manager.
    if (TPieLegend* legend = pieLegend())
    {
        legend->setHeatMapGroupList(mHeatMapGroupList);
        legend->setAnalysedGroupList(mAnalysedGroupList);
        connect(legend, &TPieLegend::signalSingleSectorClicked, this, &TAssayManager::slotSectorClicked);
        connect(legend, &TPieLegend::signalAllSectorsClicked, this, &TAssayManager::slotAllSectorsClicked);
    }
    connect(mGroupModel, &TGroupModel::currentGroupChanged, mTableProxyModel, &TTableProxyModel::slotSetRootGroup);
    if (mPlateView)
    {
        connect(mPlateView, &TTableProxyView::signalAnchorIndexChanged, this,
                &TAssayManager::slotPlateAnchorIndexChanged);
        connect(mGroupModel, &TGroupModel::currentGroupItemChanged, mPlateView,
                &TTableProxyView::slotCurrentGroupItemChanged);
        // This link needs both views, hence the second test inside the first.
        if (mAnalysedGroupTreeView)
            connect(mPlateView, &TTableProxyView::signalExportListModeData, mAnalysedGroupTreeView,
                    &TAnalysedGroupTreeView::slotExportListModeData);
    }
    // The list holds QPointers, which turn null when their plot is destroyed; such entries are
    // skipped. as_const keeps the loop from detaching a shared list.
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        if (plot)
            connectWithGroupModel(plot);
    }
    // Groups that were in the two lists before stage 1 are connected here, one at a time, since no
    // later step of this method reaches them.
    for (int i = 0; i < mAnalysedGroupList->childCount(); ++i)
        connectAnalysedGroup(mAnalysedGroupList->child(i));
    for (int i = 0; i < mHeatMapGroupList->childCount(); ++i)
        connectAnalysedGroup(mHeatMapGroupList->child(i));
    if (mCompControls)
        connectCompControls();
}

// The main window's side goes by name: a window without those members (a tool's, a test's) leaves them out.
// Entering the mode is a direct call, so that the panel finds the mode on when its signal returns.
void TAssayManager::connectCompControls()
{
    // UniqueConnection makes a repeated call harmless: a link that already exists is not added
    // again.
    connect(mGroupModel, &TGroupModel::currentGroupItemChanged, mCompControls,
            &TAcqCompControls::slotCurrentGroupItemChanged, Qt::UniqueConnection);
    // Connects by signature text and does nothing if either object is null or lacks the member.
    // Testing the meta-objects first avoids Qt's runtime warning about an unknown signal or slot.
    const auto connectToWindow = [this](QObject* sender, const char* signal, QObject* receiver, const char* slot) {
        if (!sender || !receiver)
            return;
        // SIGNAL() and SLOT() put one code digit before the signature, which the meta-object
        // lookups do not want. "2signalClose()" plus 1 gives "signalClose()".
        const QByteArray signalSignature = QMetaObject::normalizedSignature(signal + 1);
        const QByteArray slotSignature = QMetaObject::normalizedSignature(slot + 1);
        if (sender->metaObject()->indexOfSignal(signalSignature.constData()) < 0
            || receiver->metaObject()->indexOfSlot(slotSignature.constData()) < 0)
            return;
        // Combining the two enum values yields an integer, so it must be cast back to
        // ConnectionType. The link is direct and is not doubled.
        connect(sender, signal, receiver, slot, Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    };
    connectToWindow(mMainWindow, SIGNAL(signalReadUserSettings(QSettings*)), mCompControls,
                    SLOT(slotReadUserSettings(QSettings*)));
    connectToWindow(mMainWindow, SIGNAL(signalWriteUserSettings(QSettings*)), mCompControls,
                    SLOT(slotWriteUserSettings(QSettings*)));
    connect(mCompControls, &TAcqCompControls::signalUpdatePlots, this, &TAssayManager::slotUpdatePlots,
            Qt::UniqueConnection);
    // Here the panel is the sender and the window the receiver, the reverse of the settings links
    // above.
    connectToWindow(mCompControls, SIGNAL(signalClose()), mMainWindow, SLOT(slotExitAutoCompMode()));
    connectToWindow(mCompControls, SIGNAL(signalSetup()), mMainWindow, SLOT(slotEnterAutoCompMode()));
}

void TAssayManager::setAcqManager(TAcqManager* manager)
{
    // Only the pointer is stored. TMainWindow makes the manager and deletes it in its own
    // destructor.
    mAcqManager = manager;
}

TAcqManager* TAssayManager::acqManager() const
{
    return mAcqManager;
}

void TAssayManager::slotIsAcqManagerBusy(bool& isBusy)
{
    // The answer goes back through the reference, so the caller must be connected directly or call
    // this itself. Without a manager the answer is false.
    isBusy = mAcqManager && mAcqManager->isBusy();
}

// Views made without a parent window belong to nobody else.
void TAssayManager::deleteUnparentedViews()
{
    // A view with a parent is skipped because Qt deletes children along with their parent. The
    // dose-response frame has no entry here, as it came from the display manager.
    if (mPlateView && !mPlateView->parent())
        delete mPlateView;
    if (mGroupTreeView && !mGroupTreeView->parent())
        delete mGroupTreeView;
    if (mAnalysisTreeView && !mAnalysisTreeView->parent())
        delete mAnalysisTreeView;
    if (mAnalysedGroupTreeView && !mAnalysedGroupTreeView->parent())
        delete mAnalysedGroupTreeView;
    if (mDisplayManager && !mDisplayManager->parent())
        delete mDisplayManager;
    if (mOverlayDialog && !mOverlayDialog->parent())
        delete mOverlayDialog;
    if (mCompControls && !mCompControls->parent())
        delete mCompControls;
}
