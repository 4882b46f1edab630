/*
 * Ties the acquisition panels to the instrument. Construction builds the panels, then the driver
 * and the engine on top of it, and connects the actions and protocols; handing over the assay
 * manager later adds a hidden session whose run item stands for the live run. While the timer
 * runs, each tick updates that item, assigns region bits, counts gated events and redraws. Changes
 * to threshold, channels or lasers go to the engine or driver and discard events taken under the
 * old settings. The enabling of the run actions is worked out anew from the current state in one
 * place, and a flag for possible acquisition overrides it.
 */
#include "acq/TAcqManager.h"

#include "acq/TAcqCompControls.h"
#include "acq/TAcqGainControls.h"
#include "acq/TAcqMiscControls.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunEnabling.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "acq/TAcqThresholdRegion.h"
#include "acq/TAcqTrayView.h"
#include "acq/TAcqWorklistEditor.h"
#include "acq/TInstrumentSettingsPanel.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TPopupMenu.h"
#include "kit/TSettings.h"
#include "kit/TToolButton.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TEventLog.h"
#include "model/TGroupModel.h"
#include "model/TSession.h"
#include "model/TStatIterator.h"
#include "plots/TAssayManager.h"
#include "plots/TGateMenu.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatRunItemPanel.h"

#include "base/ZarvoLibrary.h"
#include "CPlenwickAssayEngine.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "worklist/CZarvoTube.h"
#include "worklist/CZarvoWell.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimerEvent>
#include <QToolBar>

#include <algorithm>
#include <cstring>

namespace
{
// The tab of the run controls in the dock, and its titles.
const char* const kAcquisitionTitle = QT_TRANSLATE_NOOP("TAcqManager", "Acquisition Controls");
const char* const kDataTitle = QT_TRANSLATE_NOOP("TAcqManager", "Data & Method Lists");
// Refresh ticks from one update of the statistics table to the next.
constexpr int kStatsTicks = 5;

// Matches whole arguments in any case: "-DEMO" counts as "-demo", but "-demo=1" does not.
bool hasArgument(const QStringList& arguments, const QString& name)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [&name](const QString& a) { return a.compare(name, Qt::CaseInsensitive) == 0; });
}
} // namespace

// Makes no panels, driver or engine, since construct is not called here; the methods below
// therefore have to cope with members that are null.
TAcqManager::TAcqManager(QObject* parent)
    : QObject(parent)
{
}

// Also false when the panel itself is not hidden but a parent is, for instance when its tab is not
// the selected one.
bool TAcqManager::isRunControlsVisible() const
{
    return mRunControls && mRunControls->isVisible();
}

TAcqManager::TAcqManager(QWidget* mainWindow, const QStringList& arguments)
    : QObject(mainWindow), mMainWindow(mainWindow)
{
    construct(arguments);
}

// The engine is shut down before the driver it runs on, and deleted with it: a program that ends mid-run
// leaves no protocol thread behind.
TAcqManager::~TAcqManager()
{
    // No tick may reach the engine or the driver once they are being taken down.
    stopRefreshTimer();
    // The registration belongs to the driver class and not to this object, and the callback casts
    // its host value to a TAcqManager, so it must not be called after this manager is gone.
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(nullptr);
    if (mAssayEngine)
    {
        mAssayEngine->Shutdown();
        delete mAssayEngine;
        mAssayEngine = nullptr;
    }
    if (mInstrumentDriver)
    {
        mInstrumentDriver->Shutdown();
        delete mInstrumentDriver;
        mInstrumentDriver = nullptr;
    }
}

// The panels are made before setupInstrument, which fills them with gains, channels and thresholds
// and connects their actions. The steps that depend on the kind of instrument or on link mode
// follow it, because they use what it found out.
void TAcqManager::construct(const QStringList& arguments)
{
    mTrayView = new TAcqTrayView(mMainWindow);
    mTrayView->hide();
    if (auto* window = qobject_cast<QMainWindow*>(mMainWindow))
        mStatusBar = window->statusBar();

    mRunControls = new TAcqRunControls(mMainWindow, this);
    mRunControls->setTrayView(mTrayView);
    mGeometryPersisters.add(mRunControls, QStringLiteral("TAcqRunControls"), QPoint(500, 200), QSize(450, 300));
    connect(mRunControls->mCountGateCombo, &TPopupMenu::signalShowPopup, this, &TAcqManager::slotShowCountGatePopup);
    connect(mRunControls->mClearEventsButton, &QPushButton::clicked, this, [this] { slotClearEvents(); });

    createGainControls();
    createMiscControls();
    hidePanels();

    connect(mTrayView, &TAcqTrayView::signalWellSelected, this, &TAcqManager::slotWellClicked);
    connect(mTrayView, &TAcqTrayView::signalTubeSelected, this, &TAcqManager::slotTubeClicked);

    // The link is started before setupInstrument, which passes mLinkMode to the engine as its
    // automation mode.
    if (hasArgument(arguments, QStringLiteral("-ZarvoLink")))
        startLinkServer();

    // Takes effect just when no plate instrument answers: with a real one connected,
    // setupInstrument does not look at it.
    mDemoArgument = hasArgument(arguments, QStringLiteral("-demo"));
    mAcquisitionEnabled = setupInstrument();
    if (mAcquisitionEnabled && mRunDriver)
    {
        mSingleSampleMode = mRunDriver->IsConnectedToVimo2Instrument();
        if (mSingleSampleMode)
            mRunControls->setSingleSampleMode();
        // Set-up enabled the controls before it knew acquisition to be possible: without a tray to report
        // (the single-tube instrument) nothing else would enable them.
        updateControls();
    }
    if (mLinkMode && mSingleSampleMode)
    {
        // With the flag cleared, later calls of updateControls also keep the run actions disabled
        // instead of working them out from the state.
        mAcquisitionEnabled = false;
        disableAllControls();
    }

    if (mLinkMode)
    {
        for (QAction* action : {mRunControls->mEditWorklistAction, mRunControls->mStartWorklistAction,
                                mRunControls->mAdjustSettingsAction, mRunControls->mSaveSettingsAction,
                                mRunControls->mRetrieveSettingsAction, mRunControls->mNextStepAction})
            action->setVisible(false);
        // The same states in which the link's own cleaning commands are refused: a worklist that
        // is not paused, a current protocol, or a tray that is out.
        if ((mSequencer && !mWorklistPaused) || mCurrentProtocol || mTrayEjected)
        {
            for (QAction* action : {mRunControls->mCleaningToolsAction, mRunControls->mBackflushAction,
                                    mRunControls->mQuickCleanAction, mRunControls->mCleanAndRinseAction})
                action->setEnabled(false);
        }
    }
}

void TAcqManager::createGainControls()
{
    mGainControls = new TAcqGainControls(mMainWindow, this);
    mGeometryPersisters.add(mGainControls, QStringLiteral("TAcqGainControls"), QPoint(550, 250), QSize(450, 300));
    // The panel hears of a new threshold through these signals, so it shows the value after
    // limiting, whoever set it.
    connect(this, &TAcqManager::signalThresholdChanged, mGainControls, &TAcqGainControls::slotThresholdChanged);
    connect(this, &TAcqManager::signalThresholdChannelChanged, mGainControls,
            &TAcqGainControls::slotThresholdChannelChanged);
}

