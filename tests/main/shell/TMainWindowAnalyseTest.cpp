// The main window in "Analyse" after a session is opened through it: its plots follow the session's current
// run and draw its events on the parameters they name.
#include "ShellWindowFixture.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "model/TSession.h"
#include "ZarvoDemoSession.h"

#include <QImage>
#include <QPixmap>
#include <QSet>

#include <algorithm>

namespace
{
// Dark pixels well inside the plot area, away from the frame, the ticks and the axis texts: the events.
int eventPixels(TPlotBase* plot)
{
    plot->redraw();
    const QImage image = plot->grab().toImage();
    int count = 0;
    for (int y = image.height() / 10; y < image.height() * 8 / 10; ++y)
    {
        for (int x = image.width() / 5; x < image.width() * 85 / 100; ++x)
        {
            if (QColor(image.pixel(x, y)).lightness() < 100)
                ++count;
        }
    }
    return count;
}

// Pixels other than the background inside the plot area, the frame left out: dots or histogram bars
// wherever the events fall.
int drawnPixels(TPlotBase* plot)
{
    plot->redraw();
    const QImage image = plot->grab().toImage();
    const QRect area = plot->plotRect().toAlignedRect().adjusted(3, 3, -3, -3);
    int count = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
    {
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
        {
            if (QColor(image.pixel(x, y)).lightness() < 240)
                ++count;
        }
    }
    return count;
}

class ShellAnalyse : public ShellWindowFixture
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = new QTemporaryDir;
        QString error;
        sSession = new QString(runDemoSession(sFolder->path(), error));
        if (sSession->isEmpty())
            qWarning("demo session: %s", qPrintable(error));
    }
    static void TearDownTestSuite()
    {
        delete sSession;
        delete sFolder;
    }

    static QTemporaryDir* sFolder;
    static QString* sSession;
};

QTemporaryDir* ShellAnalyse::sFolder = nullptr;
QString* ShellAnalyse::sSession = nullptr;

TEST_F(ShellAnalyse, AnOpenedSessionsRunReachesThePlotsWhichDrawItsEvents)
{
    ASSERT_FALSE(sSession->isEmpty());
    TMainWindow& window = build();
    window.initialiseOnPolish();
    TAssayManager* workspace = window.assayManager();
    ASSERT_NE(workspace->openDataFile(*sSession), nullptr);

    TGroupItem* current = workspace->groupModel()->currentGroupItem();
    ASSERT_NE(current, nullptr);
    TRunItem* run = current->runItem();
    ASSERT_NE(run, nullptr);
    ASSERT_GT(run->eventCount(), 0);
    TPlotBase* p01 = workspace->findPlot(QStringLiteral("P01"));
    ASSERT_NE(p01, nullptr);
    ASSERT_NE(p01->plotter(), nullptr);
    EXPECT_EQ(p01->baseGroupItem(), current);

    // P01 stays on the scatter heights it starts on, which the demo's runs carry by the instrument's names.
    window.resize(1280, 860);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_GE(run->parameterIndex(QStringLiteral("FSC-HLin")), 0);
    EXPECT_GE(run->parameterIndex(QStringLiteral("SSC-HLin")), 0);
    // Each height is listed once, with the logarithm the program adds beside it (the instrument's unused
    // channels aside, which all carry one name).
    QStringList names;
    for (int i = 0; i < run->parameterCount(); ++i)
    {
        if (!run->parameter(i).name.startsWith(QLatin1String("UNUSED")))
            names << run->parameter(i).name;
    }
    EXPECT_EQ(names.count(QStringLiteral("FSC-HLin")), 1) << names.join(',').toStdString();
    EXPECT_EQ(names.count(QStringLiteral("FSC-HLog")), 1) << names.join(',').toStdString();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(',').toStdString();
    EXPECT_TRUE(p01->xAxisLabel().contains(QLatin1String("FSC"))) << p01->xAxisLabel().toStdString();
    EXPECT_TRUE(p01->yAxisLabel().contains(QLatin1String("SSC"))) << p01->yAxisLabel().toStdString();
    EXPECT_GT(eventPixels(p01), 5);
}
// The demo's runs name their fluorescence channels "YEL-HLin", "RED-HLin", "GRN-HLin": the default plots P02,
// P03 and P04, which start on the blue-laser names, find them as the settings table does and draw events.
TEST_F(ShellAnalyse, EveryDefaultPlotOfTheDemoSessionResolvesItsParametersAndDrawsEvents)
{
    ASSERT_FALSE(sSession->isEmpty());
    TMainWindow& window = build();
    window.initialiseOnPolish();
    TAssayManager* workspace = window.assayManager();
    ASSERT_NE(workspace->openDataFile(*sSession), nullptr);
    window.resize(1280, 860);
    window.show();
    QCoreApplication::processEvents();
    TGroupItem* current = workspace->groupModel()->currentGroupItem();
    ASSERT_NE(current, nullptr);
    TRunItem* run = current->runItem();
    ASSERT_NE(run, nullptr);
    const struct
    {
        const char* plot;
        const char* x;
        const char* y; // empty for the histogram, which counts events
    } cases[] = {
        {"P01", "FSC-HLin", "SSC-HLin"},
        {"P02", "YEL-HLin", "RED-HLin"},
        {"P03", "YEL-HLin", ""},
        {"P04", "GRN-HLin", "RED-HLin"},
    };
    auto label = [run](const QString& name)
    {
        const QString shortName = run->shortNameOf(name);
        return shortName.isEmpty() ? name : shortName;
    };
    for (const auto& c : cases)
    {
        TPlotBase* plot = workspace->findPlot(QString::fromLatin1(c.plot));
        ASSERT_NE(plot, nullptr) << c.plot;
        EXPECT_EQ(plot->baseGroupItem(), current) << c.plot;
        EXPECT_EQ(plot->xParameter(), QString::fromLatin1(c.x)) << c.plot;
        EXPECT_GE(run->parameterIndex(plot->xParameter()), 0) << c.plot;
        EXPECT_EQ(plot->xAxisLabel(), label(plot->xParameter())) << c.plot;
        if (*c.y)
        {
            EXPECT_EQ(plot->yParameter(), QString::fromLatin1(c.y)) << c.plot;
            EXPECT_EQ(plot->yAxisLabel(), label(plot->yParameter())) << c.plot;
        }
        // The first layout may leave a plot out of sight; drawn at a size of its own it shows what it holds.
        if (plot->width() < 100)
            plot->resize(400, 400);
        EXPECT_GT(drawnPixels(plot), 5) << c.plot;
    }

    // A parameter no run has keeps its plot empty, and the axis says which one is missing.
    TPlotBase* p05 = workspace->findPlot(QStringLiteral("P05"));
    ASSERT_NE(p05, nullptr);
    p05->setXParameter(QStringLiteral("VIO-B-HLin"));
    EXPECT_EQ(p05->xParameter(), QStringLiteral("VIO-B-HLin"));
    EXPECT_EQ(p05->xAxisLabel(), QStringLiteral("VIO-B-HLin (not in this run)"));
    EXPECT_EQ(drawnPixels(p05), 0);
}

