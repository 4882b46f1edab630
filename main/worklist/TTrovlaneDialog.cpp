#include "worklist/TTrovlaneDialog.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "worklist/TTrayView.h"
#include "worklist/TTrovlanePlateView.h"
#include "worklist/TTrovlaneTrayModel.h"
#include "worklist/TTrovlaneTubeView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Tube 10 takes the cleaning fluid and tubes 11 to 16 are the special positions: none holds a sample.
const QList<int> kUnselectableTubes = {10, 11, 12, 13, 14, 15, 16};

void setMinimumTableSize(QTableView* view)
{
    const QAbstractItemModel* model = view->model();
    view->setMinimumSize(400, 400 * model->rowCount() / qMax(1, model->columnCount()));
}
} // namespace

TTrovlaneDialog::TTrovlaneDialog(QWidget* parent, TAcqManager* acqManager)
    : QDialog(parent), mAcqManager(acqManager)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TrovlaneDialog"));
    setWindowTitle(tr("WorkList Editor"));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);

    mFileName = new QLabel(this);
    mFileName->setObjectName(QStringLiteral("mFileName"));
    cbAcquire = new QCheckBox(tr("Acquire this sample"), this);
    cbAcquire->setObjectName(QStringLiteral("cbAcquire"));
    cbAcquire->setEnabled(false);

    mTrayWidget = new QWidget(this);
    mTrayWidget->setObjectName(QStringLiteral("mTrayWidget"));
    mTrayView = new TTrayView(this);
    setMinimumTableSize(mTrayView->plateView());
    setMinimumTableSize(mTrayView->tubeView());
    auto* trayLayout = new QVBoxLayout(mTrayWidget);
    trayLayout->addWidget(mTrayView, 0, Qt::AlignHCenter);
    trayLayout->addStretch();

    mWorklist = std::make_unique<TTrovlaneWorklist>();
    mWorklist->newTray(0, mTrayView->tubeView()->tubeCapacity());

    mTrayView->setUnselectableTubes(kUnselectableTubes);
    mTrayView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTrayView->setSelectionBehavior(QAbstractItemView::SelectItems);
    mTrayView->setContextMenuEnabled(true);
    QFont tubeFont = mTrayView->tubeView()->font();
    tubeFont.setBold(true);
    mTrayView->tubeView()->setFont(tubeFont);

    buttonBox = new QDialogButtonBox(Qt::Vertical, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* close = buttonBox->addButton(QDialogButtonBox::Close);
    btOpen = buttonBox->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    btRunWorklist = buttonBox->addButton(tr("Run Worklist"), QDialogButtonBox::AcceptRole);
    btRunWorklist->setObjectName(QStringLiteral("btRunWorklist"));
    close->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(cbAcquire);
    left->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(mTrayWidget, 1);
    body->addWidget(buttonBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mFileName);
    layout->addLayout(body);

    connect(cbAcquire, &QCheckBox::clicked, this, &TTrovlaneDialog::slotAcquireClicked);
    connect(mTrayView, &TTrayView::signalAcquireClicked, this, &TTrovlaneDialog::slotContextAcquireClicked);
    connect(mTrayView, &TTrayView::signalShowWellParams, this, &TTrovlaneDialog::slotUpdateWellFields);
    connect(mTrayView, &TTrayView::signalSortAcqList, this, &TTrovlaneDialog::slotSortAcqList);
    connect(btOpen, &QPushButton::clicked, this, &TTrovlaneDialog::slotOpenFile);
    connect(btRunWorklist, &QPushButton::clicked, this, &TTrovlaneDialog::slotRunLoaded);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    slotUpdateUI();
}

TTrovlaneDialog::~TTrovlaneDialog() = default;

void TTrovlaneDialog::toggleVisible()
{
    if (isVisible())
    {
        hide();
    }
    else
    {
        show();
        activateWindow();
        raise();
    }
    updateButtons();
}

void TTrovlaneDialog::setCurrentFileName(const QString& name)
{
    mCurrentFile = name;
    mFileName->setText(name);
}

