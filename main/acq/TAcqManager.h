// The controller of the "Acquire" mode: owns the connection to the instrument and the program's assay engine,
// creates the floating panels and run controls, wires them to the engine's protocols, keeps the acquisition
// state and feeds the live run into the analysis workspace every refresh tick while a protocol runs.
// Its operations are spread over several files by subject: set-up, state and the refresh tick here; the
// session file; the sample run; the worklist run; the protocol commands.
#pragma once

#include "acq/TAcqLinkReader.h"
#include "kit/TGeometrySettingsPersisterList.h"

#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CPlenwickAssayEngine;
class CZarvoAssayEngine;
class CZarvoEventDetection;
class CZarvoFCSSession;
class CZarvoEventRepository;
class CZarvoInstrumentDriver;
class CZarvoLoadDriver;
class CZarvoProtocol;
class CZarvoProtocolEngine;
class CZarvoRunDriver;
class QAbstractItemModel;
class QDateTime;
class QLocalServer;
class QAction;
class QMenu;
class QPoint;
class QMessageBox;
class QSettings;
class QStatusBar;
class QTabWidget;
class QTimerEvent;
class QToolBar;
class TAcqGainControls;
struct TAcqLinkState;
class TAcqMiscControls;
class TAcqRunControls;
class TAcqRunItem;
class TAcqSession;
class TAcqTrayView;
class TAnalysedGroup;
class TAnalysedGroupItem;
class TAnalysisMethod;
class TAssayManager;
class TGate;
class TInputTextDialog;
class TSession;
class TAcqWorklistEditor;

class TAcqManager : public QObject
{
    Q_OBJECT

public:
    // A bare manager without panels or instrument: the live run's host for tests that feed it from an engine
    // of their own (setEngine).
    explicit TAcqManager(QObject* parent = nullptr);
    // The Acquire mode's manager: panels, run controls and the instrument set up at once. The arguments are the
    // program's ("-demo", "-ZarvoLink").
    TAcqManager(QWidget* mainWindow, const QStringList& arguments);
    ~TAcqManager() override;

    // --- set-up and state ---
    virtual void createGainControls();
    virtual void createMiscControls();
    // Creates driver and engine and wires everything; whether acquisition is possible.
    virtual bool setupInstrument();
    // Runs the preparation dialog and opens the session file; appending tells whether it is appended to.
    virtual bool prepareSessionFile(bool& appending);
    // Enables the run controls by the state flags and sets mBusy.
    virtual void updateControls();
    virtual void disableAllControls();

    void setAssayManager(TAssayManager* assayManager);
    TAssayManager* assayManager() const;
    void setRunControlTabs(QTabWidget* tabs);
    QToolBar* addPanelButtons(QToolBar* toolBar, QWidget* target);
    void handleDeviceRemoved();
    void closeSessionForExit();
    // Retrieves the settings file named on the command line (the main window calls it once, only when its
    // command line named one); false outside of it, when the file does not exist or cannot be read.
    bool retrieveStartupSettings(const QString& fileName);
    // Reads an instrument settings file (or a data file of this assay) into the engine and the panels,
    // telling the user why not; false when it cannot, or when the file is not there.
    virtual bool loadSettingsFile(const QString& fileName);

    virtual bool isAcquisitionEnabled() const { return mAcquisitionEnabled; }
    bool isBusy() const { return mBusy; }
    // Whether the "Acquire" tab of the main window is the current one.
    bool isAcquisitionTabActive() const { return mAcquisitionTabActive; }
    void setBusy(bool busy) { mBusy = busy; }
    bool isExitAllowed() const { return mExitAllowed; }
    bool isLinkMode() const { return mLinkMode; }
    bool isSingleSampleMode() const { return mSingleSampleMode; }
    bool isWorklistRunning() const { return mSequencer != nullptr; }
    bool isWorklistPaused() const { return mWorklistPaused; }
    virtual bool isProtocolRunning() const { return mCurrentProtocol != nullptr; }
    virtual bool isTrayEjected() const { return mTrayEjected; }
    bool isSettingsAdjusted() const { return mSettingsAdjusted; }
    bool isSamplePending() const { return mSamplePending; }
    bool isSessionOpen() const;
    // The adjust-settings protocol is current and runs.
    bool isAdjusting() const;
    bool isRunning(const QString& protocolName) const;
    bool isRefreshTimerRunning() const { return mRefreshTimerId != 0; }

