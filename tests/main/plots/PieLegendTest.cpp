// The pie legend of heat-map sectors: geometry and hit tests, clicks, drops that set a sector up (and refuse
// payloads naming no live object), clearing and the log display switch.
#include "PlotFixtures.h"
#include "support/TTraceRecorder.h"

#include "kit/TDialogRunner.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TAnalysedGroupMimeData.h"
#include "model/TAnalysisMimeType.h"
#include "model/TDragToken.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupMimeData.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TStatMimeType.h"
#include "plots/TAssayManager.h"
#include "plots/TPieLegend.h"
#include "regions/TAnalysisTreeModel.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QDataStream>
#include <QDragMoveEvent>
#include <QMenu>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A legend over the workspace's heat-map and analysed group lists, 200 x 151 and shown.
class PieLegend : public ::testing::Test
{
protected:
    // The lists are bound before the legend is shown, and the pending events are handled here, so
    // each test starts with a laid-out widget. At 200 x 151 the pie has a diameter of 141.
    PieLegend()
    {
        legend.setHeatMapGroupList(list());
        legend.setAnalysedGroupList(workspace.analysedGroupList());
        legend.resize(200, 151);
        legend.show();
        QCoreApplication::processEvents();
    }
    // A test may hang a method or a sample group on an analysed group that outlives it. Both links
    // are cut here, in the destructor body, because the legend and then the workspace are
    // destroyed only after it and must not meet a dangling pointer.
    ~PieLegend() override
    {
        for (TAnalysedGroup* group : workspace.groupModel()->analysedGroups())
        {
            group->setAnalysisMethod(nullptr);
            group->setGroup(nullptr);
        }
    }

    THeatMapGroupList* list() const { return workspace.heatMapGroupList(); }

    // Appending the group to the workspace's list is what makes it known there, so a payload that
    // carries its address can be matched to it. A group that is merely constructed would not do
    // for the drop tests.
    TAnalysedGroup* analysedGroup(const QString& name)
    {
        auto* group = new TAnalysedGroup;
        group->setName(0, name);
        workspace.analysedGroupList()->appendChild(group);
        return group;
    }

    // The point at the angle (degrees clockwise from twelve o'clock) and distance from the centre.
    QPoint at(double degrees, double distance) const
    {
        // The conversion to QRectF keeps the half pixel: the centre of 200 x 151 is (100, 75.5),
        // where QRect::center() would give (99, 75). Screen y grows downwards, so the cosine is
        // subtracted. For example at(0, 50) is (100, 25.5), rounded to (100, 26).
        const QPointF centre = QRectF(legend.rect()).center();
        const double a = qDegreesToRadians(degrees);
        return QPointF(centre.x() + distance * std::sin(a), centre.y() - distance * std::cos(a)).toPoint();
    }

    // Sends the enter event before the move event, the order in which a real drag reaches a
    // widget. The accepted flag of the move is cleared first, so a true result can come only from
    // the handling of that event.
    bool dragMoveAccepted(const QMimeData& data, const QPoint& position)
    {
        QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&legend, &enter);
        QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QCoreApplication::sendEvent(&legend, &move);
        return move.isAccepted();
    }

    // The workspace is declared before the legend and is therefore destroyed after it, so the
    // lists the legend points to stay valid for its whole life.
    TAssayManager workspace;
    TPieLegend legend;
};

// Builds the statistic payload by hand so that a test can falsify the token or the address
// separately. The order token, name, address is the stream format the drop reads back; changing it
// here would make even the live group's payload unreadable.
QByteArray statBytes(quint64 token, const QString& name, quint64 address)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << token << name << address;
    return bytes;
}
} // namespace

