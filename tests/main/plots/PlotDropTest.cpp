// Drags onto a plot: which are accepted at enter, and which region drops make a gate. A region payload names
// objects by address; a drop only goes ahead when every address is one of the live objects the source plot
// leads to.
#include "PlotFixtures.h"

#include "../../support/TScopedUserRole.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupItemListMimeData.h"
#include "plots/TDotPlotter.h"
#include "regions/TGateItem.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
constexpr int kAdministrator = 2;
constexpr int kOperator = 0;

// Straight to the widget: the application would hand a drop only to the target of a drag in progress.
void deliver(TPlotBase& plot, QEvent& event)
{
    static_cast<QObject&>(plot).event(&event);
}

bool enterAccepted(TPlotBase& plot, const QMimeData* data)
{
    QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    deliver(plot, event);
    return event.isAccepted();
}

bool dropAccepted(TPlotBase& plot, const QMimeData* data)
{
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    deliver(plot, event);
    return event.isAccepted();
}

QMimeData* groupItemDrag()
{
    auto* data = new QMimeData;
    data->setData(TGroupItemListMimeData::kFormat, QByteArray("x"));
    return data;
}

// A dot plotter that takes the drops handed to it.
class TDropTakingPlotter : public TDotPlotter
{
public:
    using TDotPlotter::TDotPlotter;
    bool dropEvent(QDropEvent* event) override
    {
        ++drops;
        event->acceptProposedAction();
        return true;
    }
    int drops = 0;
};

int namedGates(const TGateManager* gates)
{
    int count = 0;
    for (int i = 0; i < gates->gateCount(); ++i)
        count += gates->gate(i) && !gates->gate(i)->name().isEmpty() ? 1 : 0;
    return count;
}
} // namespace

TEST(PlotDrag, EnterAcceptsRegionsFromOtherPlotsAndGroupItems)
{
    TScopedUserRole role(kAdministrator);
    TAnalysedPlots fixture;
    auto source = fixture.plot(QStringLiteral("1"));
    auto target = fixture.plot(QStringLiteral("2"));
    std::unique_ptr<QMimeData> fromSource(fixture.regionDrag(fixture.regions[0], source.get()));
    std::unique_ptr<QMimeData> fromTarget(fixture.regionDrag(fixture.regions[0], target.get()));
    std::unique_ptr<QMimeData> items(groupItemDrag());
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("R1"));

    EXPECT_TRUE(enterAccepted(*target, fromSource.get()));
    EXPECT_FALSE(enterAccepted(*target, fromTarget.get())) << "a region dragged from the same plot";
    EXPECT_TRUE(enterAccepted(*target, items.get()));
    EXPECT_FALSE(enterAccepted(*target, text.get()));
}

