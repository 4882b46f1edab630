// A report workspace over a real analysed group: three runs read from a generated FCS file (wells B01 to
// B03, 40, 50 and 60 events), a method with the rectangle region R1 and three statistics, and the method's
// layout kept by the test as the main window keeps it.
#pragma once

#include "../model/SessionTestFiles.h"

#include "kit/TDialogRunner.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "report/TPlainItemKind.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Takes generated events through the whole chain: they are written to a temporary file, opened by
// a session, and its runs are added to a group under one method. The workspace is connected to two
// lambdas that hand it the stored layout text and take back what it saves. Any dialog is answered
// with 1 and its text is recorded. Setup leaves the workspace without a base item, so a test that
// needs a bound well calls slotSetBaseGroupItem itself, after this SetUp has run.
class BoundGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QList<SessionTestFiles::DataSet> sets(3);
        for (int i = 0; i < 3; ++i)
        {
            sets[i].sampleId = "Donor " + QByteArray::number(i + 1);
            sets[i].well = "B0" + QByteArray::number(i + 1);
            // The user name contains markup characters, so it comes out right in a report only if
            // it is escaped. The start times run from 07:30 to 07:32 and differ per run.
            sets[i].keywords = {{"$DATE", "19-Dec-2026"},
                                {"$BTIM", "07:3" + QByteArray::number(i) + ":00"},
                                {"ZRV$USERNAME", "Ana <Lab> & Co"},
                                {"$CYT", "Model 7"},
                                {"$CYTSN", "QX-4711"}};
            // The first value rises by 20 per event, so run 0 with events 0 to 39 has a mean of 20
            // * 19.5 = 390. The second falls by 15 and is still 115 at event 59.
            for (int e = 0; e < 40 + 10 * i; ++e)
                sets[i].events.push_back({float(e * 20), float(1000 - e * 15)});
        }
        path = SessionTestFiles::write(folder.path(), QStringLiteral("plate.fcs"), SessionTestFiles::build(sets));
        ASSERT_EQ(session.openFcsFile(path), 0);
        region = new TRectRegion;
        region->setName(QStringLiteral("R1"));
        region->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
        // The region must exist before the InR1 statistic, which is given a pointer to it.
        method.regionManager()->setRegion(region, 0);
        TStatTemplate* stats = method.statTemplate();
        stats->addStat(QStringLiteral("Events"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                       QString(), -1);
        stats->addStat(QStringLiteral("InR1"), region, nullptr, QString(), TStatTemplate::kPercent, {}, false,
                       QString(), -1);
        stats->addStat(QStringLiteral("MeanFSC"), nullptr, nullptr, QStringLiteral("FSC-HLin"),
                       TStatTemplate::kMean, {}, false, QString(), -1);
        // The method is set before the runs are added; items then follows the session's order, so
        // items[0] is well B01.
        group.setAnalysisMethod(&method);
        for (TRunItem* run : session.runItems())
            items.append(group.addRun(run));
        settle();

        workspace = std::make_unique<TTemplateWorkspaceForAnalyzedGroup>();
        workspace->addWidgetCreator(&kind);
        workspace->resize(600, 400);
        QObject::connect(workspace.get(), &TTemplateWorkspaceForAnalyzedGroup::signalLoadLayoutSettings,
                         [this](TAnalysisMethod* m, QString& text)
                         {
                             // The text is left as it was passed when nothing is stored yet or
                             // another method asks.
                             if (m == &method && !stored.isEmpty())
                                 text = stored;
                         });
        QObject::connect(workspace.get(), &TTemplateWorkspaceForAnalyzedGroup::signalSaveLayoutSettings,
                         [this](TAnalysisMethod* m, const QString& text)
                         {
                             if (m == &method)
                                 stored = text;
                             // Every save is listed, whichever method it is for, whereas stored
                             // keeps only the latest text of this one.
                             saves.append(text);
                         });
    }
    void TearDown() override
    {
        // The workspace goes first. Its lambdas write to stored and saves, which are declared
        // after it and would otherwise be destroyed before it.
        workspace.reset();
        group.setGroup(nullptr);
    }
    static void settle()
    {
        // Handling one event can post another, so a single pass might leave work pending.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    QString path;
    TSession session;
    TAnalysisMethod method;
    TRectRegion* region = nullptr;
    TAnalysedGroup group;
    QList<TAnalysedGroupItem*> items;
    // The first argument is null because the workspace is only created later, in SetUp.
    TPlainItemKind kind{nullptr, QStringLiteral("Test")};
    std::unique_ptr<TTemplateWorkspaceForAnalyzedGroup> workspace;
    QString stored;
    QStringList saves;
    QStringList warnings;
    TScopedDialogHandler answers{[this](TDialogRunner::Request& request)
                                 {
                                     warnings << request.title + ": " + request.text;
                                     return 1;
                                 }};
};