TEST_F(PieLegend, TheDiameterIsTheSmallerSideLessTenMadeOdd)
{
    struct Case
    {
        QSize size;
        int diameter;
    };
    // A side of 150 less ten is 140, which is even and becomes 141, the same as for 151. The third
    // size makes the width the smaller side, and 115 gives 105 without any adjustment.
    for (const Case& c :
         {Case{{200, 151}, 141}, Case{{200, 150}, 141}, Case{{151, 300}, 141}, Case{{130, 115}, 105}})
    {
        legend.resize(c.size);
        QCoreApplication::processEvents();
        EXPECT_EQ(legend.diameter(), c.diameter) << c.size.width() << "x" << c.size.height();
    }
    EXPECT_EQ(legend.minimumSize(), QSize(105, 105));
}

TEST_F(PieLegend, ThreeSectorsSpanAThirdEachFromTwelveOClockWithTheHubInTheMiddle)
{
    list()->setNumDisplayedGroups(3);
    ASSERT_EQ(legend.sectorCount(), 3);
    ASSERT_EQ(legend.diameter(), 141);
    // The disc has a radius of 70.5 and the hub one of 17.5, so distance 12 lies in the hub, 50 to
    // 65 in a sector and 75 outside. The angles keep ten degrees away from the borders at 0, 120
    // and 240, so rounding to whole pixels cannot move a point into the neighbouring sector.
    struct Case
    {
        double degrees;
        double distance;
        int expected;
    };
    // Sector 0 runs from twelve to four o'clock, sector 1 to eight, sector 2 back to twelve.
    for (const Case& c : {Case{0, 0, TPieLegend::kHub}, Case{45, 12, TPieLegend::kHub}, Case{10, 50, 0},
                          Case{110, 50, 0}, Case{130, 50, 1}, Case{230, 60, 1}, Case{250, 50, 2},
                          Case{350, 65, 2}, Case{60, 75, TPieLegend::kNowhere}})
        EXPECT_EQ(legend.hitTest(at(c.degrees, c.distance)), c.expected)
            << c.degrees << " deg at " << c.distance;
    EXPECT_EQ(legend.hitTest(QPointF(1, 1)), TPieLegend::kNowhere) << "corner";

    const QPointF centre = QRectF(legend.rect()).center();
    const QPointF label = legend.labelPosition(0);
    // The label sits on the sector's middle angle, 60 degrees for the span 0 to 120, at 0.66 of
    // the radius: 70.5 * 0.66 = 46.53. That gives about (140.3, 52.2). Positions are rounded to
    // whole pixels, which shifts each coordinate by up to 0.5, hence the tolerance of 0.6.
    const double radius = 141 / 2.0 * 0.66;
    EXPECT_NEAR(label.x(), centre.x() + radius * std::sin(qDegreesToRadians(60.0)), 0.6) << "two o'clock";
    EXPECT_NEAR(label.y(), centre.y() - radius * std::cos(qDegreesToRadians(60.0)), 0.6);
    EXPECT_EQ(label, label.toPoint()) << "whole pixels";
    EXPECT_EQ(legend.sectorPath(TPieLegend::kHub)->boundingRect().width(), 35);
    // With three sectors the valid indices are 0 to 2 and the hub. An index past the end or
    // kNowhere yields null, so a caller has to check the pointer before using the path.
    EXPECT_EQ(legend.sectorPath(3), nullptr);
    EXPECT_EQ(legend.sectorPath(TPieLegend::kNowhere), nullptr);
}

