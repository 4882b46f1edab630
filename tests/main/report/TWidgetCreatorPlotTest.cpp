// The plot kind: in copy mode (the print layout editor) and print rendering each item shows a copy of its
// plot that follows the analysis workspace's current run, while the workspace keeps finding its own plots by
// name; plot-settings texts, a printed item drawing its own run, a live plot's zoom landing in its item.
#include "kit/TAspectRatioWidget.h"
#include "kit/TPlainMainWindow.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "report/TEditPrintLayoutDialog.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorPlot.h"
#include "tests/main/model/AnalysedFixtures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
const char* const kTwoPlots =
    "<Root><Template><Workspace OriginalFormWidth=\"640\" OriginalFormHeight=\"300\"><Items>"
    "<Item ItemType=\"Plot\" PlotName=\"P01\" OriginalX=\"10\" OriginalY=\"10\" OriginalWidth=\"300\" "
    "OriginalHeight=\"280\"/>"
    "<Item ItemType=\"Plot\" PlotName=\"P02\" OriginalX=\"330\" OriginalY=\"10\" OriginalWidth=\"300\" "
    "OriginalHeight=\"280\"/>"
    "</Items></Workspace></Template></Root>";

// The main window as the plot kind sees it: it names the report workspace whose items show its plots.
class TReportWindow : public TPlainMainWindow
{
public:
    QObject* templateWorkspace() override { return workspace; }
    QPointer<QObject> workspace;
};

class PlotCopies : public ::testing::Test
{
protected:
    PlotCopies()
    {
        mMain.addPlotArea(QSize(900, 700));
        mAssay = new TAssayManager(mMain.window());
        for (const char* name : {"P01", "P02"})
        {
            auto* container = new TAspectRatioWidget(mMain.plotArea());
            auto* plot = new TPlotBase(nullptr, mAssay, true);
            plot->setPlotName(QString::fromLatin1(name));
            container->setWidget(plot);
            mAssay->addPlot(plot);
            mLive.append(plot);
        }
        auto* group = new TGroup;
        mAssay->groupModel()->appendTopLevelItem(group);
        group->appendChild(mFirst);
        group->appendChild(mSecond);
        mAssay->groupModel()->setCurrentGroupItem(mFirst);
    }

    TReportWindow mMain;
    TAssayManager* mAssay = nullptr;
    QList<TPlotBase*> mLive;
    TGroupItem* mFirst = new TGroupItem;
    TGroupItem* mSecond = new TGroupItem;
};

TEST_F(PlotCopies, FollowTheCurrentRunWhileTheWorkspaceFindsItsOwnPlots)
{
    for (const bool printRendering : {false, true})
    {
        SCOPED_TRACE(printRendering ? "print rendering" : "editor");
        {
            TTemplateWorkspaceForAnalyzedGroup workspace;
            auto* kind = new TWidgetCreatorPlot(mAssay, &workspace, QStringLiteral("Plot"), true, printRendering);
            kind->setParent(&workspace);
            workspace.addWidgetCreator(kind);
            workspace.slotImportFromXml(QString::fromLatin1(kTwoPlots));
            ASSERT_EQ(kind->usedPlots().size(), 2);
            for (int i = 0; i < 2; ++i)
            {
                TPlotBase* copy = kind->usedPlots().at(i);
                EXPECT_NE(copy, mLive.at(i));
                EXPECT_EQ(copy->plotName(), mLive.at(i)->plotName());
                EXPECT_EQ(copy->baseGroupItem(), mAssay->groupModel()->currentGroupItem());
            }
            EXPECT_EQ(mAssay->findPlot(QStringLiteral("P01")), mLive.at(0));
            EXPECT_EQ(mAssay->findPlot(QStringLiteral("P02")), mLive.at(1));
            EXPECT_EQ(mAssay->plotList(), mLive);

            TGroupItem* other = mAssay->groupModel()->currentGroupItem() == mFirst ? mSecond : mFirst;
            mAssay->groupModel()->setCurrentGroupItem(other);
            for (TPlotBase* copy : kind->usedPlots())
                EXPECT_EQ(copy->baseGroupItem(), other);
        }
        // The copies went with their items: changing the run reaches only the workspace's plots.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mAssay->groupModel()->setCurrentGroupItem(mAssay->groupModel()->currentGroupItem() == mFirst ? mSecond
                                                                                                     : mFirst);
        EXPECT_EQ(mAssay->plotList(), mLive);
    }
}