void TAcqManager::createMiscControls()
{
    mMiscControls = new TAcqMiscControls(mMainWindow, this);
    mGeometryPersisters.add(mMiscControls, QStringLiteral("TAcqMiscControls"), QPoint(540, 400), QSize(400, 460));
    connect(mMiscControls, &TAcqMiscControls::signalFlowRateChanged, this, &TAcqManager::slotFlowRateChanged);
    connect(mMiscControls, &TAcqMiscControls::signalRefreshRateChanged, this, &TAcqManager::slotRefreshRateChanged);
}

namespace
{
// In demo mode the sequencer lets the host choose the recording before every sample: the one named after
// the position about to be acquired ("A01.RAW" in the samples folder) when there is one, so that each well
// plays its own sample; otherwise the recording playing goes on.
bool chooseRecordingOfPosition(intptr_t host, char* buffer)
{
    auto* manager = reinterpret_cast<TAcqManager*>(host);
    CZarvoAssayEngine* assay = manager ? manager->engine() : nullptr;
    CZarvoProtocol* protocol = nullptr;
    // FindProtocol reports success with 0. A false return means that no recording was chosen.
    if (!assay || !buffer || assay->FindProtocol(CPlenwickAssayEngine::kSequencer, protocol) != 0)
        return false;
    // A failed cast gives null, and the casts below accept null, so a missing container ends as an
    // empty position.
    auto* sequencer = dynamic_cast<CZarvoSequencerProtocol*>(protocol);
    CZarvoSampleContainer* next = sequencer ? sequencer->GetCurrentContainer() : nullptr;
    QString position;
    // Rows 1 to 16 become the letters A to P and the column gets two digits: row 2, column 3 is
    // "B03". A tube becomes "T" and its number, so tube 5 is "T05".
    if (auto* well = dynamic_cast<CZarvoWell*>(next); well && well->GetRow() >= 1 && well->GetRow() <= 16)
        position = QChar(u'A' + well->GetRow() - 1) + QStringLiteral("%1").arg(well->GetColumn(), 2, 10, QLatin1Char('0'));
    else if (auto* tube = dynamic_cast<CZarvoTube*>(next))
        position = QStringLiteral("T%1").arg(tube->GetTubeNumber(), 2, 10, QLatin1Char('0'));
    if (position.isEmpty())
        return false;
    const QString path = CZarvoRunDriverDetached::SamplesFolder() + QLatin1Char('/') + position + QStringLiteral(".RAW");
    const QByteArray local = path.toLocal8Bit();
    // The path is measured in its local 8-bit form, as that is what gets copied. At most 1023
    // bytes pass, which leaves room for the closing zero in 1024.
    if (!QFileInfo(path).isFile() || local.size() >= 1024)
        return false;
    // The extra byte is the terminating zero that QByteArray keeps behind its data.
    std::memcpy(buffer, local.constData(), size_t(local.size()) + 1);
    return true;
}
} // namespace

void TAcqManager::tellAssayAlreadyRunning(QWidget* parent)
{
    TMessageBox::information(parent, QStringLiteral("zarvoSoft"),
                             QStringLiteral("An assay is already running. You cannot run more than one assay at a "
                                            "time."));
}