TEST_F(PieLegend, OneSectorIsTheWholeDiscLabelledAboveTheCentre)
{
    list()->setNumDisplayedGroups(1);
    ASSERT_EQ(legend.sectorCount(), 1);
    for (double degrees : {0.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(legend.hitTest(at(degrees, 60)), 0) << degrees;
    EXPECT_EQ(legend.hitTest(at(0, 0)), TPieLegend::kHub) << "the hub lies on top";
    const QPointF centre = QRectF(legend.rect()).center();
    EXPECT_NEAR(legend.labelPosition(0).x(), centre.x(), 0.6);
    // The middle angle of a 360 degree span would be 180 and put the label below the centre, so a
    // single sector needs its own case. With a radius of 46.53 the label lies clearly more than 40
    // pixels above the centre.
    EXPECT_LT(legend.labelPosition(0).y(), centre.y() - 40);

    TPieLegend unbound;
    unbound.resize(200, 151);
    unbound.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(unbound.sectorCount(), 1) << "without a list one sector";
}

TEST_F(PieLegend, AClickSelectsTheSectorAControlClickTogglesItAndTheHubSelectsAll)
{
    list()->setNumDisplayedGroups(3);
    TAnalysedGroup* analysed = analysedGroup(QStringLiteral("A"));
    THeatMapGroup* sector1 = list()->heatMapGroupAt(1);
    // Sector 1 needs an analysed group, because a click records its selection on that group and
    // the checks below read it from there.
    sector1->setAnalysedGroup(analysed);
    QSignalSpy single(&legend, &TPieLegend::signalSingleSectorClicked);
    QSignalSpy all(&legend, &TPieLegend::signalAllSectorsClicked);

    // The point at 180 degrees lies in the middle of sector 1, which spans 120 to 240. The Control
    // click comes first, while nothing is selected yet, so a selection made by mistake would show.
    QTest::mouseClick(&legend, Qt::LeftButton, Qt::ControlModifier, at(180, 50));
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0], (QVariantList{1, true, false})) << "Control sends singleSector false";
    EXPECT_EQ(analysed->selectedObject(), nullptr) << "a toggle selects nothing";

    QTest::mouseClick(&legend, Qt::LeftButton, Qt::NoModifier, at(180, 50));
    ASSERT_EQ(single.size(), 2);
    EXPECT_EQ(single[1], (QVariantList{1, true, true}));
    EXPECT_EQ(analysed->selectedObject(), sector1);
    EXPECT_EQ(analysed->selectedSector(), sector1) << "the plate shows the clicked sector";
    // The highlight lasts only from press to release; a completed click leaves none behind.
    EXPECT_FALSE(legend.isHighlightOn());

    QTest::mouseClick(&legend, Qt::LeftButton, Qt::NoModifier, at(0, 0));
    EXPECT_EQ(all.size(), 1);

    // Released elsewhere than pressed: nothing.
    QTest::mousePress(&legend, Qt::LeftButton, Qt::NoModifier, at(60, 50));
    // The press at 60 degrees highlights sector 0 at once, before any signal. The release then
    // falls in sector 1, and because the two sectors differ neither counter moves.
    EXPECT_TRUE(legend.isHighlightOn());
    EXPECT_EQ(legend.highlightedSector(), 0);
    QTest::mouseRelease(&legend, Qt::LeftButton, Qt::NoModifier, at(180, 50));
    EXPECT_EQ(single.size(), 2);
    EXPECT_EQ(all.size(), 1);
}

TEST_F(PieLegend, ASampleGroupDroppedOnTheHubWithFourSectorsOpensAFifth)
{
    // The four sectors are given no analysed group, yet the drop on the hub does not fill one of
    // them. It raises the displayed count and uses the new last index, 4.
    list()->setNumDisplayedGroups(4);
    auto* sample = new TGroup;
    sample->setName(0, QStringLiteral("Plate 1"));
    workspace.groupModel()->appendTopLevelItem(sample);
    TGroupMimeData data;
    data.setGroup(sample);
    QSignalSpy single(&legend, &TPieLegend::signalSingleSectorClicked);

    EXPECT_TRUE(dragMoveAccepted(data, at(0, 0)));
    // The drop is handed over directly, with no source widget. A sample group is accepted without
    // one, unlike plate wells, for which the source decides.
    ASSERT_TRUE(legend.dropData(&data, at(0, 0), nullptr));
    EXPECT_EQ(list()->numDisplayedGroups(), 5);
    EXPECT_EQ(legend.sectorCount(), 5);
    TAnalysedGroup* made = list()->analysedGroupAt(4);
    ASSERT_NE(made, nullptr) << "a new analysed group for the empty sector";
    EXPECT_EQ(made->sourceGroup(), sample);
    ASSERT_EQ(single.size(), 1);
    // A successful drop announces its sector just as a plain click does, with the same three
    // arguments, so whoever listens shows the new sector right away.
    EXPECT_EQ(single[0], (QVariantList{4, true, true}));
    EXPECT_TRUE(legend.sectorLabel(4).contains(QStringLiteral("Plate 1")));
    EXPECT_TRUE(legend.sectorLabel(4).endsWith(QStringLiteral("no Method")));
}

