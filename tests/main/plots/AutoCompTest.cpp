// Automatic compensation mode: the built-in methods read back, entering and leaving the mode, and fitting
// the method to the compensation channels and to four- or five-decade data.
#include "../model/AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TSession.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSettings2.h"
#include "plots/TPlotSetupV1.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TEllipticRegion.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/THistRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"

#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the global
// namespace beside QString and not move into the unnamed one below. Failed comparisons of strings
// then print as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
// The order matters: the first ten names line up with plots P02 to P11, so kChannels.at(i - 1) is
// the channel of plot record i. The last six are the one-laser names, which have a region and a
// gate but no plot record.
const QStringList kChannels = {"GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R", "BLU-V", "GRN-V",
                               "YEL-V", "RED-V", "GRN",   "YEL",   "RED",   "NIR",   "RED2",  "NIR2"};

// A compensation control run: scatter on a linear range that tells four- from five-decade data, and the
// logarithmic channels over as many decades.
class TCompRun : public TTestRun
{
public:
    // The base class gets the parameter list, then the body rewrites the ranges. A linear range of
    // 10000 stays under the 10001 limit and gives four decades, while 100000 gives five.
    TCompRun(double linearRange, bool areaMode)
        : TTestRun({"FSC-HLin", "SSC-HLin", "GRN-B-HLog", "YEL-B-HLog", "RED-R-HLog", "RED2-HLog", "Time"})
    {
        const double decades = linearRange > 10001.0 ? 5.0 : 4.0;
        for (TParamInfo& info : mParameters)
        {
            // A positive decade count marks a logarithmic parameter. Time matches neither branch
            // and keeps the range it was built with.
            if (info.decades > 0.0)
                info.decades = decades;
            else if (info.name != QLatin1String("Time"))
                info.range = linearRange;
        }
        // Copied after the loop, so the raw parameters carry the same adjusted ranges as the
        // working ones.
        mRawParameters = mParameters;
        mAreaModeEnabled = areaMode;
        fill(20, [](int e, int p) { return float(100 * e + p); });
    }
};

// Each test gets a fresh workspace with eleven plots. sampleGroup() only adds a group and leaves
// the current one alone, whereas enterOn() also selects it and switches the mode on. The helpers
// that return regions go through the mode's method, so they may be called only while the mode is
// on.
class AutoComp : public ::testing::Test
{
protected:
    AutoComp()
    {
        mWorkspace = new TAssayManager(&mWindow);
        for (int i = 0; i < 11; ++i)
        {
            mPlots.push_back(std::make_unique<TPlotBase>(nullptr, mWorkspace));
            // Pads the number to two digits: i = 0 gives "P01" and i = 10 gives "P11", the same
            // names that the plot records of the built-in methods carry.
            mPlots.back()->setPlotName(QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            // FSC-HLin also serves as the starting value that later shows whether a plot's X
            // parameter was changed.
            mPlots.back()->setXParameter(QStringLiteral("FSC-HLin"));
            mPlots.back()->setYParameter(QStringLiteral("SSC-HLin"));
            mWorkspace->addPlot(mPlots.back().get());
        }
    }
    // Members are destroyed only after this body has run, so the window, plots and runs are all
    // still alive while the workspace is deleted.
    ~AutoComp() override
    {
        // The mode's method and the groups go with the workspace, before the runs they show.
        delete mWorkspace;
    }

    TGroupModel* model() const { return mWorkspace->groupModel(); }

    // A top-level sample group holding one control run.
    TGroup* sampleGroup(double linearRange = 100000.0, bool areaMode = false)
    {
        // The group item gets a raw pointer, so the fixture has to keep the run alive. Holding it
        // by unique_ptr keeps its address stable when a further call makes the vector grow.
        mRuns.push_back(std::make_unique<TCompRun>(linearRange, areaMode));
        auto* group = new TGroup;
        group->setName(0, QStringLiteral("Controls"));
        group->appendChild(new TGroupItem(mRuns.back().get()));
        model()->appendTopLevelItem(group);
        return group;
    }

    // Enters the mode on a new sample group and shows its run in the plots, as a click on a control does.
    void enterOn(double linearRange)
    {
        // The group has to be current before the mode is requested, because the mode takes its
        // source from the current group and stays off without one.
        model()->setCurrentGroup(sampleGroup(linearRange));
        mWorkspace->setAutoCompMode(true);
        // A failed ASSERT returns from this helper only and the calling test carries on. These
        // macros also need a function returning void.
        ASSERT_TRUE(mWorkspace->isAutoCompMode());
        const QList<TAnalysedGroupItem*> items = mWorkspace->autoCompGroup()->analysedItems();
        ASSERT_EQ(items.size(), 1);
        // The item selected is the one in the mode's own analysed group, not the item that
        // sampleGroup() put into the source group.
        model()->setCurrentGroupItem(items.first());
    }

    TRegionManager* regions() const { return mWorkspace->autoCompMethod()->regionManager(); }
    THistRegion* marker(const QString& channel) const
    {
        // qobject_cast gives null when the region is of another class, so a result also proves
        // that the channel is marked by a histogram region.
        return qobject_cast<THistRegion*>(regions()->findRegion(channel));
    }
    TEllipticRegion* r1() const { return qobject_cast<TEllipticRegion*>(regions()->findRegion("R1")); }

    QWidget mWindow;
    TAssayManager* mWorkspace = nullptr;
    std::vector<std::unique_ptr<TPlotBase>> mPlots;
    std::vector<std::unique_ptr<TCompRun>> mRuns;
};

// One built-in method file and the suffixes of its parameters. Tests join a suffix to a bare name:
// "FSC" with "-HLin" gives "FSC-HLin", and "GRN-B" with "-HLog" gives "GRN-B-HLog".
struct BuiltIn
{
    const char* path;
    const char* name;
    const char* linear; // "-HLin" or "-ALin"
    const char* log;
};
const BuiltIn kBuiltIns[] = {{":/AutoCompMethods/AutoComp3Laser.zpk", "AutoComp3Laser", "-HLin", "-HLog"},
                             {":/AutoCompMethods/AutoComp3LaserAreaMode.zpk", "AutoComp3LaserAreaMode",
                              "-ALin", "-ALog"}};
} // namespace

