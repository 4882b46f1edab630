/*
 * Plays the operator for a run: a road clicks the actions a user would click and waits, through
 * the station, until the manager's state shows that the step took effect. The road table ties a
 * name to the program switches, an optional preparation and the function with the steps. The
 * worklist and offline roads share one function and differ in their default samples and in how the
 * mode is started. Trouble goes to the station's fail, so a road can simply stop when a step
 * returns false; what was done goes into the station's report as the run proceeds.
 */
#include "TAcqToolRoads.h"

#include "TAcqToolOptions.h"
#include "TAcqToolPositions.h"
#include "TAcqToolStation.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "kit/TWellLocation.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "model/TSampleContainer.h"
#include "worklist/TTrovlaneDialog.h"
#include "model/TTrovlaneWorklist.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "files/CZarvoFCSSession.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace
{
// Samples from the command line replace the road's defaults as a whole, they are not merged: one
// sample given there makes a run of one sample.
QList<TAcqToolSample> samplesOr(const TAcqToolOptions& options, const QStringList& defaults)
{
    if (!options.samples.isEmpty())
        return options.samples;
    QList<TAcqToolSample> samples;
    for (const QString& text : defaults)
    {
        // Each text starts from a fresh sample, so nothing carries over from the one before: the
        // autosave of "A01:600:autosave" does not reach "A02:1000".
        TAcqToolSample sample;
        TAcqToolOptionTable::parseSample(text, sample);
        samples.append(sample);
    }
    return samples;
}

// The list is written as the run will use it, defaults included, so a run that stops early still
// shows what it was asked to acquire.
QJsonArray samplesJson(const QList<TAcqToolSample>& samples)
{
    QJsonArray list;
    for (const TAcqToolSample& s : samples)
        list.append(QJsonObject{{QStringLiteral("position"), s.position},
                                {QStringLiteral("eventsToAcquire"), s.eventsToAcquire},
                                {QStringLiteral("autoSave"), s.autoSave}});
    return list;
}

// 0 for an empty list. For the plate road's defaults of 600, 1000, 500 and 400 it is 1000, which
// the station takes as the least termination count a sample must have for the screenshot.
int largest(const QList<TAcqToolSample>& samples)
{
    int most = 0;
    for (const TAcqToolSample& s : samples)
        most = std::max(most, s.eventsToAcquire);
    return most;
}

// The adjust-settings step: it acquires live until the operator has seen events and clicks Next Step.
bool finishAdjusting(TAcqToolStation& station)
{
    TAcqManager* manager = station.manager();
    // The live run may still be null here, so it is fetched again at each look instead of being
    // held in a variable.
    if (!station.waitFor(QStringLiteral("live events while adjusting"),
                         [manager] { return manager->liveRun() && manager->liveRun()->eventCount() > 0; }))
        return false;
    if (!station.click(manager->runControls()->mNextStepAction, QStringLiteral("Next Step")))
        return false;
    // The wait is needed although the click succeeded: a caller that came back while the step
    // still showed would take it for a new adjust step and click Next Step again.
    return station.waitFor(QStringLiteral("the end of adjust settings"),
                           [&station] { return !station.isAdjusting(); });
}

// The count gate: a rectangle region on the method of acquisition and its gate, chosen for counting.
bool setCountGate(TAcqToolStation& station)
{
    const TAcqToolCountGate& wanted = station.options().countGate;
    // No gate asked for counts as success, since the caller gives up on false.
    if (!wanted.set)
        return true;
    TAnalysisMethod* method = station.manager()->analysisMethod();
    if (!method || !method->regionManager() || !method->gateManager())
    {
        station.fail(QStringLiteral("no method of acquisition to put the count gate in"));
        return false;
    }
    // The rectangle is given on the parameters' names ("FSC-HLin"), and takes the run's ranges as its axes, as
    // a region drawn on a plot of the live run has: events beyond an axis count as on its end.
    TAcqRunItem* live = station.manager()->liveRun();
    // No live run gives -1 like a missing parameter, so the test below covers both, and past it
    // live is known not to be null.
    auto index = [live](const QString& name) { return live ? live->parameterIndex(name) : -1; };
    const int x = index(wanted.xParameter);
    const int y = index(wanted.yParameter);
    if (x < 0 || y < 0)
    {
        station.fail(QStringLiteral("the instrument has no %1 or no %2").arg(wanted.xParameter, wanted.yParameter));
        return false;
    }
    auto* region = new TRectRegion;
    region->setName(method->regionManager()->newRegionName());
    region->setParameters(live->parameterName(x), live->parameterName(y));
    // The corners are kept in fractions of the axis ranges about the middle of the bottom edge.
    const double xScale = std::max(live->parameter(x).range, wanted.xMax);
    // An axis grows when the rectangle reaches beyond it: with a range of 256 and a y maximum of
    // 300 the scale becomes 300, which keeps the upper edge on the axis.
    const double yScale = std::max(live->parameter(y).range, wanted.yMax);
    region->setXRange(0.0, xScale);
    region->setYRange(0.0, yScale);
    TRectGeometry rect;
    // For x from 100 to 400 on a scale of 1000, x0 is 250 and the corners lie at -0.15 and 0.15.
    // For y from 50 to 300 on the same scale, y0 is 50, the top is at 0.25 and the bottom at 0. x0
    // and y0 stay in parameter units; only the corners are fractions.
    rect.x0 = (wanted.xMin + wanted.xMax) / 2.0;
    rect.y0 = wanted.yMin;
    rect.topLeft = QPointF(-(wanted.xMax - wanted.xMin) / 2.0 / xScale, (wanted.yMax - wanted.yMin) / yScale);
    rect.bottomRight = QPointF((wanted.xMax - wanted.xMin) / 2.0 / xScale, 0.0);
    region->setGeometry(rect);
    // The region has its parameters, ranges and geometry before the manager gets it, and it is in
    // the manager before a gate is made on it.
    method->regionManager()->setRegion(region, method->regionManager()->freeIndex());
    TGate* gate = method->gateManager()->newGate(nullptr, region, QStringLiteral("Counted"));
    if (!gate)
    {
        station.fail(QStringLiteral("the count gate could not be made"));
        return false;
    }
    station.manager()->setCountGate(gate);
    // The axes are reported along with the limits because the stored corners are fractions of them
    // and cannot be turned back into parameter values without them.
    station.report()[QStringLiteral("countGate")] =
        QJsonObject{{QStringLiteral("name"), gate->name()},
                    {QStringLiteral("axes"), QJsonArray{xScale, yScale}},
                    {QStringLiteral("region"), region->name()},
                    {QStringLiteral("x"), wanted.xParameter},
                    {QStringLiteral("y"), wanted.yParameter},
                    {QStringLiteral("xRange"), QJsonArray{wanted.xMin, wanted.xMax}},
                    {QStringLiteral("yRange"), QJsonArray{wanted.yMin, wanted.yMax}}};
    return true;
}

// A worklist of the given positions from the editor's marks into the session file: adjust settings on
// the chosen well with Next Step, every pause resumed, until the sequencer ends.
void runWorklist(TAcqToolStation& station, const QStringList& defaults)
{
    TAcqManager* manager = station.manager();
    TTrovlaneDialog* editor = station.editor();
    const QList<TAcqToolSample> samples = samplesOr(station.options(), defaults);
    station.report()[QStringLiteral("worklist")] = samplesJson(samples);
    // Set before the start, so that the station already knows which sample to picture when the
    // first one begins.
    station.setScreenshotSample(largest(samples));
    for (const TAcqToolSample& sample : samples)
    {
        // "A01" gives row 0 and column 0, "T02" row -1 and column 1, which is also how the editor
        // addresses its tubes. A name that cannot be read stops at isValid and never reaches the
        // editor.
        const TAcqToolPosition at = TAcqToolPosition::parse(sample.position);
        if (!at.isValid() || !editor->markForAcquisition(TWellLocation(at.row, at.column)))
        {
            station.fail(QStringLiteral("the editor cannot mark %1").arg(sample.position));
            return;
        }
        // The count and the autosave flag are set through the pointer on the editor's own
        // container, after the mark and before the start, so the worklist that starts carries
        // them.
        TSampleContainer* container = editor->worklist()->sample(at.row, at.column);
        container->eventsToAcquire = sample.eventsToAcquire;
        container->autoSaveFCS = sample.autoSave;
    }
    if (!station.click(manager->runControls()->mStartWorklistAction, QStringLiteral("Start Worklist")))
        return;
    // A click that worked says only that the action was triggered. Whether the worklist runs must
    // be asked of the manager, and the last dialog's text is the best reason at hand when it does
    // not.
    if (!manager->isWorklistRunning())
    {
        station.report()[QStringLiteral("refusal")] = station.lastDialogText();
        station.fail(QStringLiteral("the worklist did not start"));
        return;
    }
    // The name comes from the engine's open session, not from the options, so the report names the
    // file in use. Without an active session the entry is left out.
    if (CZarvoFCSSession* session = manager->assayEngine()->GetActiveFCSSession())
    {
        QString file;
        session->GetParentFileName(file);
        station.report()[QStringLiteral("session")] = file;
    }
    station.report()[QStringLiteral("worklistFile")] = editor->currentFileName();
    station.report()[QStringLiteral("firstCounter")] = manager->assayEngine()->GetSampleCounter();
    // The gate is in place before the loop below clicks Next Step or Resume for the first time.
    if (!setCountGate(station))
        return;

    TAcqRunControls* controls = manager->runControls();
    // One turn deals with one stop of the worklist. The results of the steps inside are not
    // tested, because a step that fails leaves its reason in the station and failed() then ends
    // the loop.
    while (manager->isWorklistRunning() && !station.failed())
    {
        // A pause counts only once Resume is enabled. Going to the click earlier would wait for
        // that action alone and no longer notice that the worklist had ended or had come to
        // adjusting.
        const bool waited = station.waitFor(QStringLiteral("the worklist to go on"), [&] {
            return !manager->isWorklistRunning() || station.isAdjusting() ||
                   (manager->isWorklistPaused() && controls->mResumeWorklistAction->isEnabled());
        });
        // The end is tested before the other two cases, so that no click follows a worklist that
        // has finished by itself.
        if (!waited || !manager->isWorklistRunning())
            break;
        if (station.isAdjusting())
        {
            finishAdjusting(station);
        }
        else if (station.click(controls->mResumeWorklistAction, QStringLiteral("Resume Worklist")))
        {
            // Without this wait the next turn could find the same pause still standing and click
            // Resume twice. The end of the worklist counts as well, as there may be nothing left
            // to resume.
            station.waitFor(QStringLiteral("the worklist to resume"),
                            [manager] { return !manager->isWorklistPaused() || !manager->isWorklistRunning(); });
        }
    }
}

// Single samples on the single-tube instrument: a new session file, adjust settings on the control
// sample, then each sample acquired to its count and saved; the positions follow the sample counter.
void runSingleSamples(TAcqToolStation& station)
{
    TAcqManager* manager = station.manager();
    if (!manager->isSingleSampleMode())
    {
        station.fail(QStringLiteral("the instrument is not the single-tube model"));
        return;
    }
    // Of a sample given here, the count and the autosave flag reach the instrument; the position
    // goes into the report alone.
    const QList<TAcqToolSample> samples = samplesOr(station.options(), {"A01:400", "A02:300"});
    station.report()[QStringLiteral("worklist")] = samplesJson(samples);
    station.setScreenshotSample(largest(samples));
    TAcqRunControls* controls = manager->runControls();
    if (!station.click(controls->mStartWorklistAction, QStringLiteral("Start New Session File")))
        return;
    if (!manager->isSessionOpen())
    {
        station.report()[QStringLiteral("refusal")] = station.lastDialogText();
        station.fail(QStringLiteral("no session file was opened"));
        return;
    }
    station.report()[QStringLiteral("session")] = station.options().session;
    // Adjusting must be seen to begin first: finishAdjusting ends when isAdjusting is false, which
    // also holds before the step starts. The last wait keeps the first sample from being asked for
    // while the adjusting protocol still runs.
    if (!station.waitFor(QStringLiteral("adjust settings"), [&station] { return station.isAdjusting(); }) ||
        !finishAdjusting(station) ||
        !station.waitFor(QStringLiteral("the settings adjusted"),
                         [manager] { return manager->isSettingsAdjusted() && !manager->isProtocolRunning(); }))
        return;
    for (const TAcqToolSample& sample : samples)
    {
        // QLineEdit does not send editingFinished for a text set by code, so the signal is emitted
        // by hand; otherwise a slot connected to it would not learn of the new count.
        controls->mTotalCountEdit->setText(QString::number(sample.eventsToAcquire));
        emit controls->mTotalCountEdit->editingFinished();
        controls->mAutoSaveFcs2Check->setChecked(sample.autoSave);
        // The order is strict: a sample must be pending with its protocol stopped before it can be
        // saved, and no longer pending before the next is acquired. The action is the one the
        // worklist road clicks as Resume; the name passed serves the report and the messages.
        if (!station.click(controls->mResumeWorklistAction, QStringLiteral("Acquire Next Sample")) ||
            !station.waitFor(QStringLiteral("the sample acquired"),
                             [manager] { return manager->isSamplePending() && !manager->isProtocolRunning(); }) ||
            !station.click(controls->mSaveCurrentSampleAction, QStringLiteral("Save and Close Current Sample")) ||
            !station.waitFor(QStringLiteral("the sample saved"), [manager] { return !manager->isSamplePending(); }))
            return;
    }
    // Reached when all samples were acquired and saved. The result needs no test, since a click
    // that fails has left its reason in the station.
    station.click(controls->mCloseSessionAction, QStringLiteral("Stop and Close Session File"));
}

// The offline driver plays the recording named after the program from the samples folder; one is
// generated when there is none.
// Link mode: the companion drives the mode through its local socket, naming its worklists and session
// files; the run lasts until the companion's worklist closes the program (or the time is up).
void runLink(TAcqToolStation& station)
{
    // The name goes to standard error as well, because it is needed while the run lasts and the
    // report is written at its end.
    station.report()[QStringLiteral("linkServer")] = station.manager()->linkServerFullName();
    std::fprintf(stderr, "\nlink server: %s\n", qPrintable(station.manager()->linkServerFullName()));
    // Nothing may wait for a user while the companion drives: each dialog is told at once, then answered
    // as in any run.
    station.setRoadAnswers([](TDialogRunner::Request& request) {
        std::fprintf(stderr, "dialog: %s | %s\n", qPrintable(request.title), qPrintable(request.text));
        // A negative result means no answer from the road, so the station goes on to its own rules
        // for the dialog.
        return -1;
    });
    QMainWindow* window = station.window();
    // Closing a window hides it, and the station still owns the object, so its visibility can be
    // polled through the pointer. Passing the deadline fails the run.
    station.waitFor(QStringLiteral("the companion to close the program"), [window] { return !window->isVisible(); });
}

// The recording is looked up by the executable's file name, extension included: a program "tool"
// needs Samples/tool.RAW, "tool.exe" needs Samples/tool.exe.RAW. A file already there is used
// unchanged, so new generator options take effect only once it is removed. The result is empty
// when the recording is ready, otherwise the reason it is not.
QString writeRecording(TAcqToolOptions&)
{
    const QByteArray root = qgetenv("ZARVO_ROOT");
    if (root.isEmpty())
        return QStringLiteral("the offline road plays its recording from $ZARVO_ROOT/Samples: set ZARVO_ROOT");
    const QString folder = QString::fromLocal8Bit(root) + QStringLiteral("/Samples");
    const QString file =
        folder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".RAW");
    if (QFileInfo::exists(file))
        return QString();
    // mkpath also succeeds when the folder exists already, so no test is needed before it.
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make %1").arg(folder);
    ZarvoRawGenerator::Options options;
    options.pulses = 400;
    QString error;
    if (!ZarvoRawGenerator::WriteFiles(options, file, QString(), nullptr, &error))
        return error;
    return QString();
}
} // namespace

