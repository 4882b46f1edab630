/*
 * Runs the mode in a window without a user: it builds the manager, editor, controls and plots,
 * answers the dialogs and clicks the actions. build comes first, because the steps of a road use
 * the manager it makes, and finish comes last to write the report and give the exit code. In
 * between, waitFor polls a condition while events are processed, and that polling also drives the
 * screenshot and the highest gated count. The Sampling Protocol's start and end signals frame a
 * sample, whose repaints are collected between them. The first failure is kept, and a wait whose
 * condition is not met ends on it, so a failed run winds down quickly.
 */
#include "TAcqToolStation.h"

#include "TAcqToolPositions.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TPlateDialog.h"
#include "kit/TAccessRights.h"
#include "kit/TAspectRatioWidget.h"
#include "kit/TToolPlatform.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "shell/TNoticeBoxes.h"
#include "shell/TShellCommandLine.h"
#include "acq/TTrayView.h"
#include "worklist/TTrovlaneDialog.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "base/ZarvoLogType.h"
#include "platform/ZarvoClock.h"
#include "files/CZarvoFCSSession.h"
#include "runner/CZarvoProtocol.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QJsonDocument>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>

namespace
{
// The program's own wordings, to be kept to the letter: the first is matched against a dialog's
// text, the second is given back as the chosen option with its trailing space, and the third finds
// the protocol in the engine.
const QString kChoice = QStringLiteral("Select an option:");
const QString kRunLoaded = QStringLiteral("Run Loaded Worklist ");
const QString kSampling = QStringLiteral("Sampling Protocol");

// More than a label for the report: answer compares a recorded kind with the name for Message to
// recognise a refused file.
QString kindName(TDialogRunner::Kind kind)
{
    switch (kind)
    {
    case TDialogRunner::Kind::Message:
        return QStringLiteral("message");
    case TDialogRunner::Kind::Dialog:
        return QStringLiteral("dialog");
    case TDialogRunner::Kind::OpenFile:
        return QStringLiteral("open-file");
    case TDialogRunner::Kind::SaveFile:
        return QStringLiteral("save-file");
    case TDialogRunner::Kind::Folder:
        return QStringLiteral("folder");
    }
    // The switch has no default, so a compiler can warn when a kind is added; this return serves a
    // value outside the enum.
    return QString();
}

// The parameters the plots show: scatter, then the blue laser's fluorescence; what the instrument lacks
// is made up from its other channels.
QStringList plotParameters(const QStringList& names)
{
    QStringList chosen;
    for (const char* preferred : {"FSC Height", "SSC Height", "GRN Height", "YLW Height", "RED Height"})
    {
        if (names.contains(QLatin1String(preferred)))
            chosen << QLatin1String(preferred);
    }
    // Fills up to five in the instrument's order. Names of "Time", "SSC Height", "FSC Height" and
    // "UNUSED1" give FSC Height, SSC Height, Time. The result may hold fewer than five names or
    // none, which addPlots allows for.
    for (const QString& name : names)
    {
        if (chosen.size() >= 5)
            break;
        if (!chosen.contains(name) && !name.startsWith(QLatin1String("UNUSED")))
            chosen << name;
    }
    return chosen;
}
} // namespace

TAcqToolStation::TAcqToolStation(const TAcqToolOptions& options)
    : mOptions(options)
{
    // The scale belongs to the clock and not to this object, so the destructor has to set it back
    // to 1.
    ZarvoClock::SetTimeScale(mOptions.timeScale);
    // Installed before the manager exists, so that questions asked while the mode is being built
    // are answered too. For that reason answer must not rely on mManager.
    mDialogs = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& r) { return answer(r); });
    // The model's notices come as the main program's boxes, which the answers above meet.
    TNoticeBoxes::install();
}

TAcqToolStation::~TAcqToolStation()
{
    // The manager shuts its engine and driver down before the instrument goes.
    delete mManager;
    mManager = nullptr;
    // Workspace and manager are deleted by hand, ahead of the window they were created with, so
    // their order does not depend on how the window deletes its children.
    delete mWorkspace;
    mWorkspace = nullptr;
    mWindow.reset();
    ZarvoSimPlateEnvironment::Unplug();
    // The dialog handler outlives the manager and the window, so a question raised while they shut
    // down still finds an answer.
    mDialogs.reset();
    ZarvoClock::SetTimeScale(1.0);
}