// Runs the same checks on both files, since they should differ only in name and parameter suffix.
// Each file is first searched as plain text and then opened as a method, whose regions, gates,
// plot records and layout are compared.
TEST_F(AutoComp, BuiltInMethodsReadBackWithTheirRegionsGatesAndPlots)
{
    for (const BuiltIn& builtIn : kBuiltIns)
    {
        SCOPED_TRACE(builtIn.name);
        QFile file(QString::fromLatin1(builtIn.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        // The shortened suffix catches both kinds at once: "-AL" is found in "-ALin" as well as in
        // "-ALog".
        const QString otherMode = QLatin1String(builtIn.linear) == QLatin1String("-HLin") ? "-AL" : "-HL";
        EXPECT_FALSE(text.contains(otherMode)) << "every parameter is of the method's own kind";

        TAnalysisMethod* method = mWorkspace->analysisTreeModel()->openMethodFile(builtIn.path);
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->name(0), builtIn.name);
        EXPECT_EQ(method->metric(), TAnalysisMethod::kPercent);

        const auto* ellipse = qobject_cast<TEllipticRegion*>(method->regionManager()->findRegion("R1"));
        ASSERT_NE(ellipse, nullptr);
        EXPECT_EQ(ellipse->xParameter(), QLatin1String("FSC") + builtIn.linear);
        EXPECT_EQ(ellipse->yParameter(), QLatin1String("SSC") + builtIn.linear);
        // The centre is stored for a linear range of 100000. The test on fitting expects these
        // same numbers for five-decade data and a tenth of them for four.
        EXPECT_DOUBLE_EQ(ellipse->ellipse().x0, 43889.3);
        EXPECT_DOUBLE_EQ(ellipse->ellipse().y0, 28036.5);
        EXPECT_DOUBLE_EQ(ellipse->xMax(), 100000.0);
        EXPECT_DOUBLE_EQ(ellipse->yMax(), 100000.0);
        TGate* gate = method->gateManager()->findGate("Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->definition(), "R1");
        for (const QString& channel : kChannels)
        {
            const auto* histogramMarker = qobject_cast<THistRegion*>(method->regionManager()->findRegion(channel));
            ASSERT_NE(histogramMarker, nullptr) << channel.toStdString();
            EXPECT_EQ(histogramMarker->xParameter(), channel + builtIn.log);
            const TGate* channelGate = method->gateManager()->findGate("Gate." + channel);
            ASSERT_NE(channelGate, nullptr) << channel.toStdString();
            // Each channel's gate combines the scatter region with the channel's own marker, for
            // example "(R1) AND GRN-B".
            EXPECT_EQ(channelGate->definition(), "(R1) AND " + channel);
        }

        // The conditional keeps a method without a plot setup from being dereferenced, so the
        // assertion below reports it instead of a crash.
        TPlotSetupV1* setup = method->plotSetup() ? method->plotSetup()->toV1() : nullptr;
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->layoutType(), TPlotSetupV1::k2x2);
        ASSERT_EQ(setup->records().size(), 11);
        const TPlotSettings2* dots = setup->records().at(0);
        EXPECT_EQ(dots->type(), "dotPlot");
        EXPECT_EQ(dots->name(), "P01");
        EXPECT_EQ(dots->xsPar(), QLatin1String("FSC") + builtIn.linear);
        EXPECT_EQ(dots->ysPar(), QLatin1String("SSC") + builtIn.linear);
        // Record 0 is the scatter plot, so histogram i shows channel i - 1: record 1 is P02 with
        // GRN-B and record 10 is P11 with RED-V.
        for (int i = 1; i < 11; ++i)
        {
            const TPlotSettings2* histogram = setup->records().at(i);
            EXPECT_EQ(histogram->type(), "histPlot");
            EXPECT_EQ(histogram->name(), QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(histogram->xsPar(), kChannels.at(i - 1) + builtIn.log);
            // Compares pointers, so the histogram must refer to the very gate object found above
            // and not merely to one of the same name.
            EXPECT_EQ(histogram->gate(), gate);
            EXPECT_DOUBLE_EQ(histogram->worldRect().left(), 0.0);
            EXPECT_DOUBLE_EQ(histogram->worldRect().right(), 5.0);
        }

        QDomDocument layout;
        ASSERT_TRUE(layout.setContent(method->layoutSettings()));
        EXPECT_EQ(layout.documentElement().firstChildElement("Template").attribute("SupportedDecades"), "4");
        // The method is taken out of the tree before it is deleted, so the tree keeps no pointer
        // to it when the next file is opened.
        mWorkspace->analysisTreeModel()->removeTopLevelItem(method);
        delete method;
    }
}

TEST_F(AutoComp, EnteringAppliesTheBuiltInMethodToTheCurrentGroupOutsideTheMethodTree)
{
    TGroup* controls = sampleGroup();
    model()->setCurrentGroup(controls);
    // Counted before entering, so that the later comparison shows the mode's method was not added
    // to the tree the user sees.
    const int methods = mWorkspace->analysisTreeModel()->rootItem()->childCount();
    mWorkspace->setAutoCompMode(true);

    ASSERT_TRUE(mWorkspace->isAutoCompMode());
    TAnalysisMethod* method = mWorkspace->autoCompMethod();
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->name(0), "AutoComp3Laser");
    EXPECT_EQ(mWorkspace->analysisTreeModel()->rootItem()->childCount(), methods);
    EXPECT_EQ(method->parent(), nullptr);
    TAnalysedGroup* group = mWorkspace->autoCompGroup();
    EXPECT_EQ(group->analysisMethod(), method);
    EXPECT_EQ(group->sourceGroup(), controls);
    EXPECT_EQ(model()->currentGroup(), group);
    // The first plot is left out because it holds the scatter view. The ten that remain are P02 to
    // P11, in the order they were added.
    const QList<TPlotBase*> plots = mWorkspace->autoCompPlots();
    ASSERT_EQ(plots.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(plots.at(i), mPlots.at(size_t(i) + 1).get());

    // A second request while on keeps the group to come back to.
    mWorkspace->setAutoCompMode(true);
    EXPECT_EQ(mWorkspace->autoCompMethod(), method);
    mWorkspace->setAutoCompMode(false);
    // While the mode is on, the current group is the mode's own. Had the second request recorded
    // that one, leaving would not lead back to the controls.
    EXPECT_EQ(model()->currentGroup(), controls);
}

TEST_F(AutoComp, AnAnalysedGroupLendsItsGroupAndAnAreaModeRunTheAreaMethod)
{
    TGroup* controls = sampleGroup(100000.0, true);
    auto* analysed = new TAnalysedGroup;
    mWorkspace->analysedGroupList()->appendChild(analysed);
    analysed->setGroup(controls);
    model()->setCurrentGroup(analysed);

    mWorkspace->setAutoCompMode(true);
    ASSERT_TRUE(mWorkspace->isAutoCompMode());
    EXPECT_EQ(mWorkspace->autoCompMethod()->name(0), "AutoComp3LaserAreaMode");
    // The source is the sample group inside the analysed group, although the analysed group was
    // the current one.
    EXPECT_EQ(mWorkspace->autoCompGroup()->sourceGroup(), controls);

    // The spy is attached after entering, so the count of one covers only what leaving the mode
    // emits.
    QSignalSpy refreshed(analysed, &TGroup::signalGroupChanged);
    mWorkspace->setAutoCompMode(false);
    EXPECT_EQ(model()->currentGroup(), analysed);
    EXPECT_EQ(refreshed.count(), 1) << "its plots and tables refresh";
}

// Covers two refusals: first nothing is current, then the current group is a child of a session
// and so not at the top level. The second must also leave the current group as it was.
TEST_F(AutoComp, NoCurrentGroupOrOneBelowTheTopLevelLeavesTheModeOff)
{
    mWorkspace->setAutoCompMode(true);
    EXPECT_FALSE(mWorkspace->isAutoCompMode());

    auto* session = new TSession;
    model()->appendTopLevelItem(session);
    auto* child = new TGroup;
    session->appendChild(child);
    model()->setCurrentGroup(child);
    mWorkspace->setAutoCompMode(true);
    EXPECT_FALSE(mWorkspace->isAutoCompMode());
    EXPECT_EQ(mWorkspace->autoCompMethod(), nullptr);
    EXPECT_EQ(model()->currentGroup(), child);
}

TEST_F(AutoComp, LeavingThrowsTheMethodAwayAndBringsBackThePreviousGroup)
{
    TGroup* controls = sampleGroup();
    model()->setCurrentGroup(controls);
    mWorkspace->setAutoCompMode(true);
    // A QPointer turns null when its object is destroyed, so isNull() after leaving proves that
    // the method was really deleted and not just detached.
    QPointer<TAnalysisMethod> method = mWorkspace->autoCompMethod();
    ASSERT_FALSE(method.isNull());
    // Hidden by hand so that the check after leaving can show that the mode turns the regions of
    // its plots back on.
    mPlots.at(3)->setRegionsVisible(false);

    mWorkspace->setAutoCompMode(false);
    EXPECT_FALSE(mWorkspace->isAutoCompMode());
    EXPECT_TRUE(method.isNull());
    EXPECT_EQ(mWorkspace->autoCompMethod(), nullptr);
    // The mode's group itself outlives the mode and can still be queried. Only its links to the
    // method and the source group are cleared.
    EXPECT_EQ(mWorkspace->autoCompGroup()->analysisMethod(), nullptr);
    EXPECT_EQ(mWorkspace->autoCompGroup()->sourceGroup(), nullptr) << "the data group is no longer in use";
    EXPECT_EQ(model()->currentGroup(), controls);
    EXPECT_TRUE(mPlots.at(3)->regionsVisible());
    EXPECT_TRUE(mWorkspace->autoCompPlots().isEmpty());

    // Leaving again changes nothing.
    TGroup* other = sampleGroup();
    // Selects a group other than the one restored before, so a second leave that still remembered
    // the controls would be noticed.
    model()->setCurrentGroup(other);
    mWorkspace->setAutoCompMode(false);
    EXPECT_EQ(model()->currentGroup(), other);
}

TEST_F(AutoComp, ChannelsFitMarkersAndR1ToTheDecadesOfTheData)
{
    struct Case
    {
        double linearRange;
        double r1Scale;
        double grnUpper;
        double red2Upper;
    };
    // Four-decade data divides the linear range by ten, so R1's centre moves from 43889.3 to
    // 4388.93. A logarithmic marker loses one whole decade instead: 4.93 becomes 3.93 and 4.82
    // becomes 3.82.
    const Case cases[] = {{10000.0, 0.1, 3.93, 3.82}, {100000.0, 1.0, 4.93, 4.82}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.linearRange);
        enterOn(c.linearRange);
        // A copy taken after entering and before the channels are applied, so that the axes and
        // the label offset can be compared with their unscaled values.
        const TEllipticGeometry before = r1()->ellipse();
        mWorkspace->applyAutoCompChannels({"GRN-B-HLog", "YEL-B-HLog", "RED2-HLog"}, {"GRN-B", "YEL-B", "RED2"});

        EXPECT_DOUBLE_EQ(mPlots.at(0)->xAxis().axisMax(), c.linearRange);
        EXPECT_DOUBLE_EQ(r1()->ellipse().x0, 43889.3 * c.r1Scale);
        EXPECT_DOUBLE_EQ(r1()->ellipse().y0, 28036.5 * c.r1Scale);
        EXPECT_DOUBLE_EQ(r1()->ellipse().a, before.a * c.r1Scale);
        EXPECT_DOUBLE_EQ(r1()->ellipse().b, before.b * c.r1Scale);
        EXPECT_DOUBLE_EQ(r1()->ellipse().labelOffset.y(), before.labelOffset.y() * c.r1Scale);
        EXPECT_DOUBLE_EQ(marker("GRN-B")->left(), 1.48);
        EXPECT_DOUBLE_EQ(marker("GRN-B")->right(), c.grnUpper);
        EXPECT_DOUBLE_EQ(marker("RED2")->left(), 1.48);
        EXPECT_DOUBLE_EQ(marker("RED2")->right(), c.red2Upper) << "RED2 takes the RED-R range";
        // Channels not asked for keep the method's range.
        EXPECT_DOUBLE_EQ(marker("NIR-R")->right(), 4.9);

        // Three parameters over ten plots: plots 1, 4, 7 and 10 show the first.
        const QList<TPlotBase*> plots = mWorkspace->autoCompPlots();
        ASSERT_EQ(plots.size(), 10);
        // The parameters repeat over the ten plots by i % 3, so index 4 shows YEL-B-HLog and index
        // 9 shows GRN-B-HLog again.
        const char* const shown[] = {"GRN-B-HLog", "YEL-B-HLog", "RED2-HLog"};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(plots.at(i)->xParameter(), shown[i % 3]) << "plot " << i + 1;

        TStatTemplate* stats = mWorkspace->autoCompMethod()->statTemplate();
        EXPECT_GE(stats->findStat("GRN-B.GRN-B"), 1);
        EXPECT_GE(stats->findStat("ISO.YEL-B"), 1);
        EXPECT_GE(stats->findStat("GRN-B.RED2"), 1);
        const QStringList names = stats->statNames();

        // A second set-up of the same method neither shrinks R1 again nor lists a stat twice.
        mWorkspace->applyAutoCompChannels({"GRN-B-HLog", "YEL-B-HLog", "RED2-HLog"}, {"GRN-B", "YEL-B", "RED2"});
        // With four-decade data a repeated scaling would give 438.893 here instead of 4388.93.
        EXPECT_DOUBLE_EQ(r1()->ellipse().x0, 43889.3 * c.r1Scale);
        EXPECT_EQ(stats->statNames(), names);
        EXPECT_DOUBLE_EQ(marker("GRN-B")->right(), c.grnUpper);

        // Needed before the next case, because a request made while the mode is on keeps the
        // present method and group, and enterOn() would then not switch to the new run.
        mWorkspace->setAutoCompMode(false);
    }
}

TEST_F(AutoComp, ChannelsAreIgnoredOutsideTheModeAndAnEmptyParameterListMovesNoPlot)
{
    mWorkspace->applyAutoCompChannels({"GRN-B-HLog"}, {"GRN-B"});
    EXPECT_EQ(mPlots.at(1)->xParameter(), "FSC-HLin");

    enterOn(100000.0);
    // "NOPE" matches no channel and must do no harm beside a known one. The marker of GRN-B is
    // still expected at its five-decade limit.
    mWorkspace->applyAutoCompChannels({}, {"GRN-B", "NOPE"});
    EXPECT_EQ(mPlots.at(1)->xParameter(), "FSC-HLin");
    EXPECT_DOUBLE_EQ(marker("GRN-B")->right(), 4.93);
}

// Needs no workspace, since the table is filled by a static function. Its 16 entries are ten
// channels named per laser and six one-laser names that repeat the limits of another channel.
TEST(AutoCompDecades, CopiesServeTheOneLaserChannelNames)
{
    QHash<QString, double> lower;
    QHash<QString, double> upper;
    TAssayManager::fillMarkerDecades(lower, upper);
    EXPECT_EQ(lower.size(), 16);
    EXPECT_EQ(upper.size(), 16);
    const char* const pairs[][2] = {{"GRN", "GRN-B"}, {"YEL", "YEL-B"}, {"RED", "RED-B"},
                                    {"NIR", "NIR-B"}, {"RED2", "RED-R"}, {"NIR2", "NIR-R"}};
    for (const auto& pair : pairs)
    {
        // value() returns 0.0 for an absent key, so two absent names would compare equal. The
        // entry counts checked above are therefore part of this test.
        EXPECT_EQ(lower.value(pair[0]), lower.value(pair[1])) << pair[0];
        EXPECT_EQ(upper.value(pair[0]), upper.value(pair[1])) << pair[0];
    }
    EXPECT_DOUBLE_EQ(lower.value("BLU-V"), 1.51);
    EXPECT_DOUBLE_EQ(upper.value("RED-V"), 4.9);
}