TEST(PlotDrag, UsersWhoMayNotCreateGatesDragNothingOntoPlots)
{
    TScopedUserRole role(kOperator);
    ASSERT_TRUE(TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Gate_Creation")));
    TAnalysedPlots fixture;
    auto source = fixture.plot(QStringLiteral("1"));
    auto target = fixture.plot(QStringLiteral("2"));
    std::unique_ptr<QMimeData> region(fixture.regionDrag(fixture.regions[0], source.get()));
    std::unique_ptr<QMimeData> items(groupItemDrag());
    EXPECT_FALSE(enterAccepted(*target, region.get()));
    EXPECT_FALSE(enterAccepted(*target, items.get()));
    const int before = namedGates(fixture.method.gateManager());
    EXPECT_FALSE(dropAccepted(*target, region.get()));
    EXPECT_EQ(namedGates(fixture.method.gateManager()), before);
}

// A region from another plot of the same method becomes "<source gate>.<region>", or "<source plot
// name>.<region>" from an ungated plot, and the target plot's gate.
TEST(PlotDrop, RegionFromAnotherPlotOfTheMethodMakesTheTargetsGate)
{
    TScopedUserRole role(kAdministrator);
    TAnalysedPlots fixture;
    auto ungated = fixture.plot(QStringLiteral("Side"));
    auto gated = fixture.plot(QStringLiteral("Front"));
    gated->setGate(fixture.gate, false);
    auto target = fixture.plot(QStringLiteral("3"));
    QSignalSpy gateChanges(target.get(), &TPlotBase::signalGateChanged);

    std::unique_ptr<QMimeData> fromUngated(fixture.regionDrag(fixture.regions[1], ungated.get()));
    ASSERT_TRUE(enterAccepted(*target, fromUngated.get()));
    EXPECT_TRUE(dropAccepted(*target, fromUngated.get()));
    ASSERT_NE(target->gate(), nullptr);
    EXPECT_EQ(target->gate()->name(), QStringLiteral("Side.R2"));
    EXPECT_EQ(target->gate()->definition(), QStringLiteral("R2"));
    EXPECT_EQ(gateChanges.count(), 1);

    std::unique_ptr<QMimeData> fromGated(fixture.regionDrag(fixture.regions[1], gated.get()));
    EXPECT_TRUE(dropAccepted(*target, fromGated.get()));
    ASSERT_NE(target->gate(), nullptr);
    EXPECT_EQ(target->gate()->name(), QStringLiteral("G1.R2"));
    EXPECT_EQ(target->gate()->definition(), QStringLiteral("(R1) AND R2"));
    EXPECT_EQ(fixture.method.gateManager()->findGate(QStringLiteral("G1.R2")), target->gate());
    EXPECT_EQ(gateChanges.count(), 2);
}

// A region dragged from a plot of a plain run (no method) passes the enter test but makes nothing.
TEST(PlotDrop, RegionFromAPlainRunsPlotIsAcceptedAtEnterAndIgnoredAtDrop)
{
    TScopedUserRole role(kAdministrator);
    TAnalysedPlots fixture;
    TTestRun plainRun {QStringList {"FSC-HLin", "SSC-HLin"}};
    TGroup plainGroup;
    auto* plainItem = new TGroupItem(&plainRun);
    plainGroup.appendChild(plainItem);
    TPlotBase plain;
    plain.setPlotName(QStringLiteral("plain"));
    plain.slotSetBaseGroupItem(plainItem);
    auto target = fixture.plot(QStringLiteral("2"));

    std::unique_ptr<QMimeData> data(
        TAnalysedPlots::regionDrag(fixture.regions[0], &plain, addressOf(&plainGroup)));
    const int before = namedGates(fixture.method.gateManager());
    EXPECT_TRUE(enterAccepted(*target, data.get()));
    EXPECT_FALSE(dropAccepted(*target, data.get()));
    EXPECT_EQ(target->gate(), nullptr);
    EXPECT_EQ(namedGates(fixture.method.gateManager()), before);

    // Nor the other way round: the target shows a plain run.
    std::unique_ptr<QMimeData> toPlain(fixture.regionDrag(fixture.regions[0], target.get()));
    EXPECT_TRUE(enterAccepted(plain, toPlain.get()));
    EXPECT_FALSE(dropAccepted(plain, toPlain.get()));
    EXPECT_EQ(plain.gate(), nullptr);
}

// Payloads whose addresses do not all lead to live objects of the source plot are ignored: no gate is made
// and nothing named in them is followed.
TEST(PlotDrop, PayloadsNamingObjectsThatAreNotLiveAreIgnored)
{
    TScopedUserRole role(kAdministrator);
    TAnalysedPlots fixture;
    auto source = fixture.plot(QStringLiteral("1"));
    source->setGate(fixture.gate, false);
    auto target = fixture.plot(QStringLiteral("2"));

    TAnalysisMethod otherMethod;
    auto* foreignRegion = new TRectRegion;
    foreignRegion->setName(QStringLiteral("R9"));
    otherMethod.regionManager()->setRegion(foreignRegion, 0);
    quint64 goneRegion = 0;
    {
        TRectRegion temporary;
        goneRegion = addressOf(&temporary);
    }
    quint64 gonePlot = 0;
    {
        TPlotBase temporary;
        gonePlot = addressOf(&temporary);
    }
    TGroup otherGroup;

    auto payload = [&](quint64 region, quint64 plot, quint64 gate, quint64 group)
    {
        TRegionMimeType values;
        values.setValue(0, region);
        values.setValue(1, plot);
        values.setValue(2, gate);
        values.setValue(3, group);
        auto* data = new QMimeData;
        values.toMimeData(data);
        return std::unique_ptr<QMimeData>(data);
    };
    const quint64 region = addressOf(fixture.regions[1]);
    const quint64 plot = addressOf(source.get());
    const quint64 gate = addressOf(fixture.gate);
    const quint64 group = addressOf(fixture.item->analysedGroup());
    const struct
    {
        const char* what;
        std::unique_ptr<QMimeData> data;
    } cases[] = {
        {"a region of another method", payload(addressOf(foreignRegion), plot, gate, group)},
        {"a region gone", payload(goneRegion, plot, gate, group)},
        {"no region", payload(0, plot, gate, group)},
        {"a plot gone", payload(region, gonePlot, gate, group)},
        {"a plot that is no plot", payload(region, addressOf(&otherGroup), gate, group)},
        {"another gate than the plot's", payload(region, plot, 0, group)},
        {"a gate address that is no gate", payload(region, plot, addressOf(&otherGroup), group)},
        {"another group", payload(region, plot, gate, addressOf(&otherGroup))},
        {"no group", payload(region, plot, gate, 0)},
    };
    const int before = namedGates(fixture.method.gateManager());
    for (const auto& c : cases)
    {
        EXPECT_FALSE(dropAccepted(*target, c.data.get())) << c.what;
        EXPECT_EQ(target->gate(), nullptr) << c.what;
    }
    EXPECT_EQ(namedGates(fixture.method.gateManager()), before);
    EXPECT_EQ(namedGates(otherMethod.gateManager()), 0);

    // The same payload with every address live goes ahead.
    EXPECT_TRUE(dropAccepted(*target, payload(region, plot, gate, group).get()));
    ASSERT_NE(target->gate(), nullptr);
    EXPECT_EQ(target->gate()->name(), QStringLiteral("G1.R2"));
}

// A payload written by another process carries another token and is not read at all.
TEST(PlotDrop, PayloadOfAnotherProcessIsIgnored)
{
    TScopedUserRole role(kAdministrator);
    TAnalysedPlots fixture;
    auto source = fixture.plot(QStringLiteral("1"));
    auto target = fixture.plot(QStringLiteral("2"));
    std::unique_ptr<QMimeData> data(fixture.regionDrag(fixture.regions[0], source.get()));
    QByteArray bytes = data->data(TRegionMimeType::kFormat);
    bytes[3] = char(bytes[3] ^ 0x5a); // the token comes first
    data->setData(TRegionMimeType::kFormat, bytes);
    EXPECT_FALSE(dropAccepted(*target, data.get()));
    EXPECT_EQ(target->gate(), nullptr);
}

// Group items go to the plotter's drop handler; regions never do, and other data reaches no one.
TEST(PlotDrop, GroupItemsGoToThePlotter)
{
    TScopedUserRole role(kAdministrator);
    TAnalysedPlots fixture;
    auto source = fixture.plot(QStringLiteral("1"));
    auto target = fixture.plot(QStringLiteral("2"));
    std::unique_ptr<QMimeData> items(groupItemDrag());
    EXPECT_FALSE(dropAccepted(*target, items.get())) << "the dot plotter takes no group items";

    auto* plotter = new TDropTakingPlotter(target.get());
    target->setPlotter(plotter, false);
    EXPECT_TRUE(dropAccepted(*target, items.get()));
    EXPECT_EQ(plotter->drops, 1);

    std::unique_ptr<QMimeData> region(fixture.regionDrag(fixture.regions[0], source.get()));
    EXPECT_TRUE(dropAccepted(*target, region.get()));
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("x"));
    EXPECT_FALSE(dropAccepted(*target, text.get()));
    EXPECT_EQ(plotter->drops, 1);
}