bool TAcqToolStation::build(const QStringList& programArguments)
{
    // One deadline for the run, building included: a limit of 300 seconds lies 300000 ms ahead.
    // The cast comes before the product, so a large limit does not overflow an int.
    mDeadline = ZarvoClock::MonotonicMs() + qint64(mOptions.limitSeconds) * 1000;
    mWindow = std::make_unique<QMainWindow>();
    mWindow->setWindowTitle(QStringLiteral("Quorla"));
    mWindow->resize(1400, 900);
    auto* plotArea = new QWidget(mWindow.get());
    plotArea->setObjectName(QStringLiteral("plotArea"));
    // addPlots casts this layout to QGridLayout without a test, so the two must change together.
    plotArea->setLayout(new QGridLayout);
    mWindow->setCentralWidget(plotArea);

    mWorkspace = new TAssayManager(mWindow.get());
    // The user's role as the program's start finds it, from the rights folder beside the program's.
    TAccessRights::initialize(TShellCommandLine::baseFolder());
    // The first entry takes the place of the program name, as in argv, so the switches begin at
    // index 1.
    mManager = new TAcqManager(mWindow.get(), QStringList{QStringLiteral("quorla")} + programArguments);
    mManager->setAssayManager(mWorkspace);

    auto* dock = new QDockWidget(mWindow.get());
    mTabs = new QTabWidget(dock);
    mTabs->addTab(mManager->runControls(), QStringLiteral("Acquisition Controls"));
    mTabs->addTab(new QWidget(mTabs), QStringLiteral("Data & Method Lists"));
    dock->setWidget(mTabs);
    mWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    mManager->setRunControlTabs(mTabs);
    // Tab 0 became current when it was added, so selecting it alone would change nothing and send
    // no signal. Going to 1 and back sends currentChanged twice and ends on the acquisition
    // controls.
    mTabs->setCurrentIndex(1);
    mTabs->setCurrentIndex(0);

    mEditor = new TTrovlaneDialog(mWindow.get(), mManager);
    mManager->setWorklistEditor(mEditor);
    QObject::connect(mEditor, &TTrovlaneDialog::signalStartWorklist, mManager,
                     &TAcqManager::slotBtnStartWorklistClicked);

    addPlots();
    mManager->showLiveRun();
    mWindow->show();
    // The workspace's own views belong to docks of the full main window, which this one has not: only
    // the plots and the run controls are shown.
    for (QWidget* child : mWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        // Children that are windows of their own, such as dialogs, are left alone; they belong to
        // the main window without lying in it.
        if (child != mWindow->centralWidget() && child != dock && child != mWindow->statusBar() &&
            !child->isWindow() && child->isVisible())
            child->hide();
    }
    QCoreApplication::processEvents();

    // As the program's start does: sessions an ended run left are offered before anything else.
    mReport[QStringLiteral("leftCopiesFinished")] = mManager->offerLeftWorkingCopies();

    // Both facts are reported before the test, so that the report of a run refused here shows them
    // as well.
    mReport[QStringLiteral("singleSample")] = mManager->isSingleSampleMode();
    mReport[QStringLiteral("acquisition")] = mManager->isAcquisitionEnabled();
    if (!mManager->isAcquisitionEnabled())
    {
        fail(QStringLiteral("acquisition is not possible on this instrument"));
        return false;
    }
    // 0 is a real rate, the fastest, so the test must let it through; only a negative value leaves
    // the instrument's rate alone.
    if (mOptions.flowRate >= 0)
        mManager->slotFlowRateChanged(mOptions.flowRate);
    // Comes last because Qt calls the slots of a signal in the order of their connection. A
    // missing protocol shows through failed(), not through the value returned here.
    followSamples();
    return true;
}