    // --- threshold, lasers, live run ---
    // The event detection's master threshold within 0 .. maximum; 0 without event detection.
    virtual int threshold() const;
    // Clamps the value, sets it as the master threshold, clears the events and announces it.
    virtual void setThreshold(int value);
    // The value clamped to 0 .. 10000 (100000 in five-decade acquisition).
    int limitThreshold(int value) const;
    void setThresholdChannel(int channel);
    void setBlueLaserInUse(bool on);
    void setRedLaserInUse(bool on);
    void setVioletLaserInUse(bool on);
    void refreshParameters();
    void fillThresholdChannels();
    void showLiveRun();
    void unlockPanels();
    void hidePanels();
    // Removes every event of the engine's active repository.
    virtual void clearEvents() { slotClearEvents(); }

    // One refresh tick: the live run takes the new events, the count runs and the plots redraw.
    void refreshTick();
    // The count of the new events of the live run through the count gate; truncates at the termination count.
    void countEvents(bool adjusting);

    // What the live run reads of the instrument through the manager.
    CZarvoAssayEngine* engine() const;
    void setEngine(CZarvoAssayEngine* engine) { mTestEngine = engine; }
    CZarvoInstrumentDriver* instrumentDriver() const;
    void setInstrumentDriver(CZarvoInstrumentDriver* driver) { mTestDriver = driver; }
    int driverChannelCount() const;
    CZarvoEventRepository* secondEventStore() const { return mSecondStore; }
    void setSecondEventStore(CZarvoEventRepository* store) { mSecondStore = store; }
    bool isAreaModeEnabled() const;
    void setAreaModeEnabled(bool on) { mAreaMode = on; }
    short refreshRate() const;
    void setRefreshRate(short rate) { mRefreshRate = rate; }
    short instrumentType() const { return mInstrumentType; }
    void setInstrumentType(short type) { mInstrumentType = type; }
    bool isLaserActive(int laser) const;
    void setLaserActive(int laser, bool on);
    bool isFiveDecadeMode() const;
    void setFiveDecadeMode(bool on) { mFiveDecades = on; }
    // Told by the live run whenever its parameter layout was rebuilt.
    void parametersChanged();

    // Parts of the mode that tests and the main window reach.
    TAcqRunControls* runControls() const { return mRunControls; }
    // Whether the run-control panel is shown: the worklist editor starts a run only then.
    virtual bool isRunControlsVisible() const;
    TAcqGainControls* gainControls() const { return mGainControls; }
    TAcqMiscControls* miscControls() const { return mMiscControls; }
    TAcqTrayView* trayView() const;
    TAcqRunItem* liveRun() const { return mAcqRunItem; }
    TAnalysedGroupItem* liveItem() const { return mHiddenGroupItem; }
    TAcqSession* hiddenSession() const { return mHiddenSession; }
    TAnalysedGroup* hiddenAnalysedGroup() const { return mHiddenAnalysedGroup; }
    TSession* session() const;
    TAnalysedGroup* analysedGroup() const;
    TAnalysisMethod* analysisMethod() const;
    CPlenwickAssayEngine* assayEngine() const { return mAssayEngine; }
    CZarvoRunDriver* runDriver() const { return mRunDriver; }
    CZarvoLoadDriver* loadDriver() const { return mLoadDriver; }
    CZarvoProtocol* currentProtocol() const { return mCurrentProtocol; }
    TGate* countGate() const;
    void setCountGate(TGate* gate);
    int terminationCount() const { return mTerminationCount; }
    void setTerminationCount(int count) { mTerminationCount = count; }
    int scannedEvents() const { return mScannedEvents; }
    int gatedCount() const { return mGatedCount; }
    // The worklist editor the worklist commands read; the main window sets it.
    // Null once the editor was deleted.
    TAcqWorklistEditor* worklistEditor() const;
    void setWorklistEditor(TAcqWorklistEditor* editor);

    // "An assay is already running. ...": the core library is held by another program (the program's start
    // says it as the manager's set-up does).
    static void tellAssayAlreadyRunning(QWidget* parent);

