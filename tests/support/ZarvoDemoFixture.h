// A demo worklist run in this process: a temporary root with a Samples folder and a generated recording,
// options for CZarvoDemoRun, and the library and services reset afterwards.
#pragma once

#include "base/ZarvoLibrary.h"
#include "demo/CZarvoDemoRun.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ZarvoDemoFixture : public ::testing::Test
{
protected:
    // The recording's pulses and event rate; options.recording and options.sessionFile point into root.
    void prepare(int pulses, double eventRate)
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(QDir(root.path()).mkpath("Samples"));
        CZarvoLibraryContext::Instance().Reset();
        ZarvoRawGenerator::Options generate;
        generate.pulses = pulses;
        generate.eventRate = eventRate;
        QString error;
        const QString recording = root.path() + "/Samples/cells.RAW";
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(generate, recording, QString(), nullptr, &error))
            << error.toStdString();
        options.recording = recording;
        options.sessionFile = root.path() + "/run.fcs";
        options.acquireMs = 1000;
    }
    void TearDown() override
    {
        ZarvoSystem::ResetServices();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }

    QTemporaryDir root;
    CZarvoDemoRun::Options options;
};