// Returns whether acquisition is possible. An early return leaves the engine unmade and the
// actions unconnected; an offline driver that fails to connect stays in mInstrumentDriver, and the
// destructor deletes it.
bool TAcqManager::setupInstrument()
{
    bool connected = false;
    bool demo = false;
    // The host starts the library before its first driver; a library started before is used as it is. A
    // library another program holds drives that program's instrument: this host drives none.
    if (!CZarvoLibraryContext::Instance().GetBufferPool() && !InitZarvo13())
    {
        traceLine(QStringLiteral("The core library is in use by another program."));
        tellAssayAlreadyRunning(mMainWindow);
        disableAllControls();
        return false;
    }
    // 1. The plate instrument, when one is connected.
    auto* plate = new (std::nothrow) CZarvoInstrumentDriverTivan96();
    if (!plate)
        traceLine(QStringLiteral("Error occured while creating instrument driver."));
    // Each step runs just when the one before it succeeded, and 0 means success. If any fails, the
    // branch below takes the plate driver down and goes offline.
    if (plate && plate->CanConnect() && plate->Connect() == 0 && plate->Initialize() == 0)
    {
        mInstrumentDriver = plate;
        mInstrumentDriver->RegisterDvcNotification(mMainWindow ? long(mMainWindow->internalWinId()) : 0);
        connected = true;
    }
    else
    {
        // 2. Otherwise the offline driver, which with "-demo" plays raw-data files.
        if (plate)
        {
            // Shut down before it is deleted, since it may have connected and then failed to
            // initialize.
            plate->Shutdown();
            delete plate;
        }
        auto* offline = new (std::nothrow) CZarvoInstrumentDriverDetached();
        if (!offline)
        {
            traceLine(QStringLiteral("Could not initialize instrument driver."));
            disableAllControls();
            return false;
        }
        mInstrumentDriver = offline;
        demo = mDemoArgument;
        // Recording selection and its callback are set before the driver connects. Without "-demo"
        // both are switched off, the latter by registering null, and the driver serves just to
        // give the engine something to run on.
        EnableRAWDataFileSelection(demo);
        CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(demo ? &chooseRecordingOfPosition : nullptr);
        if (offline->Connect() != 0)
        {
            traceLine(QStringLiteral("Could not initialize instrument driver."));
            disableAllControls();
            return false;
        }
        offline->Initialize();
    }

    // 3. The engine; from here on the driver is the one the engine reports.
    mAssayEngine = new CPlenwickAssayEngine();
    // Needs the driver chosen above. The run driver, the load driver and the engine parts are
    // fetched after this, so that they come from the driver the engine really uses.
    mAssayEngine->Initialize(mInstrumentDriver);
    if (mAssayEngine->GetInstrumentDriver())
        mInstrumentDriver = mAssayEngine->GetInstrumentDriver();
    mRunDriver = mInstrumentDriver->GetRunDriver();

    // 4. Run driver state and switches.
    if (mRunDriver)
    {
        mSingleSampleMode = mRunDriver->IsConnectedToVimo2Instrument();
        mAnalogBoardVersion = mRunDriver->GetAnalogPLDMajorVersion();
        // A round trip: the request goes to the driver as a signal, and the panel is changed when
        // the driver reports its new state. The panel thus shows what the driver has, not what was
        // asked for.
        connect(this, &TAcqManager::signalSetFiveDecadeAcquisition, mRunDriver,
                &CZarvoRunDriver::SetFiveDecadeAcquisition);
        connect(mRunDriver, &CZarvoRunDriver::SignalFiveDecadeStateChanged, this,
                &TAcqManager::slotFiveDecadeStateChanged);
        // setAssayManager makes the same connection if it is called after this. Whichever of
        // driver and assay manager comes second does it, so the signal is connected once.
        if (mAssayManager)
            connect(mRunDriver, &CZarvoRunDriver::SignalFiveDecadeStateChanged, mAssayManager,
                    &TAssayManager::signalDecadeRangeChanged);
        connect(this, &TAcqManager::signalSetBlueLaserOnlyAcquisition, mRunDriver,
                &CZarvoRunDriver::SetBlueLaserOnlyAcquisition);
    }
    // 5. The tray loader outside single-sample mode.
    if (!mSingleSampleMode)
        mLoadDriver = mInstrumentDriver->GetLoadDriver();

    // 6. Engine parts.
    mProtocolEngine = mAssayEngine->GetProtocolEngine();
    mEventDetection = mAssayEngine->GetEventDetectionEngine();
    mEventRepository = mAssayEngine->GetActiveEventRepository();
    mAssayEngine->SetAutomationMode(mLinkMode);
    registerEngineCallbacks();

    // 7. The single-tube instrument's sample loader.
    if (mSingleSampleMode && mRunDriver)
        connect(mRunDriver, &CZarvoRunDriver::AutoLoaderStateChanged, this, &TAcqManager::slotAutoLoaderStateChanged);

    // 8. The tray loader's signals.
    if (mLoadDriver)
    {
        connect(mLoadDriver, &CZarvoLoadDriver::ShowStatus, this, [this](const QString& text) {
            QString message = text;
            ShowTrayStatus(message);
        });
        connect(mLoadDriver, &CZarvoLoadDriver::UpdateLoadButton, this, &TAcqManager::slotUpdateLoadButton);
        connect(mLoadDriver, &CZarvoLoadDriver::ShowErrorMesg, this, &TAcqManager::slotShowErrorMesg);
        connect(mLoadDriver, &CZarvoLoadDriver::AbortAllProtocols, this, &TAcqManager::slotAbortAllProtocols);
        connect(mLoadDriver, &CZarvoLoadDriver::ShowTrayEjectedMesg, this, &TAcqManager::slotShowTrayEjectedMesg);
        connect(mLoadDriver, &CZarvoLoadDriver::NotifyTrayMoving, this, &TAcqManager::slotNotifyTrayMoving);
        // Called with the loader's signals already connected, so that none it sends from here on
        // is missed.
        mLoadDriver->QueueZZCommand();
    }

    // 9. Gains from the instrument into the panel; the panel writes them back.
    if (mRunDriver && mGainControls)
    {
        // Visits columns 0 to 12, one fewer than kColumns. Column 0 is read as photodiode 0 and
        // the others by photomultiplier index; a column without a photomultiplier is skipped.
        for (int column = 0; column < 13; ++column)
        {
            int gain = 0;
            const int pm = column == 0 ? -1 : mGainControls->pmIndexOfColumn(column);
            if (column == 0)
                mRunDriver->GetPDGain(0, gain);
            else if (pm >= 0)
                mRunDriver->GetPMGain(pm, gain);
            else
                continue;
            // The slider's signal is not blocked, so this also sends the gain to the instrument.
            mGainControls->setGainSliderValue(column, gain);
            if (pm >= 0)
            {
                mGainControls->slotPMTHighGainCheckBoxClicked(column);
                int voltage = 0;
                mRunDriver->GetPMHighVoltage(pm, voltage);
                mGainControls->showPMTVoltage(column, voltage);
            }
        }
    }
    // 10. Threshold channels and the threshold.
    if (mGainControls)
    {
        // The list goes in before the slider is set; filling it blocks the box's signals, so the
        // master channel is read from the event detection and not changed.
        fillThresholdChannels();
        if (mEventDetection)
            mGainControls->thresholdSlider()->setValue(int(mEventDetection->GetMasterThreshold()));
    }

    // 11-13. Actions, panels and protocols.
    connectRunControlActions();
    updateControls();
    if (mGainControls)
    {
        mGainControls->hide();
        mGainControls->refreshFromInstrument();
    }
    if (mMiscControls)
    {
        mMiscControls->fillAreaWidthChannels();
        mMiscControls->setAreaWidthChannel(0);
        mMiscControls->syncFromEngine();
    }
    // Does nothing until setAssayManager has created the live run item; that method calls it again
    // at its end.
    showLiveRun();
    connectProtocols();

    // 14. Acquisition needs an instrument, or the offline driver in demonstration mode.
    const bool possible = connected || demo;
    if (!possible)
        disableAllControls();
    return possible;
}

// Wires the run actions according to the kind of instrument, so mSingleSampleMode must be settled
// first. It must run once: Qt would keep a second set of connections too, and each click would
// then run its slot twice.
void TAcqManager::connectRunControlActions()
{
    TAcqRunControls* c = mRunControls;
    if (!c)
        return;
    if (mSingleSampleMode)
    {
        // On the single-tube instrument the worklist actions take on other work: start opens a new
        // dataset and resume starts the acquisition. The lambdas drop the checked flag that
        // QAction::triggered carries.
        connect(c->mStartWorklistAction, &QAction::triggered, this, [this] { slotBtnOpenNewDatasetClicked(); });
        connect(c->mResumeWorklistAction, &QAction::triggered, this, [this] { slotBtnStartAcquisitionClicked(); });
        connect(c->mSaveCurrentSampleAction, &QAction::triggered, this,
                [this] { slotBtnSaveCurrentSampleClicked(); });
        connect(c->mAdjustSampleSettingsAction, &QAction::triggered, this, &TAcqManager::slotBtnAdjustSettingsClicked);
        connect(c->mTotalCountEdit, &QLineEdit::editingFinished, this,
                &TAcqManager::slotTerminationCountEditingFinished);
        connect(c->mCloseSessionAction, &QAction::triggered, this, [this] { slotBtnSaveSampleClicked(); });
        connect(c->mAutoStartCheck, &QCheckBox::stateChanged, this, &TAcqManager::slotAutoStartStateChanged);
    }
    else
    {
        connect(c->mStartWorklistAction, &QAction::triggered, this, &TAcqManager::slotBtnStartWorklistClicked);
        connect(c->mEditWorklistAction, &QAction::triggered, this, [this] { slotBtnEditWorklistClicked(); });
        connect(c->mStopWorklistAction, &QAction::triggered, this, &TAcqManager::slotBtnStopWorklistClicked);
        connect(c->mAdjustSettingsAction, &QAction::triggered, this, &TAcqManager::slotBtnAdjustSettingsClicked);
        // Load and eject share one slot, as do pause and resume, and the call does not say which
        // action was used; the slot has to work that out itself.
        connect(c->mLoadTrayAction, &QAction::triggered, this, [this] { slotBtnLoadEjectTrayClicked(); });
        connect(c->mEjectTrayAction, &QAction::triggered, this, [this] { slotBtnLoadEjectTrayClicked(); });
        connect(c->mPauseWorklistAction, &QAction::triggered, this, [this] { slotBtnPauseResumeClicked(); });
        connect(c->mResumeWorklistAction, &QAction::triggered, this, [this] { slotBtnPauseResumeClicked(); });
        connect(c->mCleanAndRinseAction, &QAction::triggered, this, &TAcqManager::slotBtnCleanAndRinseClicked);
    }
    connect(c->mNextStepAction, &QAction::triggered, this, &TAcqManager::slotBtnNextStepClicked);
    connect(c->mAbortAction, &QAction::triggered, this, &TAcqManager::slotBtnAbortClicked);
    connect(c->mBackflushAction, &QAction::triggered, this, &TAcqManager::slotBtnBackFlushClicked);
    connect(c->mQuickCleanAction, &QAction::triggered, this, &TAcqManager::slotBtnQuickCleanClicked);
    connect(c->mSaveSettingsAction, &QAction::triggered, this, &TAcqManager::slotBtnSaveSettingsClicked);
    connect(c->mRetrieveSettingsAction, &QAction::triggered, this, &TAcqManager::slotBtnRetrieveSettingsClicked);
}