    // The session file's keyword and file-name rules, public for their tests.
    // "2014-03-07_at_02-15-09pm.fcs" for the given local time.
    static QString defaultSessionFileName(const QDateTime& time);
    // The AutoSave FCS 2.0 name of the count-th data set of a session file, e.g. session_010.FCS.
    static QString autoSaveFileName(const QString& sessionFile, int count);
    // The engine position of a single sample's counter: A01 .. H12, then A01 again.
    static QString singleSamplePosition(int counter);
    // The termination count as the single-sample count field gives it: 5000 outside 100 .. 200000.
    static int clampTerminationCount(int count);
    // The sample ID a single sample starts with: a default "Sample #n" left from an earlier sample is
    // dropped, and an empty ID becomes "Sample #" and the counter.
    static QString singleSampleId(const QString& id, int counter);
    // The compensation cells of a row of the instrument settings table: (column role, row role) of every
    // cell of columns 35 to 124 that carries both matrix roles.
    static QList<QPoint> compensationCells(const QAbstractItemModel* model, int row);
    // The result CSV's statistics of a statistics table row, from column 4 on: the headers and the values,
    // each entry " %1," with the text quoted where CSV needs it.
    static QPair<QString, QString> csvStatDetails(const QAbstractItemModel* model, int row);

    // The worklist run's rules, public for their tests and screens.
    // The worklist's mix speed: the smallest of its samples' speeds, never more than 2.
    static int worklistMixSpeed(const std::vector<int>& sampleSpeeds);
    // The "Select an option:" box of a worklist start: open a worklist, run the loaded one, or Cancel.
    static QMessageBox* newWorklistChoiceBox();

signals:
    void signalThresholdChanged(int value);
    void signalThresholdChannelChanged(int channel);
    void signalSetBlueLaserOnlyAcquisition(bool on);
    void signalSetFiveDecadeAcquisition(bool on);
    // The live run's parameter layout was rebuilt.
    void signalParametersChanged();

public slots:
    virtual void slotBtnAdjustSettingsClicked(bool bClick);
    virtual void slotBtnStopWorklistClicked(bool bClick);
    virtual void slotBtnNextStepClicked(bool bClick);
    virtual void slotBtnAbortClicked(bool bClick);
    virtual void slotBtnStartWorklistClicked(bool bClick);
    virtual void slotBtnLoadEjectTrayClicked();
    virtual void slotBtnPauseResumeClicked();
    virtual void slotBtnQuickCleanClicked(bool bClick);
    virtual void slotBtnBackFlushClicked(bool bClick);
    virtual void slotBtnCleanAndRinseClicked(bool bClick);
    virtual void slotBtnEditWorklistClicked();
    virtual void slotBtnSaveSettingsClicked(bool bClick);
    virtual void slotBtnRetrieveSettingsClicked(bool bClick);
    virtual void slotShowCountGatePopup();
    virtual void slotClearEvents();
    virtual void ProtocolStatus(QString& strStatusMessage, int nAllotedTime, int nElapsedTime);
    virtual void StartProtocol(QString& strProtocolName, CZarvoProtocol* ptrProtocol);
    virtual void EndOfProtocol(QString& strProtocolName, QString& strStatusMessage);
    virtual void ShowTrayStatus(QString& strStatusMessage);
    virtual void slotUpdateLoadButton(long lnTrayState);
    virtual void slotPauseResumeState(bool bPaused);
    virtual void slotStartOfRun(QString& strProtocolName, CZarvoProtocol* ptrProtocol);
    virtual void slotEndOfRun(QString& strProtocolName, QString& strStatusMessage);
    virtual void slotStartAdjustSettings(QString& strProtocolName, CZarvoProtocol* ptrProtocol);
    virtual void slotEndAdjustSettings(QString& strProtocolName, QString& strStatusMessage);
    virtual void slotPauseBeforeRunWhenSkippingAdjustSettings();
    virtual void slotEndOfSequencer(QString& strProtocolName, QString& strStatusMessage);
    virtual void slotFlowRateChanged(int index);
    virtual void slotRefreshRateChanged(int index);
    virtual void slotWellClicked(int row, int column);
    virtual void slotTubeClicked(int tube);
    virtual void slotRunControlTabChanged(int index);
    virtual void slotReadUserSettings(QSettings* settings);
    virtual void slotWriteUserSettings(QSettings* settings);
    virtual void slotShowErrorMesg(QString error);
    virtual void slotAbortAllProtocols();
    virtual void slotShowTrayEjectedMesg();
    virtual void slotNotifyTrayMoving(bool bMoving);
    virtual void slotBtnOpenNewDatasetClicked();
    virtual void slotBtnStartAcquisitionClicked();
    virtual void slotBtnSaveSampleClicked();
    virtual void slotBtnSaveCurrentSampleClicked();
    virtual void slotTerminationCountEditingFinished();
    virtual void slotAutoStartStateChanged(int state);
    virtual void slotAutoLoaderStateChanged(bool up);
    void slotZarvoLinkConnection();
    void slotReadZarvoLinkCommand();
    void slotZarvoLinkSocketError(QLocalSocket::LocalSocketError error);
    virtual void slotSetFiveDecadeState(bool on);
    virtual void slotFiveDecadeStateChanged();
    virtual void slotSetBlueLaserOnlyState(bool on);
    virtual void slotBlueLaserOnlyStateChanged();
    virtual void slotRequestNewSessionName(QString& fileName, bool& append);
    virtual void slotRequestOpenAnalysisMethodFile(QString fileName, TAnalysisMethod** method);
    virtual void slotCheckForOldFile(QString& fileName, bool& old);

protected:
    void timerEvent(QTimerEvent* event) override;
    // Opens the count-gate menu at the combo with the current gate's entry active; the entry chosen or null.
    virtual QAction* execCountGateMenu(QMenu* menu, const QPoint& at, QAction* active);

private:
    // Set-up, state and the refresh tick (TAcqManager.cpp).
    // Builds the Acquire mode on the main window: panels, run controls, tray view, link channel, instrument.
    void construct(const QStringList& arguments);
    void connectRunControlActions();
    void connectProtocols();
    void startRefreshTimer();
    void stopRefreshTimer();
    // Makes the plots show the hidden item and the panels follow the session's analysed group.
    void selectLiveItem();
    // Shows a message in the main window's status bar.
    void showStatus(const QString& text);
    // The main window's title for message boxes.
    QString windowTitle() const;
    // The engine's log, type 1 ("ACTION") unless given.
    void addLogEntry(const QString& text, int type = 1);
    // The panels' edit controls and the print actions: disabled while a sample or adjust settings runs.
    void setRunPanelsEnabled(bool enabled);