void TAcqToolStation::addPlots()
{
    QStringList names;
    // Without a live run the list stays empty, and the plots are still made, with empty parameter
    // names.
    if (TAcqRunItem* live = mManager->liveRun())
    {
        for (int i = 0; i < live->parameterCount(); ++i)
            names << live->parameterName(i);
    }
    const QStringList shown = plotParameters(names);
    // The index wraps around, so an instrument with few parameters still fills the plots: with
    // three shown, index 4 gives 4 % 3 = 1, the second. The test for an empty list also prevents a
    // modulo by zero.
    auto parameter = [&shown](int i) { return shown.isEmpty() ? QString() : shown.at(i % shown.size()); };
    struct Kind
    {
        const char* key;
        int x, y; // indexes into the parameters shown; y -1 for a histogram
    };
    // With all five preferred parameters present these are FSC against SSC, GRN against YLW, RED
    // as a histogram, and SSC against GRN as contours.
    const Kind kinds[] = {{"dotPlot", 0, 1}, {"dotPlot", 2, 3}, {"histPlot", 4, -1}, {"contourPlot", 1, 2}};
    auto* grid = static_cast<QGridLayout*>(mWindow->centralWidget()->layout());
    QJsonArray plots;
    for (int i = 0; i < 4; ++i)
    {
        auto* container = new TAspectRatioWidget(mWindow->centralWidget());
        auto* plot = new TPlotBase(nullptr, mWorkspace, true);
        plot->setPlotName(QStringLiteral("P%1").arg(i + 1));
        if (TAbstractPlotter* plotter = plot->createPlotter(QLatin1String(kinds[i].key)))
            plot->setPlotter(plotter, true);
        // Carries out pending deleteLater calls now instead of at the next turn of the event loop,
        // so that objects given up while the plotter was set are gone before the parameters are
        // assigned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plot->setXParameter(parameter(kinds[i].x));
        if (kinds[i].y >= 0)
            plot->setYParameter(parameter(kinds[i].y));
        container->setWidget(plot);
        // Two to a row: the third plot, i = 2, goes to row 1, column 0.
        grid->addWidget(container, i / 2, i % 2);
        mWorkspace->addPlot(plot);
        // The filter goes on plots alone, and eventFilter depends on it: it casts the watched
        // object to TPlotBase without a test.
        plot->installEventFilter(this);
        mPlots.append(plot);
        plots.append(QJsonObject{{QStringLiteral("name"), plot->plotName()},
                                 {QStringLiteral("type"), QLatin1String(kinds[i].key)},
                                 {QStringLiteral("x"), parameter(kinds[i].x)},
                                 {QStringLiteral("y"), kinds[i].y >= 0 ? parameter(kinds[i].y) : QString()}});
    }
    mReport[QStringLiteral("plots")] = plots;
}

void TAcqToolStation::followSamples()
{
    CZarvoProtocol* sampling = nullptr;
    // The search reports success with 0; the pointer is tested as well, since it is used right
    // below.
    if (!mManager->assayEngine() || mManager->assayEngine()->FindProtocol(kSampling, sampling) != 0 || !sampling)
    {
        fail(QStringLiteral("the engine has no Sampling Protocol"));
        return;
    }
    // After the manager's own connections: a sample's start and end are the manager's first.
    QObject::connect(sampling, &CZarvoProtocol::StartProtocol, this, [this] { sampleStarted(); });
    QObject::connect(sampling, &CZarvoProtocol::EndOfProtocol, this, [this] { sampleEnded(); });
}

bool TAcqToolStation::eventFilter(QObject* watched, QEvent* event)
{
    // Grabbing the window paints the plots too. Those paints are the tool's own and would make the
    // gaps between repaints look shorter than they were.
    if (event->type() == QEvent::Paint && !mGrabbing)
        mPaints[static_cast<TPlotBase*>(watched)].append(ZarvoClock::MonotonicMs());
    // Paints are only noted, never held back, so the plot draws as usual.
    return QObject::eventFilter(watched, event);
}

void TAcqToolStation::sampleStarted()
{
    mInSample = true;
    mSampleStart = ZarvoClock::MonotonicMs();
    // Repaints from before the sample are dropped, so the map holds the times of the current one.
    mPaints.clear();
    QString well;
    mManager->assayEngine()->GetCurrentWellNo(well);
    // Kept as a member because the sample is still open: sampleEnded adds its results, and the
    // screenshot reads the position from it.
    mSample = QJsonObject{{QStringLiteral("position"), well.trimmed()},
                          {QStringLiteral("counter"), mManager->assayEngine()->GetSampleCounter()},
                          {QStringLiteral("terminationCount"), mManager->terminationCount()}};
}

