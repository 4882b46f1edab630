// The Acquire mode as the main window builds it: a main window, the analysis workspace, the acquisition manager
// on the simulated plate instrument (or its single-tube model, or none) with its run controls in a tab, waits
// for the instrument divided by a time scale, and every dialog answered by the test.
#pragma once

#include "acq/TAcqManager.h"
#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqRunControls.h"
#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"
#include "plots/TAssayManager.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

class TAcqManagerFixture : public ::testing::Test
{
protected:
    // Instrument waits run this many times faster than real time.
    static constexpr double kTimeScale = 50.0;

    // One answer to a dialog: the result, and the text or file for questions that take one. A matcher, when
    // given, must accept the request, else the test fails.
    struct Answer
    {
        int result = 1;
        QString text;
        std::function<bool(const TDialogRunner::Request&)> expect;
    };

    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        // Settings, samples and logs of the run live in the test's own folder.
        qputenv("ZARVO_ROOT", mFolder.path().toLocal8Bit());
        ZarvoSystem::ResetServices();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetTimeScale(kTimeScale);
        mDialogs = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& request) {
            return answerDialog(request);
        });
    }

    void TearDown() override
    {
        // The manager shuts its engine and driver down before the instrument goes.
        delete mManager;
        mManager = nullptr;
        delete mWorkspace;
        mWorkspace = nullptr;
        mWindow.reset();
        ZarvoSimPlateEnvironment::Unplug();
        mDialogs.reset();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetTimeScale(1.0);
        ZarvoSystem::ResetServices();
        qunsetenv("ZARVO_ROOT");
    }

    // Builds the mode; model "plate", "tube" (single-tube instrument) or "" (none plugged: offline driver).
    void build(const char* model = "plate", const QStringList& arguments = {},
               const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
    {
        if (*model)
            ASSERT_NE(ZarvoSimPlateEnvironment::Plug(model, config), nullptr);
        else if (arguments.contains(QStringLiteral("-demo"), Qt::CaseInsensitive))
            writeDemoRecording();
        mWindow = std::make_unique<QMainWindow>();
        mWindow->setWindowTitle(QStringLiteral("Quorla"));
        mWorkspace = new TAssayManager(mWindow.get());
        mManager = new TAcqManager(mWindow.get(), QStringList{QStringLiteral("quorla")} + arguments);
        mManager->setAssayManager(mWorkspace);
        mTabs = new QTabWidget(mWindow.get());
        mTabs->addTab(mManager->runControls(), QStringLiteral("Acquisition Controls"));
        mTabs->addTab(new QWidget(mTabs), QStringLiteral("Data & Method Lists"));
        mManager->setRunControlTabs(mTabs);
        mTabs->setCurrentIndex(1);
        mTabs->setCurrentIndex(0);
    }

    // Starts a new session file under name through the preparation dialog and ends its adjust settings.
    void openSession(const QString& name)
    {
        answer(1, QString(), [](const TDialogRunner::Request& request) {
            auto* dialog = qobject_cast<TAcqPrepareDialog*>(request.dialog);
            if (dialog)
                dialog->mSelectOutputFCSFileButton->click();
            return dialog != nullptr;
        });
        answer(1, path(name));
        // The control sample of adjust settings.
        answer(1);
        mManager->slotBtnOpenNewDatasetClicked();
        ASSERT_NE(mManager->session(), nullptr);
        ASSERT_TRUE(runUntil([this] { return mManager->isRefreshTimerRunning(); }));
        mManager->slotBtnNextStepClicked(false);
        ASSERT_TRUE(runUntil([this] { return mManager->isSettingsAdjusted() && !mManager->isProtocolRunning(); }));
    }

    // The recording the offline driver plays in demonstration mode: Samples/<program>.RAW.
    void writeDemoRecording()
    {
        ASSERT_TRUE(QDir(mFolder.path()).mkpath(QStringLiteral("Samples")));
        ZarvoRawGenerator::Options options;
        options.pulses = 400;
        QString error;
        const QString file = mFolder.path() + QStringLiteral("/Samples/") +
                             QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".RAW");
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, file, QString(), nullptr, &error)) << error.toStdString();
    }

    // Runs the event loop until done holds or the real-time limit passes; whether it holds.
    bool runUntil(const std::function<bool()>& done, int limitMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done())
        {
            if (timer.elapsed() > limitMs)
                return done();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Queues the answer to the next dialog.
    void answer(int result, const QString& text = QString(),
                std::function<bool(const TDialogRunner::Request&)> expect = nullptr)
    {
        mAnswers.push_back(Answer{result, text, std::move(expect)});
    }

    int answerDialog(TDialogRunner::Request& request)
    {
        mAsked.push_back(request);
        if (mAnswers.empty())
            return request.defaultResult;
        Answer next = mAnswers.front();
        mAnswers.pop_front();
        if (next.expect)
        {
            EXPECT_TRUE(next.expect(request)) << "unexpected dialog: " << request.title.toStdString() << " / "
                                              << request.text.toStdString();
        }
        request.answer = next.text;
        return next.result;
    }

    QString path(const QString& name) const { return mFolder.filePath(name); }

    QTemporaryDir mFolder;
    TPlainMainWindow mServices;
    std::unique_ptr<QMainWindow> mWindow;
    TAssayManager* mWorkspace = nullptr;
    TAcqManager* mManager = nullptr;
    QTabWidget* mTabs = nullptr;
    std::unique_ptr<TScopedDialogHandler> mDialogs;
    std::deque<Answer> mAnswers;
    std::vector<TDialogRunner::Request> mAsked;
};