TEST_F(PieLegend, AStatisticIsTakenOnlyFromALiveAnalysedGroupOfThisProcess)
{
    list()->setNumDisplayedGroups(2);
    TAnalysedGroup* analysed = analysedGroup(QStringLiteral("A"));
    auto gone = std::make_unique<TAnalysedGroup>();
    // The address is taken while the group exists and the group is deleted afterwards. The drop
    // therefore has to look the address up among the known groups; reading through it would be
    // undefined behaviour.
    const quint64 goneAddress = addressOf(gone.get());
    gone.reset();
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool taken;
    };
    const QString name = QStringLiteral("R1 %Gated");
    // The refused payloads come first, so the sector must still be empty after each of them, and
    // the accepted one comes last, so the checks after the loop see its result. The third case
    // carries a live address and differs from the fourth by its token alone.
    const Case cases[] = {
        {"no object at the address", statBytes(dragProcessToken(), name, 0x1000), false},
        {"a deleted group", statBytes(dragProcessToken(), name, goneAddress), false},
        {"another process", statBytes(dragProcessToken() + 1, name, addressOf(analysed)), false},
        {"a live group", statBytes(dragProcessToken(), name, addressOf(analysed)), true},
    };
    THeatMapGroup* sector = list()->heatMapGroupAt(1);
    for (const Case& c : cases)
    {
        QMimeData data;
        data.setData(TStatMimeType::kFormat, c.bytes);
        // With two sectors, index 1 covers 180 to 360 degrees, so 270 is its middle.
        EXPECT_EQ(legend.dropData(&data, at(270, 50), nullptr), c.taken) << c.what;
        EXPECT_EQ(sector->analysedGroup(), c.taken ? analysed : nullptr) << c.what;
    }
    EXPECT_EQ(sector->statName(), name);
    // An accepted statistic also selects the sector on the analysed group, as a plain click does.
    EXPECT_EQ(analysed->selectedObject(), sector);
    EXPECT_EQ(analysed->selectedSector(), sector);
    EXPECT_TRUE(legend.sectorLabel(1).endsWith(QStringLiteral("no Method")));
}

TEST_F(PieLegend, TheHubTakesGroupsAndMethodsWhileDraggingButNoStatistic)
{
    TAnalysedGroup* analysed = analysedGroup(QStringLiteral("A"));
    QMimeData stat;
    TStatMimeType payload;
    payload.setText(QStringLiteral("Count"));
    payload.setValue(addressOf(analysed));
    payload.toMimeData(&stat);
    TAnalysedGroupMimeData group;
    group.setAnalysedGroup(analysed);
    // The same payload is accepted at 90 degrees on the next line, so it is the place and not the
    // content that makes the hub refuse it.
    EXPECT_FALSE(dragMoveAccepted(stat, at(0, 0)));
    EXPECT_TRUE(dragMoveAccepted(stat, at(90, 50)));
    EXPECT_TRUE(dragMoveAccepted(group, at(0, 0)));
    EXPECT_FALSE(dragMoveAccepted(group, QPoint(1, 1)));
}