// The protocols report with constant texts; the manager's slots take them as the core's older interface did.
void TAcqManager::connectProtocols()
{
    if (!mAssayEngine)
        return;
    CZarvoProtocol* protocol = nullptr;
    // Shared by the protocols below, except the sequencer, whose status texts are not connected
    // here.
    const auto status = [this](const QString& text, int allotted, int elapsed) {
        QString message = text;
        ProtocolStatus(message, allotted, elapsed);
    };
    if (mAssayEngine->FindProtocol(QStringLiteral("Adjust Settings Protocol"), protocol) == 0 && protocol)
    {
        connect(protocol, &CZarvoProtocol::StartProtocol, this, [this](const QString& name, CZarvoProtocol* p) {
            QString n = name;
            slotStartAdjustSettings(n, p);
        });
        connect(protocol, &CZarvoProtocol::ShowStatus, this, status);
        connect(protocol, &CZarvoProtocol::EndOfProtocol, this, [this](const QString& name, const QString& text) {
            QString n = name, t = text;
            slotEndAdjustSettings(n, t);
        });
    }
    // Reset before each search, so that a failed one cannot leave the previous protocol behind and
    // connect it twice.
    protocol = nullptr;
    if (mAssayEngine->FindProtocol(QStringLiteral("Sampling Protocol"), protocol) == 0 && protocol)
    {
        connect(protocol, &CZarvoProtocol::StartProtocol, this, [this](const QString& name, CZarvoProtocol* p) {
            QString n = name;
            slotStartOfRun(n, p);
        });
        connect(protocol, &CZarvoProtocol::ShowStatus, this, status);
        connect(protocol, &CZarvoProtocol::EndOfProtocol, this, [this](const QString& name, const QString& text) {
            QString n = name, t = text;
            slotEndOfRun(n, t);
        });
    }
    // These three share the general start and end slots, which tell them apart by the name they
    // are given. One the engine does not know is skipped without a message.
    for (const QString& name : {QStringLiteral("Quick Clean Protocol"), QStringLiteral("Back Flush Protocol"),
                                QStringLiteral("MaybeClean Protocol")})
    {
        protocol = nullptr;
        if (mAssayEngine->FindProtocol(name, protocol) != 0 || !protocol)
            continue;
        connect(protocol, &CZarvoProtocol::StartProtocol, this, [this](const QString& n, CZarvoProtocol* p) {
            QString copy = n;
            StartProtocol(copy, p);
        });
        connect(protocol, &CZarvoProtocol::ShowStatus, this, status);
        connect(protocol, &CZarvoProtocol::EndOfProtocol, this, [this](const QString& n, const QString& text) {
            QString copy = n, t = text;
            EndOfProtocol(copy, t);
        });
    }
    protocol = nullptr;
    // For the sequencer just the end and the pause state are followed here; its start has no
    // connection.
    if (mAssayEngine->FindProtocol(QStringLiteral("Zarvo Sequencer"), protocol) == 0 && protocol)
    {
        connect(protocol, &CZarvoProtocol::EndOfProtocol, this, [this](const QString& name, const QString& text) {
            QString n = name, t = text;
            slotEndOfSequencer(n, t);
        });
        connect(protocol, &CZarvoProtocol::PauseResumeStateChanged, this, &TAcqManager::slotPauseResumeState);
    }
}

// Whether the protocol of that name is the current one and runs (status 1).
bool TAcqManager::isRunning(const QString& protocolName) const
{
    return mCurrentProtocol && mCurrentProtocol->GetProtocolName() == protocolName &&
           mCurrentProtocol->GetStatus() == CZarvoProtocol::ProtocolRunning;
}

// False as soon as the protocol stops running, even while it is still the current one. countEvents
// uses the answer to lift the termination count.
bool TAcqManager::isAdjusting() const
{
    return isRunning(QStringLiteral("Adjust Settings Protocol"));
}

bool TAcqManager::isSessionOpen() const
{
    return mAssayEngine && mAssayEngine->GetActiveFCSSession();
}

// Works the enabling out from scratch each time, so it has to be called after any change to the
// protocol, sequencer, pause, tray or session state. Nothing is carried over from the previous
// call.
void TAcqManager::updateControls()
{
    if (!mRunControls)
        return;
    // Without acquisition the state is not looked at, and mBusy is cleared so that a laser switch
    // does not clear events.
    if (!mAcquisitionEnabled)
    {
        disableAllControls();
        mBusy = false;
        return;
    }
    TAcqRunState state;
    state.readUserRights();
    state.protocolRunning = mCurrentProtocol != nullptr;
    state.worklistRunning = mSequencer != nullptr;
    state.worklistPaused = mWorklistPaused;
    state.trayOut = mTrayEjected;
    state.sessionOpen = isSessionOpen();
    state.settingsAdjusted = mSettingsAdjusted;
    state.samplePending = mSamplePending;
    state.linkMode = mLinkMode;
    state.adjusting = isAdjusting();
    // The two kinds of instrument have separate rules over the same state, so a new field in it
    // has to be considered in both.
    const TAcqRunEnabling enabling =
        mSingleSampleMode ? singleSampleRunEnabling(state) : worklistRunEnabling(state);
    mRunControls->applyEnabling(enabling);
    // A paused worklist still counts as busy, because mSequencer stays the criterion and
    // mWorklistPaused is not asked.
    mBusy = mCurrentProtocol != nullptr || mSequencer != nullptr;
}

// Switches the actions off without touching mAcquisitionEnabled. Unless that flag is false, the
// next updateControls sets them again from the state.
void TAcqManager::disableAllControls()
{
    if (!mRunControls)
        return;
    for (QAction* action :
         {mRunControls->mEditWorklistAction, mRunControls->mStartWorklistAction, mRunControls->mStopWorklistAction,
          mRunControls->mAdjustSettingsAction, mRunControls->mSaveSettingsAction,
          mRunControls->mRetrieveSettingsAction, mRunControls->mPauseWorklistAction,
          mRunControls->mResumeWorklistAction, mRunControls->mNextStepAction, mRunControls->mAbortAction,
          mRunControls->mLoadTrayAction, mRunControls->mEjectTrayAction, mRunControls->mBackflushAction,
          mRunControls->mQuickCleanAction, mRunControls->mCleanAndRinseAction, mRunControls->mCleaningToolsAction,
          mRunControls->mAdjustSampleSettingsAction, mRunControls->mSaveCurrentSampleAction})
        action->setEnabled(false);
}

// --- the live run ---

TAssayManager* TAcqManager::assayManager() const
{
    return mAssayManager;
}

