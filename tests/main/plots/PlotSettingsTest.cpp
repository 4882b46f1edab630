// The plot settings record: its "plotSettings" element in any attribute order, what reading keeps and drops,
// gates linked only under a plot set-up of a method, copies, and the capture of a plot.
#include "PlotXmlSupport.h"

#include "kit/TDialogRunner.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSettings2.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TPlotSetup.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A method with two named gates, G1 on R1 and G2 on R2.
struct TGatedMethod
{
    // Each turn registers a region with the method's region manager and then asks the gate manager
    // for a gate on that same region. Turn i = 0 makes R1 at index 0 and G1; turn i = 1 makes R2
    // at index 1 and G2.
    TGatedMethod()
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* region = new TRectRegion;
            region->setName(QStringLiteral("R%1").arg(i + 1));
            method.regionManager()->setRegion(region, i);
            gates[i] = method.gateManager()->newGate(nullptr, region, QStringLiteral("G%1").arg(i + 1));
        }
    }
    TAnalysisMethod method;
    // Borrowed pointers without a matching delete here. One test deletes gates[0] itself, after
    // which that slot must not be dereferenced.
    TGate* gates[2] {};
};

// The result is plain text, so it outlives the local document and two records can be compared by
// comparing their strings.
QString written(TPlotSettings2& settings)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    settings.writeXML(document, root, QVariant());
    return plotxml::canonical(root.firstChildElement());
}

// The caller supplies the document because it has to stay alive while the returned element is
// inspected; one test also serialises the whole document afterwards.
QDomElement writtenElement(TPlotSettings2& settings, QDomDocument& document)
{
    // Starts from an empty document, since an XML document has room for one root element only and
    // the caller may pass one already used.
    document = QDomDocument();
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    settings.writeXML(document, root, QVariant());
    return root.firstChildElement();
}

// Runs the first pass only. A failed ASSERT leaves just this helper, which must return void for
// that reason, so the calling test carries on with a record that was not read.
void readFrom(TPlotSettings2& settings, const QString& text)
{
    QDomDocument document;
    QDomElement element = plotxml::parsed(document, text);
    ASSERT_FALSE(element.isNull()) << text.toStdString();
    settings.readXML(document, element, QVariant());
}

// The second pass gets an empty document and a null element, so the gates it links can only come
// from the names the record kept while reading.
void resolve(TPlotSettings2& settings)
{
    QDomDocument document;
    settings.resolveXML(document, QDomElement(), QVariant());
}
} // namespace