void TAcqToolStation::sampleEnded()
{
    // An end without a start before it would otherwise add the previous sample to the report once
    // more.
    if (!mInSample)
        return;
    mInSample = false;
    const qint64 end = ZarvoClock::MonotonicMs();
    QJsonArray plots;
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        // The QPointer is null when the plot has been deleted. A hidden plot gets no paints, and
        // its gap would wrongly cover the sample's full length.
        if (!plot || !plot->isVisible())
            continue;
        QList<qint64> times;
        for (qint64 t : mPaints.value(plot.data()))
        {
            if (t >= mSampleStart && t <= end)
                times.append(t);
        }
        // The longest stretch of the sample without a repaint, its start and end included.
        qint64 previous = mSampleStart;
        // A sample from 0 to 1000 ms with repaints at 200 and 700 has gaps of 200, 500 and 300, so
        // 500 is reported. Without any repaint the gap is the full 1000.
        qint64 longest = 0;
        for (qint64 t : times)
        {
            longest = std::max(longest, t - previous);
            previous = t;
        }
        longest = std::max(longest, end - previous);
        plots.append(QJsonObject{{QStringLiteral("name"), plot->plotName()},
                                 {QStringLiteral("repaints"), int(times.size())},
                                 {QStringLiteral("longestGapMs"), longest}});
    }
    mSample[QStringLiteral("durationMs")] = end - mSampleStart;
    // A sample that ran out of time before its count says so in the engine's log.
    const int timeOuts = countTimeOuts();
    // The log is counted from its beginning at each call, so only a rise belongs to this sample:
    // from 1 to 2 it timed out, from 2 to 2 it did not.
    mSample[QStringLiteral("timedOut")] = timeOuts > mTimeOuts;
    mTimeOuts = timeOuts;
    mSample[QStringLiteral("mostCounted")] = mMostCounted;

    // Reset for the next sample, since the polling only ever raises the value.
    mMostCounted = 0;
    mSample[QStringLiteral("plots")] = plots;
    mSamples.append(mSample);
    // Said at once, so that whoever stops the run knows what it had stored by then.
    if (CZarvoFCSSession* session = mManager->assayEngine() ? mManager->assayEngine()->GetActiveFCSSession() : nullptr)
    {
        std::fprintf(stderr, "stored data sets: %d\n", session->GetNumDatasets());
        std::fflush(stderr);
    }
}

// The text must match the engine's message exactly; if the wording changes, the count stays 0 and
// no sample is reported as timed out.
int TAcqToolStation::countTimeOuts() const
{
    QString warnings;
    if (mManager->assayEngine())
        mManager->assayEngine()->GetAllLogEntries(ZarvoLogWarning, warnings);
    return int(warnings.count(QLatin1String("The run timed out before enough events were acquired.")));
}

void TAcqToolStation::takeScreenshotWhenDue()
{
    if (mInSample)
    {
        // Read once per polling turn of waitFor, so the value may lie a little below the count the
        // sample really ended with. It is kept whether or not a picture was asked for.
        mMostCounted = std::max(mMostCounted, mManager->gatedCount());
    }
    if (mScreenshotTaken || !mInSample || mOptions.screenshot.isEmpty() || !mManager->liveRun())
        return;
    const int events = mManager->liveRun()->eventCount();
    // Due in the first sample whose termination count reaches the largest one asked for, and from
    // half of it on: at 1000 the picture waits for 500 events. The events compared are all live
    // ones, not those inside the count gate.
    if (mManager->terminationCount() < mScreenshotSample || events < mManager->terminationCount() / 2)
        return;
    // Set before the picture is saved, so a save that fails is not tried again at every turn; the
    // report's "saved" entry tells the outcome.
    mScreenshotTaken = true;
    mGrabbing = true;
    const QImage image = mWindow->grab().toImage();
    mGrabbing = false;
    QDir().mkpath(QFileInfo(mOptions.screenshot).absolutePath());
    const bool saved = image.save(mOptions.screenshot, "PNG");
    mReport[QStringLiteral("screenshot")] =
        QJsonObject{{QStringLiteral("file"), mOptions.screenshot},
                    {QStringLiteral("saved"), saved},
                    {QStringLiteral("position"), mSample.value(QStringLiteral("position"))},
                    {QStringLiteral("liveEvents"), events}};
}

// Events are processed between two looks at the condition. The condition comes before the failure
// and the deadline, so one that already holds gives true even in a failed run. On false a reason
// has been recorded, and callers can return without adding their own.
bool TAcqToolStation::waitFor(const QString& what, const std::function<bool()>& done)
{
    while (!done())
    {
        // A run that failed (a file it may not take) waits for nothing more.
        if (!mFailure.isEmpty())
            return false;
        // The deadline is shared by all waits of the run: a long one leaves less time for those
        // that follow.
        if (ZarvoClock::MonotonicMs() > mDeadline)
        {
            fail(QStringLiteral("timed out waiting for: %1").arg(what));
            return false;
        }
        waitForEvents();
        takeScreenshotWhenDue();
    }
    return true;
}

