// The main window as the program builds it, in a temporary root with its own settings, every dialog answered
// by the test and written down.
#pragma once

#include "ShellDialogAnswers.h"
#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TSettings.h"
#include "shell/TMainWindow.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDir>

#include <deque>
#include <memory>

// Each test gets an empty temporary root and freshly reset program state, then calls build() for a
// window it can drive. Dialogs raised from SetUp to TearDown take the answers queued beforehand,
// first in first out, and are kept for asked(). TearDown restores the process-wide state for the
// next test.
class ShellWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        qputenv("ZARVO_ROOT", mRoot.path().toLocal8Bit());
        // A rights folder without role markers: the user holds no role, and no start-up warning says so.
        QDir(mRoot.path()).mkpath(QStringLiteral("AccessRights"));
        ZarvoSystem::ResetServices();
        CZarvoLibraryContext::Instance().Reset();
        TAccessRights::resetProgramState();
        ZarvoClock::SetTimeScale(50.0);
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
        mDialogs = std::make_unique<ShellDialogAnswers>();
    }

    void TearDown() override
    {
        // The window goes first, while the dialog handler, the services and the root variable it
        // may still use are in place.
        mWindow.reset();
        ZarvoSimPlateEnvironment::Unplug();
        mDialogs.reset();
        CZarvoLibraryContext::Instance().Reset();
        TAccessRights::resetProgramState();
        ZarvoClock::SetTimeScale(1.0);
        ZarvoSystem::ResetServices();
        qunsetenv("ZARVO_ROOT");
    }

    // A second call constructs its window before the previous one is destroyed, and references to
    // the old one then dangle. The instrument must not be null; an empty name plugs none.
    TMainWindow& build(const QStringList& options = {QStringLiteral("-classic")}, const char* instrument = "")
    {
        if (*instrument) {
            // EXPECT, since ASSERT cannot return from a function with a result.
            EXPECT_NE(ZarvoSimPlateEnvironment::Plug(instrument), nullptr);
        }
        mWindow = std::make_unique<TMainWindow>(true, nullptr, Qt::WindowFlags(),
                                                QStringList{QStringLiteral("Quorla")} + options);
        mWindow->setAttribute(Qt::WA_DontShowOnScreen);
        return *mWindow;
    }

    void answer(int result, const QString& text = QString()) { mDialogs->answer(result, text); }
    QString settingsPath() const { return TSettings::storePath(); }

    // Declared first, so the folder is deleted after the members below.
    QTemporaryDir mRoot;
    std::unique_ptr<TMainWindow> mWindow;
    std::unique_ptr<ShellDialogAnswers> mDialogs;
    const std::vector<TDialogRunner::Request>& asked() const { return mDialogs->asked; }
};