// Every field survives writing and reading back with the attributes in any order; the gates only return
// once the second pass runs under the plot set-up of a method that has them.
TEST(PlotSettings, RoundTripInAnyAttributeOrderLinksGatesOnlyWhenResolved)
{
    TGatedMethod fixture;
    TPlotSettings2 source;
    source.setObjectName(QStringLiteral("Settings3"));
    source.setType(QStringLiteral("histPlot"));
    source.setName(QStringLiteral("Plot <3> & \"more\""));
    source.setVisible(false);
    source.setXsPar(QStringLiteral("GRN-B-HLog"));
    source.setYsPar(QStringLiteral("SSC-HLin"));
    source.setHistoCount(250);
    source.setGate(fixture.gates[0]);
    source.setBackgroundGate(fixture.gates[1]);
    // The top is the larger value, as on a plot whose axis grows upwards, so the height is
    // negative: 0.125 - 3.75 = -3.625. All four edges are exact binary fractions and lose nothing
    // when written as text.
    source.setWorldRect(QRectF(QPointF(0.5, 3.75), QPointF(3.25, 0.125)));
    source.setWorldRectValid(true);
    // One value each of the kinds that survive, plus a string that does not: five go in and four
    // are expected back.
    source.setProperties({{QStringLiteral("dotPlot.dotPercent"), 37},
                          {QStringLiteral("histPlot.smoothing"), true},
                          {QStringLiteral("contourPlot.smoothing"), 0.1},
                          {QStringLiteral("contourPlot.numLevels"), -4},
                          {QStringLiteral("dotPlot.title"), QStringLiteral("lost")}});

    QDomDocument document;
    // Every round below shuffles this same element, so the document must stay in scope until the
    // loop ends.
    const QDomElement element = writtenElement(source, document);
    EXPECT_EQ(element.tagName(), QStringLiteral("plotSettings"));
    EXPECT_EQ(element.attribute(QStringLiteral("class")), QStringLiteral("TPlotSettings2"));
    EXPECT_EQ(element.attribute(QStringLiteral("visible")), QStringLiteral("false"));
    EXPECT_EQ(element.attribute(QStringLiteral("gate")), QStringLiteral("G1"));
    EXPECT_EQ(element.attribute(QStringLiteral("backgroundGate")), QStringLiteral("G2"));
    EXPECT_EQ(element.lastChildElement().tagName(), QStringLiteral("properties"));
    // The reference text for the last check of each round, taken before anything is read back.
    const QString expected = plotxml::canonical(element);

    // A fixed seed makes the generator deliver the same sequence of numbers on each run.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round)
    {
        const QString text = plotxml::shuffledText(element, random);
        // The parent matters: the second pass reaches the gates through the plot set-up of the
        // method. A record without this parent would keep its gate names but never get the gates.
        auto* read = new TPlotSettings2(fixture.method.plotSetup());
        readFrom(*read, text);
        EXPECT_EQ(read->objectName(), QStringLiteral("Settings3"));
        EXPECT_EQ(read->type(), QStringLiteral("histPlot"));
        EXPECT_EQ(read->name(), source.name());
        EXPECT_FALSE(read->isVisible());
        EXPECT_EQ(read->xsPar(), QStringLiteral("GRN-B-HLog"));
        EXPECT_EQ(read->ysPar(), QStringLiteral("SSC-HLin"));
        EXPECT_EQ(read->histoCount(), 250);
        EXPECT_TRUE(read->worldRectValid());
        EXPECT_EQ(read->worldRect(), source.worldRect());
        const QVariantMap properties = read->properties();
        EXPECT_EQ(properties.value(QStringLiteral("dotPlot.dotPercent")), QVariant(37));
        EXPECT_EQ(properties.value(QStringLiteral("histPlot.smoothing")), QVariant(true));
        EXPECT_EQ(properties.value(QStringLiteral("contourPlot.smoothing")), QVariant(0.1));
        EXPECT_EQ(properties.value(QStringLiteral("contourPlot.numLevels")), QVariant(-4));
        EXPECT_FALSE(properties.contains(QStringLiteral("dotPlot.title"))) << "a string property is not kept";
        EXPECT_EQ(properties.size(), 4);

        EXPECT_EQ(read->gate(), nullptr) << "gates wait for the second pass";
        EXPECT_EQ(read->backgroundGate(), nullptr);
        // The name is available before the link exists; the second pass relies on it.
        EXPECT_EQ(read->gateName(), QStringLiteral("G1"));
        resolve(*read);
        EXPECT_EQ(read->gate(), fixture.gates[0]);
        EXPECT_EQ(read->backgroundGate(), fixture.gates[1]);
        // Writing the record again covers the fields that have no expectation of their own above.
        // It has to follow the second pass, once the gates are linked.
        EXPECT_EQ(written(*read), expected) << "round " << round;
        // Removed by hand so that the shared plot set-up does not gather one more child record in
        // each round.
        delete read;
    }
}