bool TAcqToolStation::click(QAction* action, const QString& name)
{
    // The null test comes first, so the condition never sees a null action.
    if (!action || !waitFor(name + QStringLiteral(" enabled"),
                            [action] { return action->isEnabled() && action->isVisible(); }))
    {
        if (action)
            mReport[QStringLiteral("unclickable")] = QStringLiteral("%1: enabled %2, visible %3")
                                                         .arg(name)
                                                         .arg(action->isEnabled())
                                                         .arg(action->isVisible()) + QStringLiteral(" protocol %1 session %2 busy %3").arg(mManager->isProtocolRunning()).arg(mManager->isSessionOpen()).arg(mManager->isBusy());
        return false;
    }
    // toArray gives a copy, so the longer list has to be written back. A missing entry reads as an
    // empty array, and the first click needs no case of its own.
    QJsonArray clicks = mReport.value(QStringLiteral("clicks")).toArray();
    clicks.append(name);
    mReport[QStringLiteral("clicks")] = clicks;
    // Noted in the report before the trigger, because the slots it calls may open dialogs and fail
    // the run before it returns. True means triggered, not that the program did what was asked;
    // callers check the state for that.
    action->trigger();
    return true;
}

// The manager's flag alone is not enough: the current protocol must also stand at the step with
// exactly this description, which is when Next Step is due.
bool TAcqToolStation::isAdjusting() const
{
    QString step;
    CZarvoProtocol* protocol = mManager->currentProtocol();
    return mManager->isAdjusting() && protocol && protocol->GetStepDescription(step) == 0 &&
           step == QLatin1String("Adjusting Settings...");
}