namespace TAcqToolRoads
{
// The list is built anew by each call, so the caller has to keep it while using a pointer from
// find. A null prepare means there is nothing to do beforehand and must be tested for, as calling
// an empty std::function throws. An entry that leaves out the last field needs a session file.
QList<TAcqToolRoad> roads()
{
    // The start road has empty steps on purpose: what it shows, the offer of sessions left behind,
    // happens while the station builds the mode.
    return {
        {QStringLiteral("worklist"),
         QStringLiteral("a worklist on the plate instrument (ZARVO_SIM_PLATE=plate): A01, A02, A03 and T02"),
         {},
         nullptr,
         [](TAcqToolStation& station)
         { runWorklist(station, {"A01:600:autosave", "A02:1000", "A03:500", "T02:400"}); }},
        {QStringLiteral("offline"),
         QStringLiteral("\"-demo\" with nothing plugged: the offline driver plays a recording; A01 and A02"),
         {QStringLiteral("-demo")},
         writeRecording,
         [](TAcqToolStation& station) { runWorklist(station, {"A01:400", "A02:300"}); }},
        {QStringLiteral("single"),
         QStringLiteral("single samples on the single-tube model (ZARVO_SIM_PLATE=tube), saved at A01, A02"),
         {},
         nullptr,
         runSingleSamples},
        {QStringLiteral("start"),
         QStringLiteral("the start alone: what it offers (sessions an ended run left), then the end"),
         {},
         nullptr,
         [](TAcqToolStation&) {},
         false},
        {QStringLiteral("link"),
         QStringLiteral("\"-ZarvoLink\": the companion drives the mode through its local socket until it closes it"),
         {QStringLiteral("-ZarvoLink")},
         nullptr,
         runLink,
         false},
    };
}

// The pointer leads into the caller's list and lives no longer than that list does, so
// find(roads(), name) would leave it dangling. The match is case-sensitive, and an unknown name
// gives null.
const TAcqToolRoad* find(const QList<TAcqToolRoad>& roads, const QString& name)
{
    for (const TAcqToolRoad& road : roads)
    {
        if (road.name == name)
            return &road;
    }
    return nullptr;
}

// Keeps the order of the table.
QStringList names(const QList<TAcqToolRoad>& roads)
{
    QStringList list;
    for (const TAcqToolRoad& road : roads)
        list << road.name;
    return list;
}
} // namespace TAcqToolRoads