QModelIndexList TTrovlaneDialog::plateAcquisitionIndexes() const
{
    return mTrayView->plateView()->acquisitionList();
}

QList<int> TTrovlaneDialog::tubeAcquisitionNumbers() const
{
    QList<int> tubes;
    for (const QModelIndex& index : mTrayView->tubeView()->acquisitionList())
        tubes.append(mTrayView->tubeNumber(index.row(), index.column()));
    return tubes;
}

bool TTrovlaneDialog::markForAcquisition(const TWellLocation& location, bool mark)
{
    const int row = location.row();
    const int column = location.column();
    TSampleContainer* position = mWorklist->sample(row, column);
    const bool tube = row < 0;
    QModelIndex index;
    if (tube && !mTrayView->unselectableTubes().contains(column + 1))
        index = mTrayView->tubeIndex(column + 1);
    else if (!tube && mTrayView->plateModel()->hasCell(row, column))
        index = mTrayView->plateModel()->index(row, column);
    if (!position || !index.isValid())
        return false;
    if (mark && tube)
        warnIfParkingTube(column + 1);
    position->acquire = mark;
    TTrovlaneTableView* view = tube ? static_cast<TTrovlaneTableView*>(mTrayView->tubeView())
                                    : static_cast<TTrovlaneTableView*>(mTrayView->plateView());
    QModelIndexList list = view->acquisitionList();
    TTrovlaneTableView::removeAllOccurrences(list, index);
    view->clearAcquisitionList();
    for (const QModelIndex& kept : list)
        view->appendToAcquisitionList(kept.row(), kept.column());
    if (mark)
        view->appendToAcquisitionList(index.row(), index.column());
    view->viewport()->update();
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());
    updateButtons();
    return true;
}

void TTrovlaneDialog::refreshTray()
{
    mTrayView->clearAcquisitionLists();
    TTrovlaneTubeView* tubes = mTrayView->tubeView();
    for (int tube = 0; tube < 10; ++tube)
        if (const TSampleContainer* position = mWorklist->sample(-1, tube); position && position->acquire)
        {
            const QModelIndex index = mTrayView->tubeIndex(tube + 1);
            tubes->appendToAcquisitionList(index.row(), index.column());
        }
    tubes->viewport()->update();
    TTrovlanePlateView* plate = mTrayView->plateView();
    const TTrovlaneTrayModel* model = mTrayView->plateModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (const TSampleContainer* position = mWorklist->sample(row, column);
                position && position->acquire)
                plate->appendToAcquisitionList(row, column);
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());
    plate->viewport()->update();
    mTrayView->clearSelection();
}

void TTrovlaneDialog::clearAllMarks()
{
    const TTrovlaneTrayModel* model = mTrayView->plateModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            mWorklist->setAcquire(row, column, false);
    for (int tube = 0; tube < 10; ++tube)
        mWorklist->setAcquire(-1, tube, false);
    mTrayView->clearAcquisitionLists();
    mTrayView->clearSelection();
    mMarkedCount = 0;
}

void TTrovlaneDialog::updateButtons()
{
    const bool protocolRunning = mAcqManager && mAcqManager->isProtocolRunning();
    const bool ready = mAcqManager && mAcqManager->isAcquisitionEnabled() && !mAcqManager->isTrayEjected();
    mRunControlsVisible =
        mAcqManager && mAcqManager->runControls() && mAcqManager->runControls()->isVisible();
    btRunWorklist->setEnabled(ready && mRunControlsVisible && mMarkedCount != 0 && !protocolRunning);
    btOpen->setEnabled(!protocolRunning);
    if (btRunWorklist->isEnabled())
        btRunWorklist->setDefault(true);
}

void TTrovlaneDialog::warnIfParkingTube(int tube)
{
    if (!mWorklist->parkCapillary || tube != mWorklist->parkingTube)
        return;
    QWidget* owner = parentWidget();
    TMessageBox::warning(
        owner, owner ? owner->windowTitle() : QString(),
        tr("Warning: A tube designated as the Park Capillary position has also been designated as "
           "a sample to be acquired.  Please change the Park Capillary position if desired."));
}

