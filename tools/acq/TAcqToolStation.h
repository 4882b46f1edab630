// The Acquire mode as the main window builds it, run headless: a main window with the analysis workspace
// showing four plots, the acquisition manager with its run controls in a tab, the worklist editor, and an
// operator who answers every dialog through the dialog seam. It notes what it was asked, when each plot
// repainted during each sample, and writes all of it as a JSON report.
#pragma once

#include "TAcqToolOptions.h"

#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QTabWidget;
class TAcqManager;
class TAssayManager;
class TPlotBase;
class TTrovlaneDialog;
class CZarvoProtocol;

class TAcqToolStation : public QObject
{
    Q_OBJECT

public:
    explicit TAcqToolStation(const TAcqToolOptions& options);
    ~TAcqToolStation() override;

    // Builds the mode with the program's arguments; false (and the failure noted) when acquisition is
    // not possible.
    bool build(const QStringList& programArguments);

    TAcqManager* manager() const { return mManager; }
    TTrovlaneDialog* editor() const { return mEditor; }
    QMainWindow* window() const { return mWindow.get(); }
    const TAcqToolOptions& options() const { return mOptions; }

    // Runs the event loop until done holds or the run's time is up; whether it holds. What was waited
    // for is noted as the failure when it never came.
    bool waitFor(const QString& what, const std::function<bool()>& done);
    // Clicks a run-control action the way the operator does: only when it is enabled.
    bool click(QAction* action, const QString& name);

    // The operator's answers: a handler for the dialogs a road expects, tried before the common ones
    // (the session file, the preparation, the worklist choice, the adjust position, OK to the rest).
    void setRoadAnswers(TDialogRunner::Handler handler) { mRoadAnswers = std::move(handler); }
    // The screenshot is taken half-way through the first sample that acquires this many events.
    void setScreenshotSample(int eventsToAcquire) { mScreenshotSample = eventsToAcquire; }
    // The adjust-settings step has reached its live acquisition.
    bool isAdjusting() const;

    // The text of the last dialog asked; what a refusal said.
    QString lastDialogText() const;
    void fail(const QString& why);
    bool failed() const { return !mFailure.isEmpty(); }
    QJsonObject& report() { return mReport; }
    // Writes the report where the options say; the exit code of the run.
    int finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int answer(TDialogRunner::Request& request);
    void addPlots();
    void followSamples();
    void sampleStarted();
    void sampleEnded();
    void takeScreenshotWhenDue();
    int countTimeOuts() const;

    TAcqToolOptions mOptions;
    TPlainMainWindow mServices;
    std::unique_ptr<QMainWindow> mWindow;
    TAssayManager* mWorkspace = nullptr;
    TAcqManager* mManager = nullptr;
    QTabWidget* mTabs = nullptr;
    TTrovlaneDialog* mEditor = nullptr;
    QList<QPointer<TPlotBase>> mPlots;
    std::unique_ptr<TScopedDialogHandler> mDialogs;
    TDialogRunner::Handler mRoadAnswers;
    qint64 mDeadline = 0;

    // Repaints of each plot on the suite's clock, and the sample being acquired.
    QHash<TPlotBase*, QList<qint64>> mPaints;
    bool mInSample = false;
    qint64 mSampleStart = 0;
    QJsonObject mSample;
    bool mScreenshotTaken = false;
    bool mGrabbing = false;
    int mScreenshotSample = 0;
    int mMostCounted = 0;
    int mTimeOuts = 0;

    QString mFailure;
    // The session file's questions asked so far: a program that asks again and again (a file it cannot take)
    // ends the run instead of answering for ever.
    int mPrepareAsked = 0;
    QJsonObject mReport;
    QJsonArray mDialogsAsked;
    QJsonArray mSamples;
};