TEST_F(PieLegend, AMethodIsLookedUpAmongTheLiveOnes)
{
    TAnalysedGroup* analysed = analysedGroup(QStringLiteral("A"));
    list()->heatMapGroupAt(0)->setAnalysedGroup(analysed);
    // The method is created through the tree model, so that the lookup by address can find it. The
    // address 0x2000 below belongs to no such method.
    TAnalysisMethod* method = workspace.analysisTreeModel()->newMethod();
    ASSERT_NE(method, nullptr);

    QMimeData forged;
    TAnalysisMimeType(0x2000).toMimeData(&forged);
    EXPECT_FALSE(legend.dropData(&forged, at(90, 50), nullptr));
    EXPECT_EQ(analysed->analysisMethod(), nullptr);
    // On the hub the address has to be checked before a sector is opened. In the other order the
    // refused drop would leave the count at 2.
    EXPECT_FALSE(legend.dropData(&forged, at(0, 0), nullptr));
    EXPECT_EQ(list()->numDisplayedGroups(), 1) << "a refused payload opens no sector";

    QMimeData data;
    TAnalysisMimeType(addressOf(method)).toMimeData(&data);
    EXPECT_TRUE(legend.dropData(&data, at(90, 50), nullptr));
    EXPECT_EQ(analysed->analysisMethod(), method);
    EXPECT_TRUE(legend.sectorLabel(0).contains(QStringLiteral("Metric: ")));
}

TEST_F(PieLegend, PlateWellsNeedTheSectorsMethodAndComeOnlyFromThePlate)
{
    TAnalysedGroup* analysed = analysedGroup(QStringLiteral("A"));
    list()->heatMapGroupAt(0)->setAnalysedGroup(analysed);
    TTestRun run;
    run.setRow(1);
    run.setColumn(2);
    TGroupItemListMimeData data;
    data.setItems({&run});
    // The view stays empty; it serves only as the source widget from which the wells are said to
    // come.
    TTableProxyView plate;
    TTraceRecorder trace;

    // The sector has an analysed group but no method, so there is nothing to hold control wells.
    // On the hub the refusal has another cause and another message, since no analysed group stands
    // behind it.
    EXPECT_FALSE(legend.dropData(&data, at(90, 50), &plate));
    EXPECT_EQ(trace.lines, QStringList{"Error: no Analysis Method has been associated with this group."});
    EXPECT_FALSE(legend.dropData(&data, at(0, 0), &plate));
    EXPECT_EQ(trace.lines.last(), "Error: there is no Analysed Group in this sector.");

    TAnalysisMethod method;
    analysed->setAnalysisMethod(&method);
    // Payload, position and method are the same as in the accepted drop two lines further down;
    // only the source widget differs. Row 1 and column 2 of the run then become the well (1, 2).
    EXPECT_FALSE(legend.dropData(&data, at(90, 50), &legend)) << "wells from elsewhere are not control wells";
    EXPECT_TRUE(method.controlList().isEmpty());
    EXPECT_TRUE(legend.dropData(&data, at(90, 50), &plate));
    EXPECT_EQ(method.controlList(), QList<TWellLocation>{TWellLocation(1, 2)});
    // The method lives on this test's stack and is destroyed before the fixture, so the group has
    // to let go of it here.
    analysed->setAnalysisMethod(nullptr);
}