// The first call with a manager builds the hidden session and the connections. Later calls replace
// the pointer and stop there, so the hidden groups are made once.
void TAcqManager::setAssayManager(TAssayManager* assayManager)
{
    mAssayManager = assayManager;
    if (!assayManager || mHiddenSession)
        return;
    mHiddenSession = new TAcqSession(this);
    mHiddenSession->setName(0, QStringLiteral("Hidden Acq Session"));
    assayManager->addHiddenGroup(mHiddenSession);
    mAcqRunItem = mHiddenSession->acqRunItem();
    // The limit until the refresh rate is changed; slotRefreshRateChanged then replaces 5000 by
    // the count the panel gives for its choice.
    mAcqRunItem->setPlotEventLimit(5000);
    if (TAcqThresholdRegion* region = mAcqRunItem->acqThresholdRegion())
        region->setEditable(false);

    mHiddenAnalysedGroup = new TAnalysedGroup();
    mHiddenAnalysedGroup->setName(0, QStringLiteral("Hidden Acq Analysed Group"));
    // The group must be set before its analysed items are asked for. The first of them is the live
    // item that selectLiveItem makes current, and it stays null if there is none.
    mHiddenAnalysedGroup->setGroup(mHiddenSession);
    assayManager->addHiddenGroup(mHiddenAnalysedGroup);
    const QList<TAnalysedGroupItem*> items = mHiddenAnalysedGroup->analysedItems();
    mHiddenGroupItem = items.isEmpty() ? nullptr : items.first();

    if (TGroupModel* model = assayManager->groupModel())
    {
        // The panel is the context object of the connection, so Qt drops the connection when the
        // panel is deleted and the lambda cannot run on it afterwards.
        if (mRunControls)
            connect(model, &TGroupModel::currentGroupItemChanged, mRunControls,
                    [this](TGroupItem* item) { mRunControls->slotCurrentGroupItemChanged(item); });
        if (mGainControls)
            connect(model, &TGroupModel::currentGroupItemChanged, mGainControls,
                    [this](TGroupItem* item) { mGainControls->slotCurrentGroupItemChanged(item); });
        if (mMiscControls)
            connect(model, &TGroupModel::currentGroupItemChanged, mMiscControls,
                    [this](TGroupItem* item) { mMiscControls->slotCurrentGroupItemChanged(item); });
    }
    if (mRunDriver)
        connect(mRunDriver, &CZarvoRunDriver::SignalFiveDecadeStateChanged, assayManager,
                &TAssayManager::signalDecadeRangeChanged);
    if (TAcqCompControls* comp = assayManager->compControls())
    {
        // Added before the settings are read below, so that the compensation panel gets its saved
        // place together with the other three.
        mGeometryPersisters.add(comp, QStringLiteral("TAcqCompControls"), QPoint(500, 200), QSize(450, 300));
        // Locked and hidden like the other panels until settings are adjusted.
        comp->hide();
        comp->setControlsLocked(true);
    }
    TSettings settings;
    slotReadUserSettings(&settings);
    showLiveRun();
}

void TAcqManager::setRunControlTabs(QTabWidget* tabs)
{
    mRunControlTabs = tabs;
    // Just later changes of the tab are reported; the tab that is current at this moment does not
    // run the slot.
    if (tabs)
        connect(tabs, &QTabWidget::currentChanged, this, &TAcqManager::slotRunControlTabChanged);
}

// Returns the tool bar it was given, null included, so that calls can be chained. A panel without
// a show/hide action gets no button.
QToolBar* TAcqManager::addPanelButtons(QToolBar* toolBar, QWidget* target)
{
    if (!toolBar)
        return toolBar;
    for (TFloatingPanel* panel : {static_cast<TFloatingPanel*>(mGainControls), static_cast<TFloatingPanel*>(mMiscControls)})
    {
        if (!panel || !panel->showHideAction())
            continue;
        auto* button = new TToolButton(toolBar);
        button->setDefaultAction(panel->showHideAction());
        toolBar->addWidget(button);
        // The same action is added to the target as well, so that a shortcut it has also works
        // there and its checked state stays common to both.
        if (target)
            target->addAction(panel->showHideAction());
    }
    return toolBar;
}

void TAcqManager::selectLiveItem()
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    if (model)
    {
        // Going through null makes the selection change even when the live item is current
        // already, so that the views listening to it take it up again.
        model->setCurrentGroupItem(nullptr);
        model->setCurrentGroupItem(mHiddenGroupItem);
    }
    if (QWidget* window = mMainWindow)
    {
        // These two panels are looked up by type below the main window and get mAnalysedGroup, not
        // the hidden group of the live run.
        if (auto* panel = window->findChild<TStatRunItemPanel*>())
            panel->slotCurrentGroupChanged(mAnalysedGroup);
        if (auto* panel = window->findChild<TInstrumentSettingsPanel*>())
            panel->slotCurrentGroupChanged(mAnalysedGroup);
    }
}

void TAcqManager::showLiveRun()
{
    if (!mAcqRunItem)
        return;
    // The parameters are brought up to date before the item is selected, so that whatever reacts
    // to the selection finds the present channels.
    mAcqRunItem->updateParameters(mSession);
    selectLiveItem();
}

// Rebuilds the list of threshold channels and, beside it, the names and parameters by channel
// number. With no driver the channel count is 0 and all three end up empty.
void TAcqManager::fillThresholdChannels()
{
    if (!mGainControls)
        return;
    QComboBox* box = mGainControls->thresholdChannelBox();
    // Clearing, filling and selecting would otherwise report channel changes, which could reach
    // the instrument as if the user had made them.
    const QSignalBlocker blocker(box);
    box->clear();
    mChannelNames.clear();
    mChannelParams.clear();
    const int channels = driverChannelCount();
    CZarvoEventRepository* repository = mAssayEngine ? mAssayEngine->GetActiveEventRepository() : nullptr;
    for (int channel = 0; channel < channels; ++channel)
    {
        char buffer[10] = {};
        if (mAssayEngine)
            mAssayEngine->GetChannelName(channel, buffer, int(sizeof buffer));
        const QString name = QString::fromLatin1(buffer);
        // Unnamed channels and those with "-V" in the name are not offered. Each insertion goes to
        // the top, so the box starts in reverse channel order and an entry's data, not its row,
        // gives the channel.
        if (!name.isEmpty() && !name.contains(QLatin1String("-V")))
            box->insertItem(0, name, channel);
        // Appended for skipped channels too, so that the index into both lists remains the channel
        // number. A channel without a known parameter has -1.
        mChannelNames.append(name);
        int parameter = -1;
        if (repository)
            repository->GetParamsForChannel(channel, parameter);
        mChannelParams.push_back(parameter);
    }
    // The panel's preferred channels come first, in its order.
    int next = 0;
    for (const QString& preferred : mGainControls->channelNames())
    {
        const int index = box->findText(preferred);
        if (index < 0)
            continue;
        // Read before the removal, which destroys it. With P and Q preferred, a box of C, Q, A, P
        // becomes P, C, Q, A and then P, Q, C, A.
        const QVariant data = box->itemData(index);
        box->removeItem(index);
        box->insertItem(next++, preferred, data);
    }
    const int master = mEventDetection ? int(mEventDetection->GetMasterChannel()) : -1;
    const int current = box->findData(master);
    // A master channel that is not in the list shows the first entry instead. The signals are
    // still blocked, so the instrument keeps its channel.
    box->setCurrentIndex(current >= 0 ? current : 0);
}