TEST(PlotSettings, WrittenDocumentPassesXmllint)
{
    // The tool is external, so its absence skips the test and does not count as a failure.
    if (plotxml::xmllintPath().isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    TGatedMethod fixture;
    TPlotSettings2 settings;
    settings.setName(QStringLiteral("a <b> & \"c\" 'd'"));
    settings.setGate(fixture.gates[0]);
    settings.setWorldRect(QRectF(QPointF(0, 4), QPointF(4, 0)));
    settings.setWorldRectValid(true);
    // Property keys become attribute names. "bad key" holds a space and "1st" begins with a digit,
    // so writing either would make the document malformed.
    settings.setProperties({{QStringLiteral("dotPlot.dotPercent"), 5.5},
                            {QStringLiteral("bad key"), 1},
                            {QStringLiteral("1st"), true},
                            {QStringLiteral("ok"), false}});
    QDomDocument document;
    const QDomElement element = writtenElement(settings, document);
    EXPECT_EQ(plotxml::xmllintComplaint(document.toByteArray()), QString());
    // Two bool properties were set, "1st" and "ok", so a count of 1 shows that only "ok" was
    // written. The int "bad key" is covered by the xmllint check.
    const QDomElement bools = element.firstChildElement(QStringLiteral("properties")).firstChildElement();
    EXPECT_EQ(bools.tagName(), QStringLiteral("bool"));
    EXPECT_EQ(bools.attributes().count(), 1) << "keys that are no XML names are not written";
}

// The second pass links gates only for a record inside a plot set-up that a method holds.
TEST(PlotSettings, ResolutionNeedsAPlotSetupOfAMethod)
{
    TGatedMethod fixture;
    // One gate name exists in the fixture and the other does not, so the same text serves all
    // three parents below.
    const QString text = QStringLiteral("<plotSettings gate='G1' backgroundGate='nope'/>");

    // Declared before its child record, which it deletes at the end of the test as any QObject
    // parent does.
    QObject plainParent;
    auto* loose = new TPlotSettings2(&plainParent);
    readFrom(*loose, text);
    resolve(*loose);
    EXPECT_EQ(loose->gate(), nullptr) << "a record outside a plot set-up stays unlinked";

    // A set-up of its own with no method above it: the record finds its parent but no gate manager
    // behind it.
    TPlotSetup orphanSetup;
    auto* orphan = new TPlotSettings2(&orphanSetup);
    readFrom(*orphan, text);
    resolve(*orphan);
    EXPECT_EQ(orphan->gate(), nullptr) << "a plot set-up without method links nothing";

    auto* linked = new TPlotSettings2(fixture.method.plotSetup());
    readFrom(*linked, text);
    resolve(*linked);
    EXPECT_EQ(linked->gate(), fixture.gates[0]);
    EXPECT_EQ(linked->backgroundGate(), nullptr) << "an unknown name gives no gate";
    EXPECT_EQ(linked->backgroundGateName(), QStringLiteral("nope"));

    // The record must notice the deletion, because it would otherwise hand out a dangling pointer.
    // The name is stored apart from the link and stays, so the record still knows which gate it
    // wanted.
    delete fixture.gates[0];
    EXPECT_EQ(linked->gate(), nullptr) << "a deleted gate is not followed";
    EXPECT_EQ(linked->gateName(), QStringLiteral("G1"));
}

// The comparison ignores case and looks only at the start of the text, without trimming: "true,
// really" is true, while " true" and "tru" are false. An empty attribute counts as present and
// reads false.
TEST(PlotSettings, VisibleReadsTrueOnlyForATextStartingWithTrue)
{
    const struct
    {
        const char* value;
        bool visible;
    } cases[] = {{"TRUE", true}, {"true, really", true}, {"True", true}, {"true", true},   {"yes", false},
                 {"1", false},   {"false", false},       {"", false},    {" true", false}, {"tru", false}};
    for (const auto& c : cases)
    {
        TPlotSettings2 settings;
        // Starts from the opposite value, so a read that left the field alone would fail: for
        // "yes" the record begins visible and must end hidden.
        settings.setVisible(!c.visible);
        readFrom(settings, QStringLiteral("<plotSettings visible=\"%1\"/>").arg(QLatin1String(c.value)));
        EXPECT_EQ(settings.isVisible(), c.visible) << c.value;
    }
}

// Missing attributes keep the fields; a partial range is kept but not valid; a bad count reads 0; a range
// that is not finite is never valid.
TEST(PlotSettings, ReadingKeepsWhatIsMissingAndDistrustsPartialRanges)
{
    TPlotSettings2 settings;
    settings.setName(QStringLiteral("kept"));
    settings.setXsPar(QStringLiteral("FSC-HLin"));
    settings.setVisible(false);
    settings.setWorldRect(QRectF(0, 0, 1, 1));
    // The flag starts out true so that the partial range read next has something to take away.
    settings.setWorldRectValid(true);
    settings.setProperties({{QStringLiteral("a"), 1}});
    // Only two of the four edges are given. They are stored as 2 and 3, yet the range loses its
    // valid mark because top and bottom did not come from the document. The count is present but
    // no number, so it becomes 0 and does not keep its old value.
    readFrom(settings, QStringLiteral("<plotSettings histoCount='many' worldRect.left='2' worldRect.right='3'/>"));
    EXPECT_EQ(settings.name(), QStringLiteral("kept"));
    EXPECT_EQ(settings.xsPar(), QStringLiteral("FSC-HLin"));
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.histoCount(), 0);
    EXPECT_FALSE(settings.worldRectValid());
    EXPECT_EQ(settings.worldRect().left(), 2.0);
    EXPECT_EQ(settings.worldRect().right(), 3.0);
    EXPECT_EQ(settings.properties().value(QStringLiteral("a")), QVariant(1)) << "no properties element, no change";

    // In the last text every edge is finite, but the width is not: 1e308 - (-1e308) = 2e308
    // exceeds the largest double, about 1.8e308, and becomes infinite. Checking the edges alone
    // would let it through.
    const char* unusable[] = {"worldRect.left='nan' worldRect.right='1' worldRect.top='1' worldRect.bottom='0'",
                              "worldRect.left='0' worldRect.right='inf' worldRect.top='1' worldRect.bottom='0'",
                              "worldRect.left='-1e308' worldRect.right='1e308' worldRect.top='1' worldRect.bottom='0'"};
    for (const char* attributes : unusable)
    {
        TPlotSettings2 read;
        readFrom(read, QStringLiteral("<plotSettings %1/>").arg(QLatin1String(attributes)));
        EXPECT_FALSE(read.worldRectValid()) << attributes;
    }

    // Booleans are numbers: anything but 0 is true.
    readFrom(settings, QStringLiteral("<plotSettings><properties><bool on='2' off='0' odd='x'/><int n='12'/>"
                                      "<double d='-2.5'/><text s='t'/></properties></plotSettings>"));
    // The key "a" set earlier is absent: a properties element replaces the whole map, it does not
    // merge into it. 'x' is no number and reads as 0, hence false, and the unknown text element is
    // skipped.
    const QVariantMap expected {{QStringLiteral("on"), true},
                                {QStringLiteral("off"), false},
                                {QStringLiteral("odd"), false},
                                {QStringLiteral("n"), 12},
                                {QStringLiteral("d"), -2.5}};
    EXPECT_EQ(settings.properties(), expected);
}