TEST_F(PieLegend, AStatRegionBecomesTheMethodsStatGateOnlyWhenItIsTheMethodsOwn)
{
    TAnalysedPlots plots;
    auto* analysed = new TAnalysedGroup;
    workspace.analysedGroupList()->appendChild(analysed);
    analysed->setAnalysisMethod(&plots.method);
    list()->heatMapGroupAt(0)->setAnalysedGroup(analysed);
    QStringList warnings;
    // The handler answers dialog requests in place of a user and keeps their texts. It has to be
    // installed before the first drop that may warn.
    TScopedDialogHandler handler(
        [&warnings](TDialogRunner::Request& request)
        {
            warnings.append(request.text);
            return 1;
        });

    // This region comes with a live group of origin but is missing from the method's region list,
    // so the user is told why the drop fails.
    TRectRegion stranger;
    std::unique_ptr<QMimeData> foreign(TAnalysedPlots::regionDrag(&stranger, nullptr, addressOf(analysed)));
    EXPECT_FALSE(legend.dropData(foreign.get(), at(90, 50), nullptr));
    EXPECT_EQ(warnings, QStringList{"This region does not belong to the Analysis Method's region list."});

    // Here the region does belong to the method, but the address 0x3000 names no live group. This
    // drop is refused silently, so the warning count stays at 1.
    std::unique_ptr<QMimeData> otherGroup(TAnalysedPlots::regionDrag(plots.regions[1], nullptr, 0x3000));
    EXPECT_FALSE(legend.dropData(otherGroup.get(), at(90, 50), nullptr)) << "no live group of origin";
    EXPECT_EQ(warnings.size(), 1);

    std::unique_ptr<QMimeData> own(
        TAnalysedPlots::regionDrag(plots.regions[1], nullptr, addressOf(analysed)));
    ASSERT_TRUE(legend.dropData(own.get(), at(90, 50), nullptr));
    ASSERT_NE(plots.method.statGate(), nullptr);
    // The accepted region is wrapped in a gate named after the statistic it serves. The control
    // gate is a separate setting and stays untouched.
    EXPECT_EQ(plots.method.statGate()->name(), QStringLiteral("Metric.R2"));
    EXPECT_EQ(plots.method.meanParamString(), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(plots.method.controlGate(), nullptr);
    analysed->setAnalysisMethod(nullptr);
}

TEST_F(PieLegend, ClearingEmptiesTheSectorOrAllSectorsAndTheLogSwitchFlipsTheMethod)
{
    list()->setNumDisplayedGroups(3);
    TAnalysedGroup* analysed = analysedGroup(QStringLiteral("A"));
    TAnalysisMethod method;
    analysed->setAnalysisMethod(&method);
    // The three sectors share one analysed group and so one method. Clearing a sector must
    // therefore detach that sector and leave the group in the others.
    for (int i = 0; i < 3; ++i)
        list()->heatMapGroupAt(i)->setAnalysedGroup(analysed, QStringLiteral("Count"));

    // The menu and its two actions are built for the given point, so the menu has to be built
    // before clearAction() or logAction() is asked. The caller owns it. The point at 60 degrees
    // lies in sector 0.
    std::unique_ptr<QMenu> menu(legend.buildContextMenu(at(60, 50)));
    EXPECT_EQ(legend.clearAction()->text(), QStringLiteral("Clear sector"));
    EXPECT_EQ(legend.logAction()->text(), QStringLiteral("Show Log Well Intensities"));
    legend.logAction()->trigger();
    EXPECT_TRUE(method.logDisplay());
    menu.reset(legend.buildContextMenu(at(60, 50)));
    EXPECT_EQ(legend.logAction()->text(), QStringLiteral("Show Normal Well Intensities"));
    legend.clearAction()->trigger();
    EXPECT_EQ(list()->analysedGroupAt(0), nullptr);
    EXPECT_EQ(list()->analysedGroupAt(1), analysed);

    menu.reset(legend.buildContextMenu(QPoint(1, 1)));
    EXPECT_FALSE(legend.clearAction()->isEnabled()) << "outside the pie";
    menu.reset(legend.buildContextMenu(at(0, 0)));
    EXPECT_EQ(legend.clearAction()->text(), QStringLiteral("Clear all sectors"));
    legend.clearAction()->trigger();
    // Six indices are checked although three sectors are displayed, so clearing may not leave a
    // group behind in a sector that is not shown.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list()->analysedGroupAt(i), nullptr) << i;
    EXPECT_EQ(workspace.groupModel()->currentGroup(), list());
    analysed->setAnalysisMethod(nullptr);
}