// --- the refresh tick ---

void TAcqManager::startRefreshTimer()
{
    // An id of 0 means that no timer runs. A second start therefore changes nothing, and a stop
    // without a timer does no harm.
    if (mRefreshTimerId == 0)
        mRefreshTimerId = startTimer(mRefreshInterval);
}

void TAcqManager::stopRefreshTimer()
{
    if (mRefreshTimerId != 0)
        killTimer(mRefreshTimerId);
    mRefreshTimerId = 0;
}

void TAcqManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == mRefreshTimerId)
        refreshTick();
    else
        QObject::timerEvent(event);
}

// One step of the live display. The order matters: the run is refreshed, its region bits are
// assigned, the count reads those bits, and then the plots are drawn. With another tab in front
// just the event limit at the end is moved.
void TAcqManager::refreshTick()
{
    if (!mAcqRunItem)
        return;
    if (mAcquisitionTabActive && mAssayManager)
    {
        mAcqRunItem->refresh();
        if (mHiddenAnalysedGroup && mHiddenGroupItem)
        {
            if (TRegionManager* regions = mHiddenAnalysedGroup->regionManager())
            {
                regions->assignRegionBits(mHiddenGroupItem);
                // The plots' iterators find the bits current and leave them; the run keeps its limit, so
                // the count sees only the newer events.
                mHiddenGroupItem->markRegionsDirty(false);
            }
        }
        const bool adjusting = isAdjusting();
        countEvents(adjusting);
        if (mRunControls && mAssayEngine)
        {
            const float volume = mAssayEngine->CalculateFlowVolume();
            const int events = mAcqRunItem->eventCount();
            mRunControls->mVolumeEdit->setText(QString::number(volume, 'f', 2));
            // The volume can still be zero at the start of a run; the concentration then reads 0.0
            // instead of dividing by it. 500 events in a volume of 2 give 250.0.
            mRunControls->mConcentrationEdit->setText(QString::number(volume > 0.0f ? events / volume : 0.0, 'f', 1));
            mRunControls->mFlowRateEdit->setText(QString::number(mAssayEngine->CalculateFlowRate(), 'f', 2));
        }
        mAssayManager->slotUpdatePlots(true);
        // Runs on every fifth active tick. slotClearEvents sets the countdown to 0, so after
        // clearing the next active tick updates the table without waiting.
        if (--mStatsCountdown <= 0)
        {
            auto* panel = mMainWindow ? mMainWindow->findChild<TStatItemTablePanel*>() : nullptr;
            if (panel && panel->isVisible())
            {
                const bool sampling = isRunning(QStringLiteral("Sampling Protocol"));
                // Mode 1 stands for adjusting, 2 for sampling and 0 for neither; adjusting is
                // asked first.
                panel->setTableMode(adjusting ? 1 : sampling ? 2 : 0);
            }
            mStatsCountdown = kStatsTicks;
        }
    }
    // The next tick sees only the newer events.
    mAcqRunItem->limitEvents(mAcqRunItem->eventCount());
}

// Continues the count from the last tick: mScannedEvents holds the events looked at so far and
// mGatedCount those that lie in the gate. The region bits must have been assigned before, as the
// gate is evaluated on them.
void TAcqManager::countEvents(bool adjusting)
{
    if (!mAcqRunItem || !mHiddenGroupItem)
        return;
    const int count = mAcqRunItem->eventCount();
    // Cleared events, or a walk from the first event again (the regions changed): the count starts over.
    if (mScannedEvents > count || mAcqRunItem->eventLimit() == 0)
    {
        mScannedEvents = 0;
        mGatedCount = 0;
    }
    CZarvoEventRepository* repository = mAssayEngine ? mAssayEngine->GetActiveEventRepository() : nullptr;
    TStatIterator it(mHiddenGroupItem, mCountGate, true);
    const TGate* gate = mCountGate;
    for (int i = 0; i < it.count; ++i, it.advance())
    {
        // Raised before the gate is tested, so that at a stop it includes the event that completed
        // the count.
        ++mScannedEvents;
        if (!gate || it.fetchRegionBits())
            ++mGatedCount;
        // Settings are adjusted without an end. Otherwise, with a termination count of 100 and
        // every second event in the gate, the 200th event completes the count and the repository
        // is cut to 200.
        if (!adjusting && mGatedCount >= mTerminationCount)
        {
            if (repository)
                repository->TruncateEvents(mScannedEvents);
            if (mRunDriver)
                mRunDriver->DisableEventDetection();
            break;
        }
    }
    if (mRunControls)
    {
        mRunControls->mTotalCountEdit->setText(QString::number(mGatedCount));
        // A bar whose maximum is 0 or 1 is left alone. The count is capped at the maximum, because
        // QProgressBar ignores a value outside its range.
        if (mRunControls->mAcquiredBar->maximum() > 1)
            mRunControls->mAcquiredBar->setValue(std::min(mGatedCount, mRunControls->mAcquiredBar->maximum()));
    }
}

// Starts the live run afresh; called wherever a setting changes that the recorded events depend
// on. The repository is emptied first, so that the refresh below finds no old events.
void TAcqManager::slotClearEvents()
{
    if (CZarvoEventRepository* repository = engine() ? engine()->GetActiveEventRepository() : nullptr)
        repository->ClearAllEvents();
    mScannedEvents = 0;
    mGatedCount = 0;
    mStatsCountdown = 0;
    if (mAcqRunItem)
    {
        mAcqRunItem->refresh();
        // Back to 0, so that the next count walks from the first event instead of starting behind
        // the old ones.
        if (mAcqRunItem->eventLimit() != 0)
            mAcqRunItem->limitEvents(0);
    }
}

// --- threshold, lasers, switches ---

CZarvoAssayEngine* TAcqManager::engine() const
{
    if (mTestEngine)
        return mTestEngine;
    return mAssayEngine;
}

// Tries the test driver, then the manager's own, then the one the engine reports; null when none
// of them exists.
CZarvoInstrumentDriver* TAcqManager::instrumentDriver() const
{
    if (mTestDriver)
        return mTestDriver;
    if (mInstrumentDriver)
        return mInstrumentDriver;
    return engine() ? engine()->GetInstrumentDriver() : nullptr;
}

int TAcqManager::driverChannelCount() const
{
    CZarvoInstrumentDriver* driver = instrumentDriver();
    return driver ? driver->GetSupportedNumChannels() : 0;
}

// Asks the real engine, but falls back to the manager's own flag when there is none or when a test
// engine is set, as a test engine is not asked for this.
bool TAcqManager::isAreaModeEnabled() const
{
    if (mAssayEngine && !mTestEngine)
        return mAssayEngine->AreAreaParametersEnabled();
    return mAreaMode;
}

short TAcqManager::refreshRate() const
{
    // Follows the same rule as the area mode: the stored rate stands in without a real engine or
    // with a test engine.
    if (mAssayEngine && !mTestEngine)
        return short(mAssayEngine->GetRefreshRate());
    return mRefreshRate;
}