void TTrovlaneDialog::slotAcquireClicked()
{
    const QModelIndexList plate = mTrayView->plateView()->selectionModel()->selectedIndexes();
    const QModelIndexList tubes = mTrayView->tubeView()->selectionModel()->selectedIndexes();
    if (plate.isEmpty() && tubes.isEmpty())
    {
        cbAcquire->setChecked(false);
        return;
    }
    const bool mark = cbAcquire->isChecked();
    for (const QModelIndex& index : plate)
        mWorklist->setAcquire(index.row(), index.column(), mark);
    for (const QModelIndex& index : tubes)
    {
        const int tube = mTrayView->tubeNumber(index.row(), index.column());
        if (mark)
            warnIfParkingTube(tube);
        mWorklist->setAcquire(-1, tube - 1, mark);
    }
    for (TTrovlaneTableView* view : {static_cast<TTrovlaneTableView*>(mTrayView->plateView()),
                                     static_cast<TTrovlaneTableView*>(mTrayView->tubeView())})
    {
        if (view->selectionModel()->selectedIndexes().isEmpty())
            continue;
        // Marking twice would list a cell twice: the list keeps each cell once.
        view->markSelectionForAcquisition(false);
        if (mark)
            view->markSelectionForAcquisition(true);
        view->viewport()->update();
        view->setFocus();
    }
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());
    updateButtons();
}

void TTrovlaneDialog::slotContextAcquireClicked()
{
    cbAcquire->toggle();
    slotAcquireClicked();
}

void TTrovlaneDialog::slotUpdateWellFields()
{
    const QList<TWellLocation> selected = mTrayView->selectedLocations();
    cbAcquire->setEnabled(!selected.isEmpty() && !(mAcqManager && mAcqManager->isProtocolRunning()));
    bool allMarked = !selected.isEmpty();
    for (const TWellLocation& location : selected)
    {
        const TSampleContainer* position = mWorklist->sample(location.row(), location.column());
        allMarked = allMarked && position && position->acquire;
    }
    cbAcquire->setChecked(allMarked);
}

void TTrovlaneDialog::slotUpdateUI()
{
    refreshTray();
    cbAcquire->setChecked(false);
    slotUpdateWellFields();
    updateButtons();
}

int TTrovlaneDialog::slotOpenFile()
{
    QWidget* parent =
        isVisible() ? this : (mAcqManager ? qobject_cast<QWidget*>(mAcqManager->parent()) : nullptr);
    const QString name = TDialogRunner::getOpenFileName(parent, tr("Open WorkList File"), mLastDir,
                                                        tr("WorkList Files (*.xml *.csv *.zwl)"));
    if (name.isEmpty())
        return -1;
    clearAllMarks();
    mWorklist->parkCapillary = false;
    const bool csv = name.contains(QLatin1String(".csv"), Qt::CaseInsensitive);
    int result = -1;
    if (csv || name.contains(QLatin1String(".zwl"), Qt::CaseInsensitive))
        mWorklist->errorText = tr("This version of the worklist editor reads only XML worklist files.");
    else
        result = mWorklist->readXml(name);
    if (result == -1)
    {
        TMessageBox::critical(nullptr, csv ? tr("CSV file Error") : tr("XML file Error"),
                              mWorklist->errorText);
        return -1;
    }
    setCurrentFileName(name);
    mWorklist->fileName = name;
    mLastDir = QFileInfo(name).absolutePath();
    slotUpdateUI();
    return 0;
}

int TTrovlaneDialog::slotRunLoaded()
{
    if (mMarkedCount <= 0)
        return -1;
    if (mAcqManager && mAcqManager->runControls() && mAcqManager->runControls()->isVisible())
    {
        close();
        mStartedFromEditor = true;
        emit signalStartWorklist(true);
    }
    mStartedFromEditor = false;
    return 0;
}

void TTrovlaneDialog::slotSortAcqList()
{
    mTrayView->plateView()->sortPlateAcquisitionList(mWorklist->acquisitionOrder == 0);
    mTrayView->tubeView()->sortTubeAcquisitionList();
}