// A layout whose plot items carry no stored settings (one written by hand, or imported): the editor's copies
// show their plots as they are, on the same parameters, range and gate, not an empty plot.
TEST_F(PlotCopies, EditorCopiesWithoutStoredSettingsShowTheirPlotsAsTheyAre)
{
    TTestRun run({QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"), QStringLiteral("GRN-HLin")});
    run.fill(200, [](int e, int p) { return float(100 * (p + 1) + e); });
    auto* group = new TGroup;
    mAssay->groupModel()->appendTopLevelItem(group);
    auto* runItem = new TGroupItem(&run);
    group->appendChild(runItem);
    mAssay->groupModel()->setCurrentGroupItem(runItem);
    struct Shown
    {
        const char* x;
        const char* y;
        QRectF range;
    };
    const Shown shown[] = {{"FSC-HLin", "SSC-HLin", QRectF(0, 0, 800, 600)},
                           {"GRN-HLin", "SSC-HLin", QRectF(50, 20, 400, 300)}};
    for (int i = 0; i < 2; ++i)
    {
        mLive.at(i)->setXParameter(QString::fromLatin1(shown[i].x));
        mLive.at(i)->setYParameter(QString::fromLatin1(shown[i].y));
        mLive.at(i)->setWorldRect(shown[i].range);
    }
    TTemplateWorkspaceForAnalyzedGroup workspace;
    auto* kind = new TWidgetCreatorPlot(mAssay, &workspace, QStringLiteral("Plot"), true, false);
    kind->setParent(&workspace);
    workspace.addWidgetCreator(kind);
    workspace.slotImportFromXml(QString::fromLatin1(kTwoPlots));
    ASSERT_EQ(kind->usedPlots().size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        TPlotBase* copy = kind->usedPlots().at(i);
        ASSERT_NE(copy, mLive.at(i));
        EXPECT_EQ(copy->xParameter(), QString::fromLatin1(shown[i].x));
        EXPECT_EQ(copy->yParameter(), QString::fromLatin1(shown[i].y));
        EXPECT_EQ(copy->worldRect(), mLive.at(i)->worldRect());
        EXPECT_EQ(copy->baseGroupItem(), runItem);
    }
}

TEST_F(PlotCopies, PlotSettingsAreAppliedWithAndWithoutTheirRootAndNotWhenUnreadable)
{
    // Parameters bind to a run's data; the histogram count stands without one.
    TPlotBase* source = mLive.at(0);
    source->setHistoCount(37, false);
    const QString text = TWidgetCreatorPlot::plotSettingsText(source);
    ASSERT_TRUE(text.startsWith(QLatin1String("<Root>"))) << text.toStdString();
    ASSERT_TRUE(text.endsWith(QLatin1String("</Root>")));
    const qsizetype from = text.indexOf(QLatin1String("<plotSettings"));
    const qsizetype to = text.indexOf(QLatin1String("</plotSettings>")) + qsizetype(strlen("</plotSettings>"));
    ASSERT_GT(from, 0);
    const QString bare = text.mid(from, to - from);

    for (const QString& given : {text, bare})
    {
        TPlotBase target(nullptr, nullptr, true);
        target.setPlotName(source->plotName());
        EXPECT_TRUE(TWidgetCreatorPlot::applyPlotSettingsText(&target, given));
        EXPECT_EQ(target.histoCount(), 37);
    }
    TPlotBase untouched(nullptr, nullptr, true);
    untouched.setHistoCount(12, false);
    for (const QString& given : {QStringLiteral("<Root><plotSettings"), QStringLiteral("<Root><other/></Root>")})
    {
        EXPECT_FALSE(TWidgetCreatorPlot::applyPlotSettingsText(&untouched, given));
        EXPECT_EQ(untouched.histoCount(), 12);
    }
}

int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 100)
                ++dark;
    return dark;
}