// 0 is blue, 1 red and 2 violet. Any other index is answered with false and so does not reach past
// mLasers.
bool TAcqManager::isLaserActive(int laser) const
{
    if (laser < 0 || laser >= 3)
        return false;
    if (mAssayEngine && !mTestEngine)
    {
        return laser == 0 ? mAssayEngine->IsBlueLaserInUse()
               : laser == 1 ? mAssayEngine->IsRedLaserInUse()
                            : mAssayEngine->IsVioletLaserInUse();
    }
    return mLasers[laser];
}

// Writes just the stored flags, which isLaserActive reads when there is no real engine or a test
// engine is set. The engine's lasers are switched by the three setters further down.
void TAcqManager::setLaserActive(int laser, bool on)
{
    if (laser >= 0 && laser < 3)
        mLasers[laser] = on;
}

bool TAcqManager::isFiveDecadeMode() const
{
    CZarvoInstrumentDriver* driver = instrumentDriver();
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    // The run driver is asked each time instead of a copy being kept, so limitThreshold follows
    // the mode as soon as the driver changes it.
    if (run && !mTestEngine)
        return run->IsFiveDecadeModeEnabled();
    return mFiveDecades;
}

void TAcqManager::parametersChanged()
{
    // The list is rebuilt before the signal goes out, so that receivers find the new channels in
    // it.
    if (mGainControls && mAssayEngine)
        fillThresholdChannels();
    emit signalParametersChanged();
}

int TAcqManager::limitThreshold(int value) const
{
    // 50000 stays as it is with five decades and becomes 10000 without them; a negative value
    // becomes 0.
    return std::clamp(value, 0, isFiveDecadeMode() ? 100000 : 10000);
}

int TAcqManager::threshold() const
{
    CZarvoEventDetection* detection = engine() ? engine()->GetEventDetectionEngine() : nullptr;
    if (!detection)
        return 0;
    // Clamped while still a long, so that a value too large for an int cannot turn into a wrong
    // one in the conversion. The limit of the present mode is applied after that.
    return limitThreshold(int(std::clamp<long>(detection->GetMasterThreshold(), 0, 100000)));
}

// Without an event detection nothing happens and no signal is sent. Otherwise the limited value
// goes to the detection and into the signal, so that the panel and the instrument agree.
void TAcqManager::setThreshold(int value)
{
    CZarvoEventDetection* detection = engine() ? engine()->GetEventDetectionEngine() : nullptr;
    if (!detection)
        return;
    const int limited = limitThreshold(value);
    detection->SetMasterThreshold(limited);
    slotClearEvents();
    emit signalThresholdChanged(limited);
}

// The live run is shown with the new channel before the signal goes out. With area parameters on,
// the events are cleared and the parameters read once more, now that the master channel has
// changed.
void TAcqManager::setThresholdChannel(int channel)
{
    if (mAssayEngine)
        mAssayEngine->SetMasterChannel(channel);
    showLiveRun();
    emit signalThresholdChannelChanged(channel);
    if (mAssayEngine && mAssayEngine->AreAreaParametersEnabled())
        refreshParameters();
}

void TAcqManager::refreshParameters()
{
    if (!mAcqRunItem)
        return;
    slotClearEvents();
    mAcqRunItem->updateParameters(mSession);
}

// The events are cleared just while a protocol or a worklist is under way; an idle instrument
// keeps what it shows. The other two lasers follow the same rule.
void TAcqManager::setBlueLaserInUse(bool on)
{
    if (mAssayEngine)
        mAssayEngine->SetBlueLaserInUse(on);
    if (mBusy)
        slotClearEvents();
}

void TAcqManager::setRedLaserInUse(bool on)
{
    if (mAssayEngine)
        mAssayEngine->SetRedLaserInUse(on);
    if (mBusy)
        slotClearEvents();
}

void TAcqManager::setVioletLaserInUse(bool on)
{
    if (mAssayEngine)
        mAssayEngine->SetVioletLaserInUse(on);
    if (mBusy)
        slotClearEvents();
}

// Clears first and then asks the driver. The rest happens in slotFiveDecadeStateChanged when the
// driver reports the change.
void TAcqManager::slotSetFiveDecadeState(bool on)
{
    slotClearEvents();
    emit signalSetFiveDecadeAcquisition(on);
}

void TAcqManager::slotFiveDecadeStateChanged()
{
    // Must come before the threshold is set below. Switching off narrows the slider to 10000, so a
    // slider at 50000 moves to 10000 and that value is sent on.
    if (mGainControls && mRunDriver)
        mGainControls->setFiveDecadeState(mRunDriver->IsFiveDecadeModeEnabled());
    if (mAcqRunItem)
        mAcqRunItem->updateParameters(mSession);
    if (mGainControls)
        setThreshold(mGainControls->thresholdSlider()->value());
    // setThreshold clears the events too, but it returns early without an event detection and is
    // not called without the gain panel.
    slotClearEvents();
}

void TAcqManager::slotSetBlueLaserOnlyState(bool on)
{
    emit signalSetBlueLaserOnlyAcquisition(on);
}

void TAcqManager::slotBlueLaserOnlyStateChanged()
{
    if (mAcqRunItem)
        mAcqRunItem->updateParameters(mSession);
    if (mGainControls)
        setThreshold(mGainControls->thresholdSlider()->value());
    if (TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr)
    {
        // Selecting null and then the same item makes the views take it up again with the changed
        // parameters. Unlike selectLiveItem, this keeps the user's own selection.
        TGroupItem* previous = model->currentGroupItem();
        model->setCurrentGroupItem(nullptr);
        model->setCurrentGroupItem(previous);
    }
    slotClearEvents();
}

// --- panels, tabs, wells ---

void TAcqManager::unlockPanels()
{
    if (mGainControls)
        mGainControls->setControlsLocked(false);
    if (mMiscControls)
        mMiscControls->setControlsLocked(false);
    if (TAcqCompControls* comp = mAssayManager ? mAssayManager->compControls() : nullptr)
        comp->setControlsLocked(false);
}

void TAcqManager::hidePanels()
{
    if (mGainControls)
    {
        mGainControls->hide();
        mGainControls->setControlsLocked(true);
        mGainControls->setFiveDecadeAllowed(false);
        mGainControls->setLaserSwitchAllowed(false);
    }
    if (mMiscControls)
    {
        mMiscControls->hide();
        mMiscControls->setControlsLocked(true);
    }
    // During construction there is no assay manager yet and this part is skipped; setAssayManager
    // hides and locks the compensation panel itself.
    if (TAcqCompControls* comp = mAssayManager ? mAssayManager->compControls() : nullptr)
    {
        comp->hide();
        comp->setControlsLocked(true);
    }
}

void TAcqManager::slotFlowRateChanged(int index)
{
    static constexpr int kSpeeds[] = {10, 5, 2, 1};
    // The list positions 0 to 3 give the speeds 10, 5, 2 and 1; an index outside them, such as -1
    // for no selection, gives 0.
    const int speed = index >= 0 && index < 4 ? kSpeeds[index] : 0;
    if (mAssayEngine)
        mAssayEngine->SetCapillaryRunSpeed(speed);
    slotClearEvents();
    // One tick at once, so that the emptied display appears without waiting for the timer.
    refreshTick();
}