    // The session file (TAcqManagerSession.cpp).
public:
    // Session objects of the opened session file: the session item, the analysed group, the count gate and
    // the sample counter. The single-sample form names them after the file and counts on from the last data
    // set plus 1; the worklist form names the group "<current acquisition>" and, appending, counts on from
    // the number of data sets.
    void bindSessionObjects(bool appending, bool singleSample);
    // Gives the live run the compensation stored in a data file; nothing without both of its keywords.
    void applyCompensationFile(const QString& fileName);
    // For the worklist start, after prepareSessionFile opened a file to append to: when data sets of the
    // file already hold one of the positions ("C05", "T03", as worklistPositions gives them), the user is
    // told which (link mode: reply 5), the session file is closed untouched and the answer is true; the
    // worklist must then not start. False (nothing done) when no position overlaps or no session is open.
    bool refuseOverlappingPositions(const QStringList& positions);
    // A chosen session name with ".FCS" appended unless its suffix is FCS in any case.
    static QString sessionFileNameWithSuffix(const QString& fileName);
    // The session file the companion names for its next run (its run command sets it).
    void setLinkSessionName(const QString& fileName) { mLinkSessionName = fileName; }
    // The "File already exists. Do you wish to..." box: " Append " accepts, " Overwrite " ends it with 2,
    // " Cancel " (the default button) rejects. The caller owns it.
    static TInputTextDialog* newExistingFileBox(QWidget* parent, const QString& title);

    // Closes the engine's session file, gives the session item and the analysed group the file's name and
    // forgets them (they stay in the workspace), and has the engine take its log from the file; the file's
    // path, empty when no session was open.
    QString closeSessionFile();
    // Where the samples of the last session whose close failed are (the working copy, else the target);
    // empty after a good close.
    QString sessionCloseFailure() const { return mCloseFailure; }
    // The working copies that processes ended without closing: for each the user is told the target and
    // the samples it holds and asked to finish it into its target (Yes) or keep it where it is (No). The
    // number finished. In link mode nothing is asked and the copies stay for a later start.
    int offerLeftWorkingCopies();

private:
    // A session file that cannot be used: the companion gets the reply code in link mode, else the user
    // the warning.
    void refuseSessionFile(int linkReply, const QString& text);
    // Closes the session file through the persistence engine; a failed close tells the user (the core
    // itself when its final copy failed) where the samples are. The core's result.
    int closeFcsSession(CZarvoAssayEngine* assay, CZarvoFCSSession*& file);
    // The worklist editor's unsaved worklist as XML beside the session file, under the first free name.
    void saveWorklistBesideSession(const QString& sessionPath);
    // An existing session file to be overwritten is moved aside (mOverwrittenBackup) when the preparation
    // was accepted, restored when the session does not open, and removed once it opened.
    bool moveAsideForOverwrite(const QString& path);
    void restoreOverwritten(const QString& path);
    void discardOverwritten();