// The report workspace keeps its layouts in the analysed group's method through the main window: a method's
// layout is shown when its group is bound, and an edit in the workspace is stored back into the method.
TEST_F(ShellAnalyse, TheReportWorkspaceLoadsAndStoresTheMethodsLayout)
{
    ASSERT_FALSE(sSession->isEmpty());
    TMainWindow& window = build({QStringLiteral("-designer")});
    window.initialiseOnPolish();
    TAssayManager* analysis = window.assayManager();
    auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(window.templateWorkspace());
    ASSERT_NE(workspace, nullptr);
    auto* session = qobject_cast<TSession*>(analysis->openDataFile(*sSession));
    ASSERT_NE(session, nullptr);
    ASSERT_NE(analysis->analysedGroupList(), nullptr);
    TAnalysedGroup* group = analysis->analysedGroupList()->newAnalysedGroup();
    ASSERT_NE(group, nullptr);
    auto* method = new TAnalysisMethod;
    method->setLayoutSettings(QStringLiteral(
        "<Root><Template><Workspace OriginalFormWidth=\"684\" OriginalFormHeight=\"330\"><Items>"
        "<Item ItemType=\"Plot\" OriginalX=\"10\" OriginalY=\"10\" OriginalWidth=\"326\" "
        "OriginalHeight=\"308\" PlotName=\"P01\"/>"
        "<Item ItemType=\"Plot\" OriginalX=\"346\" OriginalY=\"10\" OriginalWidth=\"326\" "
        "OriginalHeight=\"308\" PlotName=\"P02\"/>"
        "</Items></Workspace></Template></Root>"));
    group->setGroup(session);
    group->setAnalysisMethod(method);
    ASSERT_FALSE(group->analysedItems().isEmpty());
    ASSERT_NE(workspace->plotNames(), (QStringList{"P01", "P02"}));

    analysis->groupModel()->setCurrentGroup(group);
    analysis->groupModel()->setCurrentGroupItem(group->analysedItems().first());
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->plotNames(), (QStringList{"P01", "P02"}));

    // An edit: one plot removed; leaving edit mode stores the layout in the method.
    workspace->setEditMode(true);
    ASSERT_TRUE(workspace->isEditMode());
    workspace->removeItem(workspace->itemAt(1));
    workspace->setEditMode(false);
    const QString stored = method->layoutSettings();
    EXPECT_TRUE(stored.contains(QLatin1String("P01"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1String("P02"))) << stored.toStdString();
}

} // namespace