TEST_F(PlotCopies, APrintedPlotItemDrawsTheLivePlotForItsOwnRun)
{
    // Two runs apart: the first's events at the left of the range, the second's at the right.
    TTestRun left({QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")});
    left.fill(400, [](int e, int p) { return p == 0 ? float(40 + e % 60) : float(200 + e % 600); });
    TTestRun right({QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")});
    right.fill(400, [](int e, int p) { return p == 0 ? float(900 + e % 60) : float(200 + e % 600); });
    auto* group = new TGroup;
    mAssay->groupModel()->appendTopLevelItem(group);
    auto* leftItem = new TGroupItem(&left);
    auto* rightItem = new TGroupItem(&right);
    group->appendChild(leftItem);
    group->appendChild(rightItem);
    TPlotBase* live = mLive.at(0);
    live->setXParameter(QStringLiteral("FSC-HLin"));
    live->setYParameter(QStringLiteral("SSC-HLin"));
    live->resize(300, 280);
    mAssay->groupModel()->setCurrentGroupItem(leftItem);

    TTemplateWorkspaceForAnalyzedGroup workspace;
    workspace.setPrintMode(true);
    auto* kind = new TWidgetCreatorPlot(mAssay, &workspace, QStringLiteral("Plot"), true, true);
    kind->setParent(&workspace);
    workspace.addWidgetCreator(kind);
    workspace.slotImportFromXml(QString::fromLatin1(kTwoPlots));
    workspace.resize(640, 300);
    QCoreApplication::processEvents();
    kind->slotBaseGroupItemUpdated(rightItem);
    TTemplateLayoutItem* item = workspace.itemAt(0);
    ASSERT_TRUE(item);
    ASSERT_EQ(TWidgetCreatorPlot::plotOf(item)->plotName(), QStringLiteral("P01"));

    // The layout printed as the printouts do; the first item's plot lies in the left 320 units.
    QImage image(640, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        workspace.renderToPainter(&painter, QPoint(0, 0));
    }
    // The first plot's axis runs from 0 to 1024 between about x = 45 and 250: strips inside its frame
    // where the left run's events (40 to 100) and the right run's (900 to 960) fall.
    const int leftDots = darkPixels(image, QRect(48, 60, 25, 170));
    const int rightDots = darkPixels(image, QRect(218, 60, 28, 170));
    EXPECT_GT(rightDots, 50);
    EXPECT_EQ(leftDots, 0) << rightDots;
    // The live plot goes back to the workspace's run.
    EXPECT_EQ(live->baseGroupItem(), leftItem);
}

// Another run printed through a live plot leaves its picture as it was: nothing for the screen to draw again
// once it is back at its size and run, and a drawing it still owed is still owed.
TEST_F(PlotCopies, PrintingAnotherRunLeavesTheLivePlotsPictureAsItWas)
{
    TTestRun left({QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")});
    left.fill(400, [](int e, int p) { return p == 0 ? float(40 + e % 60) : float(200 + e % 600); });
    TTestRun right({QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")});
    right.fill(400, [](int e, int p) { return p == 0 ? float(900 + e % 60) : float(200 + e % 600); });
    auto* group = new TGroup;
    mAssay->groupModel()->appendTopLevelItem(group);
    auto* leftItem = new TGroupItem(&left);
    auto* rightItem = new TGroupItem(&right);
    group->appendChild(leftItem);
    group->appendChild(rightItem);
    TPlotBase* live = mLive.at(0);
    live->setXParameter(QStringLiteral("FSC-HLin"));
    live->setYParameter(QStringLiteral("SSC-HLin"));
    live->resize(300, 280);
    mAssay->groupModel()->setCurrentGroupItem(leftItem);
    ASSERT_EQ(live->baseGroupItem(), leftItem);

    for (const bool owed : {false, true})
    {
        SCOPED_TRACE(owed ? "a drawing owed" : "drawn");
        live->redraw();
        live->grab();
        ASSERT_TRUE(live->backingImage());
        ASSERT_FALSE(live->repaintPending());
        const QImage before = live->backingImage()->copy();
        const QSize own = live->size();
        if (owed)
            live->redraw();

        QImage printed(200, 180, QImage::Format_ARGB32);
        printed.fill(Qt::white);
        {
            QPainter painter(&printed);
            TWidgetCreatorPlot::renderPlot(&painter, live, rightItem, printed.size());
        }
        EXPECT_GT(darkPixels(printed, QRect(printed.width() * 3 / 4, 0, printed.width() / 4, printed.height())), 20);
        EXPECT_EQ(live->baseGroupItem(), leftItem);
        EXPECT_EQ(live->size(), own);
        ASSERT_TRUE(live->backingImage());
        EXPECT_EQ(live->repaintPending(), owed);
        EXPECT_TRUE(*live->backingImage() == before);
    }
}

TEST_F(PlotCopies, ALivePlotsZoomLandsInTheItemShowingIt)
{
    TTemplateWorkspaceForAnalyzedGroup workspace;
    mMain.workspace = &workspace;
    auto* kind = new TWidgetCreatorPlot(mAssay, &workspace, QStringLiteral("Plot"), false, false);
    kind->setParent(&workspace);
    workspace.addWidgetCreator(kind);
    workspace.slotImportFromXml(QString::fromLatin1(kTwoPlots));
    ASSERT_EQ(kind->usedPlots(), mLive) << "live mode lends the workspace's own plots";
    TTemplateLayoutItem* item = TWidgetCreatorPlot::findPlotItem(mLive.at(0));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->stringProperty(QStringLiteral("PlotName")), QStringLiteral("P01"));

    QSignalSpy changed(&workspace, &TTemplateWorkspace::itemPropertiesChanged);
    mLive.at(0)->setWorldRect(QRectF(QPointF(100, 700), QPointF(300, 200)));
    emit mLive.at(0)->signalPlotZoomChanged(mLive.at(0));
    const QString stored = item->stringProperty(QStringLiteral("PlotSettings"));
    EXPECT_EQ(stored, TWidgetCreatorPlot::plotSettingsText(mLive.at(0)));
    EXPECT_TRUE(stored.contains(QLatin1String("worldRect.right=\"300\""))) << stored.toStdString();
    EXPECT_EQ(changed.count(), 1);
    // A change signal that leaves the settings as they were tells the workspace nothing.
    emit mLive.at(0)->signalPlotZoomChanged(mLive.at(0));
    EXPECT_EQ(changed.count(), 1);
    mMain.workspace = nullptr;
}

TEST_F(PlotCopies, ThePrintLayoutEditorOffersPlotsAndTablesInFullModeOnly)
{
    struct Case
    {
        bool full;
        bool withAssay;
        bool plots;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}})
    {
        SCOPED_TRACE(std::string(c.full ? "full" : "reduced") + (c.withAssay ? " with" : " without"));
        TEditPrintLayoutDialog editor(nullptr, c.full, c.withAssay ? mAssay : nullptr);
        EXPECT_EQ(editor.mWorkspace->creatorForType(QStringLiteral("Plot")) != nullptr, c.plots);
        // Text boxes and pictures in every mode, tables in full mode.
        EXPECT_TRUE(editor.mWorkspace->creatorForType(QStringLiteral("QTextEdit")));
        EXPECT_TRUE(editor.mWorkspace->creatorForType(QStringLiteral("QImage")));
        EXPECT_EQ(editor.mWorkspace->creatorForType(QStringLiteral("QTable")) != nullptr, c.full);
        EXPECT_EQ(editor.mResetButton->isVisibleTo(&editor), c.full);
        // The editor's plots are copies: the workspace's own stay where they are.
        editor.setLayoutList({QString::fromLatin1(kTwoPlots)});
        editor.loadForGroupItem(mFirst);
        EXPECT_EQ(mAssay->plotList(), mLive);
        EXPECT_EQ(mAssay->findPlot(QStringLiteral("P01")), mLive.at(0));
    }
}
} // namespace