    // The sample run (TAcqManagerSample.cpp).
    // Keywords and the acquisition method handed to the engine before a sample is stored.
    void addSampleKeywords(bool withSubRegions = true);
    void addAcquisitionMethod();
    // Appends the sample to the session file and reads it back into the session item; false when the
    // session item got no new run.
    bool appendSample();
    // The live run's compensation into the event detection's colour correction, as the companion reads it.
    void pushLinkCompensation();
    // The statistics of the live item to the engine for the result CSV, and the CSV row when a file is open.
    void appendCsvStatistics();
    // The panels show the stored sample: the statistics table its item, the others the analysed group.
    void showStoredSample();
    // Writes the run read back last as an FCS 2.0 file beside the session; failures go to the log.
    void autoSaveRun();
    TAnalysedGroupItem* lastStoredItem() const;

    // Instrument settings files (TAcqManagerSettings.cpp).
    // The panels and the live run after the engine read instrument settings from a file.
    void showReadSettings();
    // Moves the focus off the run controls' count field, so that a count being typed is taken.
    void takeTypedCount();
    // The method, termination count and count gate stored with the settings file just read.
    void takeStoredSettings(const QString& fileName);
    // After a read: the stored method, the live run's compensation and the live item shown again.
    void showStoredSettings(const QString& fileName);

    // The worklist run (TAcqManagerWorklist.cpp).
    // Has the editor hold the worklist to run, asking the user outside link mode; false when nothing is to run.
    bool chooseWorklistToRun(bool fromRunLoaded);
    // Builds the engine's worklist from the editor's document and marks it to be started.
    void buildCoreWorklist();
    // The positions the editor selects, as the engine names them ("C05", "T03").
    QStringList worklistPositions() const;

    // The companion link channel (TAcqManagerLink.cpp).
public:
    // The companion channel's socket as the system names it (on Linux its path); empty outside link mode.
    QString linkServerFullName() const;
    // Why the companion link is not served (another Quorla listens, or the server could not listen); empty
    // when it listens or was not asked for.
    QString linkServerProblem() const { return mLinkProblem; }

private:
    // Sets link mode up: the server listening for the companion, and "Quorla Ready" on the standard output.
    void startLinkServer();
    // Sends a reply code to the companion in link mode.
    void sendLinkReply(int code);
    void sendLinkBytes(const QByteArray& bytes);
    // Runs every complete packet waiting in the reader; false when the stream was given up.
    bool runLinkPackets();
    void runLinkCommand(const TAcqLinkReader::Packet& packet);
    TAcqLinkState linkState(int dataLength) const;
    // A fault of the channel: to the trace and the engine's log as an error, never a box that would hold an
    // unattended program.
    void reportLinkFault(const QString& text);
    void closeLinkSocket(bool lastReplyFirst = false);
    // The commands' effects; the reply to send now, none when it comes later or was sent on the way.
    int linkLoadWorklistFile(const QByteArray& data);
    int linkTrayCommand(bool eject);
    int linkRunWorklist(const QByteArray& data);
    int linkPauseWorklist();
    int linkCleaning(const QString& protocolName);

    // The protocol commands (TAcqManagerCommands.cpp).
public:
    // Registers with the engine the call-backs its protocols make on this manager, their host: the
    // position to adjust settings on, the cleaning tubes to load, and in link mode the position acquired.
    void registerEngineCallbacks();
    // What the sequencer's question for the cleaning tubes says.
    static QString loadSampleMessage();
    // The position the sequencer reported last in link mode, as the core gives it (row 0: the tube in column).
    long linkSelectedRow() const { return mLinkSelectedRow; }
    long linkSelectedColumn() const { return mLinkSelectedColumn; }

private:
    friend bool acqAdjustWellSelection(intptr_t host, long& row, long& column);
    friend bool acqLoadSampleMessage(intptr_t host);
    friend bool acqDisplayFileWriteError(const char* message, const char* firstButton, const char* secondButton);
    friend void acqShowSelectedWell(intptr_t host, long row, long column);
    friend void acqSetSampleInfo(intptr_t host, long sample, char* sampleId, long events, bool saveFcs20,
                                 float originalVolume, float dilutionFactor);
    // Quick clean and backflush: the same command with its own texts, protocol and position question.
    void runCleaningCommand(int kind);
    // A worklist's session objects are given up: the session item and analysed group deleted, the method
    // detached (deleted only when no analysis tree holds it).
    void discardSessionObjects();
    long mLinkSelectedRow = 0;
    long mLinkSelectedColumn = 0;