// The first rule that matches decides: the road's own answer, then the text, the dialog's class or
// the kind of request, and at the end the default. The exchange is recorded after the choice, so
// lastDialogText inside a rule still gives an earlier dialog. Calls can nest, since answering one
// dialog may open another.
int TAcqToolStation::answer(TDialogRunner::Request& request)
{
    QJsonObject asked{{QStringLiteral("kind"), kindName(request.kind)},
                      {QStringLiteral("title"), request.title},
                      {QStringLiteral("text"), request.text},
                      {QStringLiteral("buttons"), QJsonArray::fromStringList(request.buttons)}};
    int result = -1;
    if (mRoadAnswers)
        result = mRoadAnswers(request);
    // The road's answer stands as it is, so the branch is empty.
    if (result >= 0)
    {
    }
    else if (request.text.startsWith(QLatin1String("A session ended without closing")))
    {
        // On one line at once: a run that is stopped later writes no report.
        std::fprintf(stderr, "offered: %s\n", qPrintable(QString(request.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stderr);
        // 1 accepts and 0 rejects, as with the result codes of QDialog.
        result = mOptions.finishLeft ? 1 : 0;
    }
    else if (request.text.startsWith(kChoice))
    {
        request.answer = kRunLoaded;
        result = 1;
    }
    else if (auto* prepare = qobject_cast<TAcqPrepareDialog*>(request.dialog))
    {
        // Three askings are allowed in a run; the fourth fails it, so a program that keeps
        // returning to this dialog does not hold the run until the deadline.
        constexpr int kMostPrepares = 3;
        if (mFailure.isEmpty() && ++mPrepareAsked > kMostPrepares)
            fail(QStringLiteral("the session file %1 was asked for %2 times; the last message: %3")
                     .arg(mOptions.session)
                     .arg(mPrepareAsked)
                     .arg(mDialogsAsked.isEmpty() ? QString() : lastDialogText().simplified()));
        if (!mFailure.isEmpty())
            result = 0;
        else
        {
            // The file question raised by this click comes back into answer while this call is
            // still on the stack. It and any message after it are recorded by the time the click
            // returns, which is why lastDialogText can name the reason below.
            prepare->mSelectOutputFCSFileButton->click();
            // The file chosen is the one named, or the program refused it (the dialog keeps its own default,
            // which the run must not take in its place).
            if (mFailure.isEmpty() &&
                QFileInfo(prepare->datasetPath()).absoluteFilePath() != QFileInfo(mOptions.session).absoluteFilePath())
                fail(QStringLiteral("the session file %1 was refused: %2")
                         .arg(mOptions.session, lastDialogText().simplified()));
            result = mFailure.isEmpty() ? 1 : 0;
        }
    }
    else if (request.kind == TDialogRunner::Kind::SaveFile)
    {
        // Asked again right after a message that followed this answer: the program refused the file (it exists
        // and may not be replaced, or cannot be taken). The run ends with that message; no answer repeats.
        const qsizetype n = mDialogsAsked.size();
        // The current request is not in the list yet. If the list ends with a save-file entry
        // answered with the session's path and then a message, this request is the program asking
        // again after a refusal. At the first asking no such pair exists.
        const bool refused = n >= 2 && mDialogsAsked[n - 1].toObject().value(QStringLiteral("kind")).toString() ==
                                           kindName(TDialogRunner::Kind::Message) &&
                             mDialogsAsked[n - 2].toObject().value(QStringLiteral("answer")).toString() == mOptions.session;
        if (refused && mFailure.isEmpty())
            fail(QStringLiteral("the session file %1 was refused: %2").arg(mOptions.session, lastDialogText().simplified()));
        // A failed run answers with an empty path and 0, which cancels the file dialog.
        request.answer = mFailure.isEmpty() ? mOptions.session : QString();
        result = mFailure.isEmpty() ? 1 : 0;
    }
    else if (request.text.contains(QLatin1String("File already exists. Do you wish to")))
    {
        // " Append " accepts; without --append the file is not the tool's to replace: Cancel, and the run ends.
        if (mOptions.append)
            result = 1;
        else
        {
            fail(QStringLiteral("the session file %1 exists: --append adds to it, or name a new file")
                     .arg(mOptions.session));
            result = 0;
        }
    }
    else if (auto* plate = qobject_cast<TPlateDialog*>(request.dialog))
    {
        // Columns count from 0 and selectTube from 1: "T03" is column 2 and selects tube 3, while
        // "B02" is row 1, column 1.
        const TAcqToolPosition at = TAcqToolPosition::parse(mOptions.adjustAt);
        if (at.isTube())
            plate->mTrayWidget->selectTube(at.column + 1);
        else
            plate->mTrayWidget->selectWell(at.row, at.column);
        result = 1;
    }
    else
    {
        // A dialog without a rule gets its own default, so the run goes on, and the record shows
        // what was asked and how it was answered.
        result = request.defaultResult;
    }
    asked[QStringLiteral("answer")] = request.answer;
    asked[QStringLiteral("result")] = result;
    mDialogsAsked.append(asked);
    return result;
}

// Empty as long as no dialog has been answered.
QString TAcqToolStation::lastDialogText() const
{
    return mDialogsAsked.isEmpty() ? QString() : mDialogsAsked.last().toObject().value(QStringLiteral("text")).toString();
}

// The first reason stays, since later ones tend to follow from it.
void TAcqToolStation::fail(const QString& why)
{
    if (mFailure.isEmpty())
        mFailure = why;
}

// Gives the exit code: 0 for a good run, 1 for a failed one, and 2 when the report cannot be
// written, which takes precedence over 1.
int TAcqToolStation::finish()
{
    // Asked before "ok" is set, so that a session file that could not be written fails a run that
    // was good until then. The null test allows for a station that was not built.
    if (mManager && !mManager->sessionCloseFailure().isEmpty())
        fail(QStringLiteral("the session file was not written; its data are in %1").arg(mManager->sessionCloseFailure()));
    mReport[QStringLiteral("ok")] = !failed();
    mReport[QStringLiteral("failure")] = mFailure;
    mReport[QStringLiteral("dialogs")] = mDialogsAsked;
    mReport[QStringLiteral("samples")] = mSamples;
    const QByteArray json = QJsonDocument(mReport).toJson(QJsonDocument::Indented);
    if (mOptions.report.isEmpty())
    {
        // Standard output carries the JSON alone; the notes of the run go to standard error, so
        // the output can be piped into a JSON reader.
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    }
    else
    {
        QFile file(mOptions.report);
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        {
            std::fprintf(stderr, "quorla_acq: cannot write the report %s\n", qPrintable(mOptions.report));
            return 2;
        }
    }
    if (failed())
        std::fprintf(stderr, "quorla_acq: %s\n", qPrintable(mFailure));
    return failed() ? 1 : 0;
}