TEST(PlotSettings, ARangeWithoutWidthOrHeightIsNotWritten)
{
    // The first range has the width 1 - 1 = 0, the second the height 2 - 2 = 0. Both are marked
    // valid, so it is the missing extent that keeps them from being written.
    const QRectF ranges[] = {QRectF(QPointF(1, 4), QPointF(1, 0)), QRectF(QPointF(0, 2), QPointF(4, 2))};
    for (const QRectF& range : ranges)
    {
        TPlotSettings2 settings;
        settings.setWorldRect(range);
        settings.setWorldRectValid(true);
        QDomDocument document;
        EXPECT_FALSE(writtenElement(settings, document).hasAttribute(QStringLiteral("worldRect.left")));
    }
    // The reverse case: a range of 2 by 2 that would be usable, but whose valid flag was never
    // set.
    TPlotSettings2 invalid;
    invalid.setWorldRect(QRectF(0, 0, 2, 2));
    QDomDocument document;
    EXPECT_FALSE(writtenElement(invalid, document).hasAttribute(QStringLiteral("worldRect.top")));
}

// Copies share gates but not overlays: each has a model of its own with the same content.
TEST(PlotSettings, CopiesHaveSeparateOverlayModelsWithTheSameContent)
{
    TGatedMethod fixture;
    TPlotSettings2 source(fixture.method.plotSetup());
    readFrom(source, QStringLiteral("<plotSettings name='P' gate='G2'><overlayModel><overlayItem wellLocation='0,4'/>"
                                    "</overlayModel><properties><int k='3'/></properties></plotSettings>"));
    // The source needs the second pass to have a gate at all; without it the copy's gate would be
    // compared against nothing linked.
    resolve(source);
    ASSERT_NE(source.overlayModel(), nullptr);

    // The copy has no parent and is not resolved, so its gate must come straight from the source's
    // link and not from a search by name.
    TPlotSettings2 copy(source);
    EXPECT_EQ(copy.parent(), nullptr);
    ASSERT_NE(copy.overlayModel(), nullptr);
    EXPECT_NE(copy.overlayModel(), source.overlayModel());
    // The copy owns its model, so destroying either record leaves the other's overlays alone.
    EXPECT_EQ(copy.overlayModel()->parent(), &copy);
    EXPECT_EQ(copy.gate(), fixture.gates[1]);
    EXPECT_EQ(copy.name(), QStringLiteral("P"));
    EXPECT_EQ(written(copy), written(source)) << "the overlays are written the same";
    // Equal texts would also result if both records had lost the overlay, so the item itself is
    // looked for.
    EXPECT_NE(written(copy).indexOf(QStringLiteral("wellLocation=\"0,4\"")), -1);
}