    QWidget* mMainWindow = nullptr;
    QString mCloseFailure;
    QPointer<TAssayManager> mAssayManager;
    QPointer<QTabWidget> mRunControlTabs;
    TGeometrySettingsPersisterList mGeometryPersisters;
    QPointer<TSession> mSession;
    QPointer<TAnalysisMethod> mAnalysisMethod;
    QPointer<TAnalysedGroup> mAnalysedGroup;
    TAcqSession* mHiddenSession = nullptr;
    TAcqRunItem* mAcqRunItem = nullptr;
    TAnalysedGroup* mHiddenAnalysedGroup = nullptr;
    TAnalysedGroupItem* mHiddenGroupItem = nullptr;
    QPointer<TAcqTrayView> mTrayView;
    TAcqRunControls* mRunControls = nullptr;
    TAcqGainControls* mGainControls = nullptr;
    TAcqMiscControls* mMiscControls = nullptr;
    CZarvoInstrumentDriver* mInstrumentDriver = nullptr;
    CZarvoRunDriver* mRunDriver = nullptr;
    CZarvoLoadDriver* mLoadDriver = nullptr;
    CPlenwickAssayEngine* mAssayEngine = nullptr;
    CZarvoProtocolEngine* mProtocolEngine = nullptr;
    CZarvoEventDetection* mEventDetection = nullptr;
    CZarvoEventRepository* mEventRepository = nullptr;
    CZarvoProtocol* mCurrentProtocol = nullptr;
    CZarvoProtocol* mSequencer = nullptr;
    int mTerminationCount = 5000;
    int mScannedEvents = 0;
    int mGatedCount = 0;
    int mStatsCountdown = 0;
    QPointer<TGate> mCountGate;
    int mRefreshTimerId = 0;
    bool mAcquisitionTabActive = false;
    bool mTrayEjected = false;
    bool mWorklistPaused = false;
    bool mCleaningRunning = false;
    bool mGainPanelWasVisible = false;
    bool mCompPanelWasVisible = false;
    bool mMiscPanelWasVisible = false;
    bool mRememberPanels = false;
    bool mAcquisitionEnabled = false;
    bool mSingleSampleMode = false;
    bool mBusy = false;
    QStatusBar* mStatusBar = nullptr;
    bool mSettingsAdjusted = false;
    bool mSamplePending = false;
    int mRefreshInterval = 200;
    bool mSessionHasData = false;
    int mAnalogBoardVersion = 0;
    QStringList mChannelNames;
    std::vector<qint32> mChannelParams;
    bool mLinkMode = false;
    bool mLinkReplyPending = false;
    bool mLinkWorklistFinished = false;
    bool mLinkWorklistAborted = false;
    bool mExitAllowed = false;
    bool mSkipAdjustSettings = false;
    QLocalServer* mLinkServer = nullptr;
    QString mLinkProblem;
    QPointer<QLocalSocket> mLinkSocket;
    QString mLinkSessionName;
    // Companion packet reader state; the replies written, so that a command can tell whether it was answered.
    TAcqLinkReader mLinkReader;
    bool mLinkReading = false;
    int mLinkReplies = 0;

    // Not of the Acquire mode itself: the worklist editor, the session file moved aside for an overwrite,
    // and the test seams of the bare manager.
    TAcqWorklistEditor* mWorklistEditorAccess = nullptr;
    QPointer<QObject> mWorklistEditor;
    QString mOverwrittenBackup;
    bool mDemoArgument = false;
    CZarvoAssayEngine* mTestEngine = nullptr;
    CZarvoInstrumentDriver* mTestDriver = nullptr;
    CZarvoEventRepository* mSecondStore = nullptr;
    bool mAreaMode = false;
    short mRefreshRate = 0;
    short mInstrumentType = 9;
    bool mLasers[3] = {false, false, false};
    bool mFiveDecades = false;
};