void TAcqManager::slotRefreshRateChanged(int index)
{
    // The run item needs the number of events behind the choice, while the engine below is given
    // the index itself.
    if (mAcqRunItem && mMiscControls)
        mAcqRunItem->setPlotEventLimit(mMiscControls->refreshCount(index));
    if (mAssayEngine)
        mAssayEngine->SetRefreshRate(index);
}

void TAcqManager::slotRunControlTabChanged(int index)
{
    // Found by the widget and not by a fixed number, so that the order of the tabs may change.
    const bool controls = mRunControlTabs && mRunControls && mRunControlTabs->indexOf(mRunControls) == index;
    if (mAssayManager && mTrayView)
        mAssayManager->showInPlateViewCell(mTrayView, controls);
    // refreshTick does its work just while this is set, so the live plots rest when another tab is
    // in front.
    mAcquisitionTabActive = controls;
    if (controls)
        selectLiveItem();
    // The Tools menu names what its toggle shows or hides now.
    if (TMainWindowServices* services = TMainWindowServices::instance())
        services->setPanelToggleText(controls ? tr(kAcquisitionTitle) : tr(kDataTitle));
}

// The position being acquired leads back to the live run; another well selects its recorded item.
// A well without a recording leaves the selection as it is.
void TAcqManager::slotWellClicked(int row, int column)
{
    // While a worklist runs unpaused, a click must not take the display away from the live run.
    if (mSequencer && !mWorklistPaused)
        return;
    const QModelIndex current = mTrayView ? mTrayView->currentWellIndex() : QModelIndex();
    if (current.isValid() && current.row() == row && current.column() == column)
    {
        selectLiveItem();
        return;
    }
    if (!mAnalysedGroup || !mAssayManager || !mAssayManager->groupModel())
        return;
    for (TAnalysedGroupItem* item : mAnalysedGroup->analysedItems())
    {
        if (item->row() == row && item->column() == column)
        {
            mAssayManager->groupModel()->setCurrentGroupItem(item);
            return;
        }
    }
}

void TAcqManager::slotTubeClicked(int tube)
{
    if (mSequencer && !mWorklistPaused)
        return;
    // Just the current tube reacts, and it selects the live item; the recorded items are not
    // searched as they are for wells.
    if (mTrayView && mTrayView->currentTubeIndex().isValid() && mTrayView->currentTubeIndex() == mTrayView->tubeIndex(tube))
        selectLiveItem();
}

void TAcqManager::slotShowCountGatePopup()
{
    // The test of the sender makes a direct call do nothing: the menu opens just for the combo's
    // own signal.
    if (!mRunControls || sender() != mRunControls->mCountGateCombo || !mHiddenAnalysedGroup)
        return;
    TGateManager* gates = mHiddenAnalysedGroup->gateManager();
    QMenu* menu = mRunControls->mCountGateMenu;
    if (!gates || !menu)
        return;
    QAction* active = TGateMenu::fill(menu, gates, mCountGate);
    QAction* chosen = execCountGateMenu(menu, mRunControls->mCountGateCombo->mapToGlobal(QPoint(0, 0)), active);
    // Null both for the ungated entry and for a gate that no longer exists, so the chosen action
    // has to be asked which of the two it is.
    TGate* gate = TGateMenu::gateOf(gates, chosen);
    // A gate deleted while the menu was open is not counted through.
    if (!chosen || (!gate && !TGateMenu::isUngated(chosen)))
        return;
    // The gate is changed before the events are cleared, so that the new count runs through the
    // new gate from its first event.
    setCountGate(gate);
    slotClearEvents();
}

QAction* TAcqManager::execCountGateMenu(QMenu* menu, const QPoint& at, QAction* active)
{
    return menu->exec(at, active);
}

// A null gate means that each event counts.
void TAcqManager::setCountGate(TGate* gate)
{
    mCountGate = gate;
    if (mRunControls)
        mRunControls->setCountGate(gate);
}

void TAcqManager::slotReadUserSettings(QSettings* settings)
{
    if (!settings)
        return;
    // The same group name as in slotWriteUserSettings, or the saved places are not found again.
    // The group has to be closed, as the caller may go on using the settings object.
    settings->beginGroup(QStringLiteral("TAcqManager"));
    mGeometryPersisters.restoreAll(*settings);
    settings->endGroup();
}

void TAcqManager::slotWriteUserSettings(QSettings* settings)
{
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("TAcqManager"));
    mGeometryPersisters.saveAll(*settings);
    settings->endGroup();
}

void TAcqManager::handleDeviceRemoved()
{
    slotAbortAllProtocols();
    // Comes after the abort, so that whatever the abort's handling enables is switched off again.
    disableAllControls();
}

void TAcqManager::closeSessionForExit()
{
    slotBtnSaveSampleClicked();
}

// --- accessors of guarded members, here where their types are complete ---

TAcqTrayView* TAcqManager::trayView() const
{
    return mTrayView;
}

TSession* TAcqManager::session() const
{
    return mSession;
}

TAnalysedGroup* TAcqManager::analysedGroup() const
{
    return mAnalysedGroup;
}

TAnalysisMethod* TAcqManager::analysisMethod() const
{
    return mAnalysisMethod;
}

TGate* TAcqManager::countGate() const
{
    return mCountGate;
}

TAcqWorklistEditor* TAcqManager::worklistEditor() const
{
    // The editor pointer is handed out just while the guarding object exists, so that nobody gets
    // a pointer to a deleted editor.
    return mWorklistEditor ? mWorklistEditorAccess : nullptr;
}

void TAcqManager::setWorklistEditor(TAcqWorklistEditor* editor)
{
    // The interface pointer and its guard have to be set together; the getter relies on the guard
    // alone.
    mWorklistEditorAccess = editor;
    mWorklistEditor = editor ? editor->editorObject() : nullptr;
}

// --- small services of the other files ---

void TAcqManager::showStatus(const QString& text)
{
    if (mStatusBar)
        mStatusBar->showMessage(text);
}

QString TAcqManager::windowTitle() const
{
    return mMainWindow ? mMainWindow->windowTitle() : QString();
}

void TAcqManager::addLogEntry(const QString& text, int type)
{
    // Without an engine the entry is dropped.
    if (mAssayEngine)
        mAssayEngine->AddLogEntry(EZarvoLogType(type), text);
}

void TAcqManager::setRunPanelsEnabled(bool enabled)
{
    if (!mMainWindow)
        return;
    // The panels take the opposite flag, hence the negation. Panels and actions that are not found
    // below the main window are passed over.
    if (auto* table = mMainWindow->findChild<TStatItemTablePanel*>())
        table->setControlsDisabled(!enabled);
    if (auto* run = mMainWindow->findChild<TStatRunItemPanel*>())
        run->setControlsDisabled(!enabled);
    for (const char* name : {"actionPrint", "actionPrint_Preview"})
    {
        if (auto* action = mMainWindow->findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(enabled);
    }
}

// --- the companion channel: the least the runs need ---