// Reading an overlay model replaces the record's one, which goes once control returns to the event loop.
TEST(PlotSettings, ReadOverlayModelReplacesTheOldOneLater)
{
    TPlotSettings2 settings;
    // A QPointer turns null by itself once its object is destroyed, which is how the checks below
    // tell a pending deletion from a finished one.
    QPointer<TOverlayModel> old = settings.overlayModel();
    readFrom(settings, QStringLiteral("<plotSettings><overlayModel/></plotSettings>"));
    // The old model is still alive here, so the new one cannot have been given the same address
    // and the comparison means something.
    EXPECT_NE(settings.overlayModel(), old.data());
    EXPECT_EQ(settings.overlayModel()->parent(), &settings);
    EXPECT_FALSE(old.isNull()) << "deleted later, not during the read";
    // No event loop runs in the test, so the pending deletion is delivered by hand. The event type
    // must be named, because a deferred deletion may otherwise be held back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST(PlotSettings, CaptureTakesThePlotsLook)
{
    // Declared first and thus destroyed last: the gates outlive the plot and the record that point
    // at them.
    TGatedMethod fixture;
    TPlotBase plot;
    plot.setPlotName(QStringLiteral("7"));
    plot.setXParameter(QStringLiteral("FSC-HLin"));
    plot.setYParameter(QStringLiteral("SSC-HLog"));
    plot.setHistoCount(400, false);
    plot.setGate(fixture.gates[1], false);
    plot.setBackgroundGate(fixture.gates[0]);
    plot.setWorldRect(QRectF(QPointF(0.5, 3.0), QPointF(2.0, 1.0)));
    plot.setPlotProperty(QStringLiteral("dotPlot.dotPercent"), 20);

    TPlotSettings2 settings;
    settings.setObjectName(QStringLiteral("kept name"));
    // Capturing from null must return without touching the record. It is done before the real
    // capture, while the type is still empty and a change would show.
    settings.capture(nullptr);
    EXPECT_TRUE(settings.type().isEmpty()) << "nothing is captured from no plot";
    settings.capture(&plot);
    // The object name identifies the record, not the plot, so the capture leaves it as it was.
    EXPECT_EQ(settings.objectName(), QStringLiteral("kept name"));
    EXPECT_EQ(settings.type(), plot.plotType());
    EXPECT_EQ(settings.name(), QStringLiteral("7"));
    EXPECT_FALSE(settings.isVisible()) << "the plot was never shown";
    EXPECT_EQ(settings.xsPar(), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(settings.ysPar(), QStringLiteral("SSC-HLog"));
    EXPECT_EQ(settings.histoCount(), 400);
    EXPECT_EQ(settings.gate(), fixture.gates[1]);
    EXPECT_EQ(settings.backgroundGate(), fixture.gates[0]);
    EXPECT_TRUE(settings.worldRectValid());
    // Compared with what the plot reports, not with the numbers set above, so the check holds even
    // if the plot adjusts its range.
    EXPECT_EQ(settings.worldRect(), plot.worldRect());
    EXPECT_EQ(settings.properties(), plot.plotProperties());
    ASSERT_NE(settings.overlayModel(), nullptr);
    // The record takes a model of its own and does not share the plot's.
    EXPECT_NE(settings.overlayModel(), plot.attachedModel());
}
