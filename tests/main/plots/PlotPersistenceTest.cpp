// The plot widget's "plot" element, applying settings records, the parameter pop-ups of the axis labels, the
// clipboard copy and detaching into a floating panel.
#include "PlotFixtures.h"
#include "PlotXmlSupport.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TDialogRunner.h"
#include "kit/TFloatingPanel.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TDotPlotter.h"
#include "plots/TOverlayModel.h"
#include "stats/TParameterSelector.h"
#include "plots/TPlotSettings2.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QMimeData>
#include <QPicture>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The element returned is a handle into the tree of document, so the caller passes the document in
// and keeps it for as long as it uses the element. It is null if writeXML() adds no element under
// the root.
QDomElement writtenPlot(TPlotBase& plot, QDomDocument& document)
{
    // Starts from an empty document, so that the new root is its only top-level element even when
    // the caller passes a document already used.
    document = QDomDocument();
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    plot.writeXML(document, root, QVariant());
    return root.firstChildElement();
}

// Runs both passes in their order: readXML() leaves the plot's signals blocked and resolveXML()
// unblocks them, so a plot given only the first pass stays silent.
void readPlot(TPlotBase& plot, const QString& text)
{
    QDomDocument document;
    QDomElement element = plotxml::parsed(document, text);
    // A failed ASSERT returns from this helper only, which is why it returns void; the calling
    // test goes on with a plot that has read nothing.
    ASSERT_FALSE(element.isNull()) << text.toStdString();
    plot.readXML(document, element, QVariant());
    plot.resolveXML(document, element, QVariant());
}

// Gives text instead of an element, so that two plots can be compared after their documents are
// gone. The document lives just long enough for canonical() to walk the element.
QString canonicalPlot(TPlotBase& plot)
{
    QDomDocument document;
    return plotxml::canonical(writtenPlot(plot, document));
}
} // namespace

// Written and read back with its attributes in any order, a plot has the same kind, parameters, labels and
// count scale; the document passes xmllint.
TEST(PlotXml, RoundTripInAnyAttributeOrder)
{
    TAnalysedPlots fixture;
    auto plot = fixture.plot(QStringLiteral("1"));
    plot->setObjectName(QStringLiteral("plot1"));
    plot->setXParameter(QStringLiteral("FSC-HLog"));
    // The labels hold characters with a meaning in XML, so they come back unchanged only if they
    // are escaped on writing and unescaped on reading.
    plot->setXAxisLabel(QStringLiteral("Forward & <log>"));
    plot->setYAxisLabel(QStringLiteral("Side \"scatter\""));
    plot->setHistoCount(321, false);
    plot->setGate(fixture.gate, false);

    QDomDocument document;
    const QDomElement element = writtenPlot(*plot, document);
    EXPECT_EQ(element.tagName(), QStringLiteral("plot"));
    EXPECT_EQ(element.attribute(QStringLiteral("class")), QStringLiteral("TPlotBase"));
    EXPECT_EQ(element.attribute(QStringLiteral("type")), plot->plotType());
    EXPECT_EQ(element.attribute(QStringLiteral("gate")), QStringLiteral("G1"));
    EXPECT_EQ(element.attribute(QStringLiteral("visible")), QStringLiteral("false"));
    // xmllint is optional here: without it this check is left out and the round trip below still
    // runs.
    if (!plotxml::xmllintPath().isEmpty()) {
        EXPECT_EQ(plotxml::xmllintComplaint(document.toByteArray()), QString());
    }
    const QString expected = plotxml::canonical(element);

    // The fixed seed gives the same random sequence on each run, so a failure in a given round can
    // be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round)
    {
        // A new plot in each round, so that no value read in an earlier round can hide one missed
        // in this round.
        auto read = fixture.plot(QStringLiteral("1"));
        read->setObjectName(QStringLiteral("plot1"));
        // Starts from another X parameter than the written FSC-HLog, so the check below fails if
        // reading leaves X alone.
        read->setXParameter(QStringLiteral("SSC-HLin"));
        readPlot(*read, plotxml::shuffledText(element, random));
        EXPECT_EQ(read->xParameter(), QStringLiteral("FSC-HLog"));
        EXPECT_EQ(read->yParameter(), QStringLiteral("SSC-HLin"));
        EXPECT_EQ(read->xAxisLabel(), QStringLiteral("Forward & <log>")) << "round " << round;
        EXPECT_EQ(read->yAxisLabel(), QStringLiteral("Side \"scatter\""));
        EXPECT_EQ(read->histoCount(), 321);
        EXPECT_EQ(read->gate(), nullptr) << "gates are the settings record's to restore";
        // The expected text has gate="G1", which reading does not restore, so the gate is set by
        // hand before the two texts can match.
        read->setGate(fixture.gate, false);
        EXPECT_EQ(canonicalPlot(*read), expected);
    }
}

TEST(PlotXml, WrittenDocumentPassesXmllint)
{
    if (plotxml::xmllintPath().isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    TPlotBase plot;
    // The value holds both kinds of quote, so one of them needs escaping whichever kind encloses
    // the attribute.
    plot.setXParameter(QStringLiteral("a'b\"c<d>&e"));
    // This test checks only that the document is accepted, not that the tab comes back when it is
    // read.
    plot.setXAxisLabel(QStringLiteral("\t<&>"));
    QDomDocument document;
    writtenPlot(plot, document);
    EXPECT_EQ(plotxml::xmllintComplaint(document.toByteArray()), QString());
}

// Without "type" the plotter stays; without labels the axes are called "X-axis" and "Y-axis"; the signals
// blocked while reading come back with the second pass.
TEST(PlotXml, ReadingWithoutTypeKeepsThePlotterAndNamesTheAxes)
{
    TPlotBase plot;
    // Parameters and labels get values first, so the checks below tell an attribute that resets
    // its value when missing from one that keeps it.
    plot.setXParameter(QStringLiteral("FSC-HLin"));
    plot.setYParameter(QStringLiteral("SSC-HLin"));
    plot.setXAxisLabel(QStringLiteral("old X"));
    plot.setYAxisLabel(QStringLiteral("old Y"));
    // The QPointer turns null if the plotter is deleted, so the comparison after reading also
    // notices a plotter replaced by a new one at the same address.
    QPointer<TAbstractPlotter> plotter = plot.plotter();
    ASSERT_FALSE(plotter.isNull());

    // Set up after the setters above, so that it counts only what reading emits.
    QSignalSpy changes(&plot, &TPlotBase::xAxisChanged);
    QDomDocument document;
    QDomElement element = plotxml::parsed(document, QStringLiteral("<plot histoCount='12' unknown='1'/>"));
    plot.readXML(document, element, QVariant());
    EXPECT_EQ(changes.count(), 0) << "signals are blocked while reading";
    EXPECT_TRUE(plot.signalsBlocked());
    plot.resolveXML(document, element, QVariant());
    EXPECT_FALSE(plot.signalsBlocked());

    EXPECT_EQ(plot.plotter(), plotter.data());
    // A missing parameter attribute empties the parameter; it does not keep the one set before.
    EXPECT_EQ(plot.xParameter(), QString());
    EXPECT_EQ(plot.yParameter(), QString());
    EXPECT_EQ(plot.xAxisLabel(), QStringLiteral("X-axis"));
    EXPECT_EQ(plot.yAxisLabel(), QStringLiteral("Y-axis"));
    EXPECT_EQ(plot.histoCount(), 12);

    // The labels come in the other order than usual and the count is not a number: it reads as 0
    // and replaces the 12 of the first reading.
    readPlot(plot, QStringLiteral("<plot yLabel='Side' xLabel='Forward' histoCount='x'/>"));
    EXPECT_EQ(plot.xAxisLabel(), QStringLiteral("Forward"));
    EXPECT_EQ(plot.yAxisLabel(), QStringLiteral("Side"));
    EXPECT_EQ(plot.histoCount(), 0);
}

// "type" installs a new plotter of that kind through its action; an unknown kind leaves the plotter.
TEST(PlotXml, TypeInstallsANewPlotterOfThatKind)
{
    TPlotBase plot;
    // A plain pointer could equal the new plotter if it got the address of a deleted one. A
    // QPointer is null by then, so the EXPECT_NE below holds for a real replacement.
    QPointer<TAbstractPlotter> first = plot.plotter();
    readPlot(plot, QStringLiteral("<plot type='noSuchPlot'/>"));
    EXPECT_EQ(plot.plotter(), first.data());
    readPlot(plot, QStringLiteral("<plot type='dotPlot'/>"));
    EXPECT_NE(plot.plotter(), first.data());
    EXPECT_EQ(plot.plotType(), QStringLiteral("dotPlot"));
    ASSERT_NE(plot.plotTypeAction(QStringLiteral("dotPlot")), nullptr);
    EXPECT_TRUE(plot.plotTypeAction(QStringLiteral("dotPlot"))->isChecked());
}

// Settings applied to a plot with parameters set parameters and range too.
TEST(PlotSettingsApply, APlotWithParametersTakesParametersAndRange)
{
    TAnalysedPlots fixture;
    auto plot = fixture.plot(QStringLiteral("1"));
    TPlotSettings2 settings;
    // The record has the plot's own kind, so no plotter needs replacing and the spy below must
    // stay at 0.
    settings.setType(plot->plotType());
    settings.setXsPar(QStringLiteral("FSC-HLog"));
    settings.setHistoCount(77);
    settings.setGate(fixture.gate);
    // The corners run from y 300 down to y 100, so the rectangle has width 2 and height -200. The
    // plot has to keep it in this form: a normalized one would start at y 100 and fail the
    // comparison.
    settings.setWorldRect(QRectF(QPointF(1.0, 300.0), QPointF(3.0, 100.0)));
    settings.setWorldRectValid(true);
    settings.setProperties({{QStringLiteral("dotPlot.dotPercent"), 40}});

    QSignalSpy typeChanges(plot.get(), &TPlotBase::signalPlotTypeChanged);
    plot->applySettings(&settings);
    EXPECT_EQ(plot->xParameter(), QStringLiteral("FSC-HLog"));
    EXPECT_EQ(plot->yParameter(), QStringLiteral("SSC-HLin")) << "an empty Y in the record keeps the plot's";
    EXPECT_EQ(plot->worldRect(), settings.worldRect());
    EXPECT_EQ(plot->histoCount(), 77);
    EXPECT_EQ(plot->gate(), fixture.gate);
    EXPECT_EQ(plot->plotProperties(), settings.properties());
    EXPECT_EQ(typeChanges.count(), 0);

    plot->applySettings(nullptr); // nothing to apply
    EXPECT_EQ(plot->gate(), fixture.gate);
}

// A plot without X parameter takes the kind, gates, properties and overlays of a record, not its parameters
// or range.
TEST(PlotSettingsApply, APlotWithoutXParameterKeepsParametersAndRange)
{
    TAnalysedPlots fixture;
    TPlotBase plot;
    plot.setYParameter(QStringLiteral("SSC-HLin"));
    // Noted before the record is applied, to show afterwards that the record's valid range was not
    // taken.
    const QRectF range = plot.worldRect();
    // Without a plotter the kind is "unknown", which differs from the record's "dotPlot", so
    // applying the record has to install a plotter.
    plot.setPlotter(nullptr, false);
    ASSERT_EQ(plot.plotType(), QStringLiteral("unknown"));

    TPlotSettings2 settings;
    settings.setType(QStringLiteral("dotPlot"));
    settings.setXsPar(QStringLiteral("FSC-HLin"));
    settings.setYsPar(QStringLiteral("FSC-HLog"));
    settings.setWorldRect(QRectF(QPointF(1.0, 2.0), QPointF(2.0, 1.0)));
    settings.setWorldRectValid(true);
    settings.setGate(fixture.gate);
    settings.setBackgroundGate(fixture.gate);
    settings.setProperties({{QStringLiteral("dotPlot.dotPercent"), 5}, {QStringLiteral("x.flag"), true}});
    {
        // The record's overlay model is filled through its own XML reader, with one item, so that
        // there is content to compare after the copy.
        QDomDocument document;
        QDomElement element =
            plotxml::parsed(document, QStringLiteral("<overlayModel><overlayItem wellLocation='1,2'/>"
                                                     "</overlayModel>"));
        settings.overlayModel()->readXML(document, element, QVariant());
    }
    // Connected after the plotter was removed, so only a change made by applySettings() would
    // count.
    QSignalSpy typeChanges(&plot, &TPlotBase::signalPlotTypeChanged);
    plot.applySettings(&settings);
    EXPECT_EQ(plot.plotType(), QStringLiteral("dotPlot")) << "a record of another kind installs its plotter";
    EXPECT_EQ(typeChanges.count(), 0) << "quietly";
    EXPECT_EQ(plot.xParameter(), QString());
    EXPECT_EQ(plot.yParameter(), QStringLiteral("SSC-HLin"));
    EXPECT_EQ(plot.worldRect(), range);
    EXPECT_EQ(plot.gate(), fixture.gate);
    EXPECT_EQ(plot.backgroundGate(), fixture.gate);
    EXPECT_EQ(plot.plotProperties(), settings.properties());
    ASSERT_NE(plot.attachedModel(), nullptr);
    EXPECT_NE(plot.attachedModel(), settings.overlayModel());
    // Both models are written under an element of the same name in a document each, so the texts
    // can differ only by what the models write.
    QDomDocument a;
    QDomDocument b;
    QDomElement ra = a.createElement(QStringLiteral("r"));
    QDomElement rb = b.createElement(QStringLiteral("r"));
    plot.attachedModel()->writeXML(a, ra, QVariant());
    settings.overlayModel()->writeXML(b, rb, QVariant());
    EXPECT_EQ(plotxml::canonical(ra), plotxml::canonical(rb)) << "the plot's overlays are a copy of the record's";
}

// The pop-ups list one row per linear parameter of the shown run; none for locked axes or without a run.
TEST(PlotParameterPopup, RowsFromTheRunAndNoneWhenLockedOrEmpty)
{
    TAnalysedPlots fixture;
    TPlotBase bare;
    EXPECT_EQ(bare.openParameterSelector(nullptr, QString()), nullptr) << "no group item";
    EXPECT_EQ(bare.chooseParameter(nullptr, QString()), QString());

    auto plot = fixture.plot(QStringLiteral("1"));
    // A QPointer, because the test does not own the pop-up and must not be left with a dangling
    // pointer if the pop-up is deleted.
    QPointer<TParameterSelector> selector = plot->openParameterSelector(nullptr, QStringLiteral("FSC-HLin"));
    ASSERT_FALSE(selector.isNull());
    ASSERT_EQ(selector->table()->rowCount(), 3) << "FSC-HLin with its log partner, SSC-HLin, Time";
    selector->close();

    // The modal form returns the key of the button clicked.
    TScopedDialogHandler clicker(
        [](TDialogRunner::Request& request)
        {
            // The dialog is reached only through its buttons' texts, and the loop stops after the
            // first "Log", so one button is clicked. The key comes from that click: the handler
            // itself passes back nothing but the 1.
            const auto buttons = request.dialog->findChildren<QAbstractButton*>();
            for (QAbstractButton* button : buttons)
            {
                if (button->text() == QLatin1String("Log"))
                {
                    button->click();
                    break;
                }
            }
            return 1;
        });
    EXPECT_EQ(plot->chooseParameter(nullptr, QString()), QStringLiteral("FSC-HLog"));

    plot->setAxisLocked(true);
    EXPECT_EQ(plot->openParameterSelector(nullptr, QString()), nullptr);
    EXPECT_EQ(plot->chooseParameter(nullptr, QString()), QString());
    // Unlocked again, so that the null result below comes from the run without parameters and not
    // from the lock.
    plot->setAxisLocked(false);

    fixture.run.dropParameters();
    EXPECT_EQ(plot->openParameterSelector(nullptr, QString()), nullptr) << "a run without parameters";
}

namespace
{
// The size in pixels of the picture last put on the clipboard, from the SVG's size in millimetres at the
// screen's resolution, at which the copy is laid out (an empty picture has no view box).
QSize clipboardPictureSize()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Each failure gives -1, a size no test expects, so a missing or unreadable picture cannot
    // pass for the empty one of height 0.
    if (!data)
        return {-1, -1};
    QDomDocument svg;
    if (!svg.setContent(data->data(QStringLiteral("image/svg+xml"))))
        return {-1, -1};
    // Converts a length such as "66.15mm" to pixels: at 96 dots per inch, 66.15 * 96 / 25.4 is
    // 250.02, which rounds to 250. Rounding matters because the length in millimetres may fall
    // just short of a whole pixel.
    auto pixels = [&](const char* name)
    {
        QString text = svg.documentElement().attribute(QLatin1String(name));
        if (!text.endsWith(QLatin1String("mm")))
            return -1;
        text.chop(2);
        return int(std::lround(text.toDouble() * QPicture().logicalDpiX() / 25.4));
    };
    return {pixels("width"), pixels("height")};
}
} // namespace

// The copy is 250 pixels wide at the widget's proportions (0 high for a widget without width); the widget
// gets its size and frame back.
TEST(PlotCopy, CopyIs250WideAtTheWidgetsProportions)
{
    // The height is cut, not rounded: 250 * 300 / 400 is 187.5 and gives 187, and 250 * 333 / 200
    // is 416.25 and gives 416. The first case has width 0, for which that division has no result.
    const struct
    {
        QSize widget;
        QSize copy;
    } cases[] = {{{0, 300}, {250, 0}}, {{400, 300}, {250, 187}}, {{200, 333}, {250, 416}}};
    for (const auto& c : cases)
    {
        TAnalysedPlots fixture;
        auto plot = fixture.plot(QStringLiteral("1"));
        plot->resize(c.widget);
        plot->setGraphFrameWidth(2.5);
        // Emptied first, so that a copy that puts nothing on the clipboard is not measured by the
        // picture of the case before.
        QApplication::clipboard()->clear();
        plot->copyPlot(false);
        EXPECT_EQ(clipboardPictureSize(), c.copy) << c.widget.width() << "x" << c.widget.height();
        EXPECT_EQ(plot->size(), c.widget);
        EXPECT_EQ(plot->graphFrameWidth(), 2.5);
    }
}

// A shown plot with a backing image comes back to its layout; its tool bar shows again only if it showed.
TEST(PlotCopy, ShownPlotGetsItsLayoutAndToolBarBack)
{
    TAnalysedPlots fixture;
    // The third argument gives the plot its backing image, which the copy must bring back to the
    // widget's size.
    TPlotBase plot(nullptr, nullptr, true);
    plot.setXParameter(QStringLiteral("FSC-HLin"));
    plot.setYParameter(QStringLiteral("SSC-HLin"));
    plot.slotSetBaseGroupItem(fixture.item);
    plot.resize(320, 240);
    plot.show();
    // Taken after show(), with the tool bar visible, as this is the layout the plot has to return
    // to.
    const QRectF before = plot.plotRect();
    ASSERT_NE(plot.plotter()->toolWidget(), nullptr);
    ASSERT_FALSE(plot.plotter()->toolWidget()->isHidden());
    plot.copyPlot(false);
    EXPECT_EQ(clipboardPictureSize(), QSize(250, 187));
    EXPECT_EQ(plot.size(), QSize(320, 240));
    EXPECT_EQ(plot.plotRect(), before);
    EXPECT_FALSE(plot.plotter()->toolWidget()->isHidden());
    ASSERT_NE(plot.backingImage(), nullptr);
    // The copy is laid out at 250 x 187, so an image still of that size would mean the plot was
    // not restored.
    EXPECT_EQ(plot.backingImage()->size(), QSize(320, 240));

    plot.setToolWidgetVisible(false);
    plot.copyPlot(false);
    EXPECT_TRUE(plot.plotter()->toolWidget()->isHidden()) << "a tool bar hidden before stays hidden";
}

namespace
{
// A dot plotter whose settings box is a plain group box.
class TBoxPlotter : public TDotPlotter
{
public:
    using TDotPlotter::TDotPlotter;
    // The box gets no object name here, yet settingsBox() finds it as "plotSettings", so the
    // caller has to name it. The parent owns it.
    QGroupBox* createSettingsPanel(QWidget* parent) override
    {
        return new QGroupBox(QStringLiteral("Dots"), parent);
    }
};

// A plot in an aspect-ratio frame of its own, and a floating panel whose frame takes it when detached.
struct TDetachBench
{
    TDetachBench()
    {
        container = new TAspectRatioWidget;
        panel.panelLayout()->addWidget(container);
        // Released from its smart pointer because from here on the frame that holds the plot is
        // its parent and deletes it; a second owner could delete it again.
        plot = fixture.plot(QStringLiteral("1")).release();
        plot->setPlotter(new TBoxPlotter(plot), false);
        home.setWidget(plot);
        home.resize(300, 300);
        // The home frame is shown because a child counts as visible only while its parents are,
        // and the test checks isVisible() after the plot comes back.
        home.show();
        plot->setDetachContainer(container);
    }
    QWidget* settingsBox() const
    {
        // Only direct children of the panel count, so a box somewhere inside the plot or its
        // container is not taken for it. The result is null when there is none.
        return panel.findChild<QWidget*>(QStringLiteral("plotSettings"), Qt::FindDirectChildrenOnly);
    }

    // Members are destroyed in reverse order, so the frames, and the plot in one of them, go
    // before the fixture with the data the plot shows. Keep the fixture first.
    TAnalysedPlots fixture;
    TFloatingPanel panel;
    TAspectRatioWidget* container = nullptr;
    TAspectRatioWidget home;
    TPlotBase* plot = nullptr;
};
} // namespace

// Runs the whole way out and back twice, each time on a new bench: first with the tool bar kept,
// then with the settings box in its place.
TEST(PlotDetach, IntoThePanelAndBackWithAndWithoutSettings)
{
    for (const bool withSettings : {false, true})
    {
        TDetachBench bench;
        TPlotBase* plot = bench.plot;
        QSignalSpy spy(plot, &TPlotBase::signalDetachStateChanged);

        plot->setDetached(true, withSettings);
        // An ASSERT, since the next line reads the first recorded signal and needs it to exist.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_TRUE(spy.at(0).at(0).toBool());
        EXPECT_TRUE(plot->isDetached());
        EXPECT_EQ(plot->parentWidget(), bench.container);
        EXPECT_EQ(bench.container->widget(), plot);
        EXPECT_EQ(bench.home.widget(), nullptr) << "the old frame no longer lays the plot out";
        EXPECT_TRUE(bench.panel.isVisible());
        ASSERT_NE(plot->plotter()->toolWidget(), nullptr);
        EXPECT_EQ(plot->plotter()->toolWidget()->isHidden(), withSettings) << "the settings box replaces the tool bar";
        EXPECT_EQ(bench.settingsBox() != nullptr, withSettings) << "the settings box only when asked for";
        if (withSettings) {
            // The bench put the container into the panel's layout first, at index 0, so the box
            // follows at 1.
            EXPECT_EQ(bench.panel.panelLayout()->indexOf(bench.settingsBox()), 1) << "beside the plot";
        }

        plot->setDetached(true, withSettings);
        EXPECT_EQ(spy.count(), 1) << "already detached";

        plot->setDetached(false, false);
        ASSERT_EQ(spy.count(), 2);
        EXPECT_FALSE(spy.at(1).at(0).toBool());
        EXPECT_FALSE(plot->isDetached());
        EXPECT_EQ(plot->parentWidget(), &bench.home);
        EXPECT_EQ(bench.home.widget(), plot);
        EXPECT_EQ(bench.container->widget(), nullptr);
        EXPECT_FALSE(bench.panel.isVisible());
        EXPECT_EQ(bench.settingsBox(), nullptr);
        EXPECT_FALSE(plot->plotter()->toolWidget()->isHidden());
        EXPECT_TRUE(plot->isVisible());
        // Read before updateLayout(), so that a plot brought back with an outdated layout would
        // show a different rectangle after it.
        const QRectF back = plot->plotRect();
        plot->updateLayout();
        EXPECT_EQ(plot->plotRect(), back) << "laid out with the tool bar it has";
    }
}

// Closing the panel brings the plot back; the panel's signal is no longer connected afterwards.
TEST(PlotDetach, ClosingThePanelReattaches)
{
    TDetachBench bench;
    QSignalSpy spy(bench.plot, &TPlotBase::signalDetachStateChanged);
    bench.plot->slotToggleDetachState();
    ASSERT_TRUE(bench.plot->isDetached());
    bench.panel.close();
    EXPECT_FALSE(bench.plot->isDetached());
    EXPECT_EQ(bench.plot->parentWidget(), &bench.home);
    // Sent by hand once the plot is back: a connection left over from detaching could toggle or
    // reattach the plot again. The spy's total of 2 stands for one detach and one reattach.
    emit bench.panel.signalCloseEvent();
    EXPECT_FALSE(bench.plot->isDetached());
    EXPECT_EQ(spy.count(), 2);
}

// Detaching needs a container, and that container must sit in a floating panel. When either is
// missing the request is dropped without a signal, so the plot stays attached.
TEST(PlotDetach, NothingWithoutAFloatingPanelFrame)
{
    TAnalysedPlots fixture;
    auto plot = fixture.plot(QStringLiteral("1"));
    QSignalSpy spy(plot.get(), &TPlotBase::signalDetachStateChanged);
    plot->setDetached(true, false);
    EXPECT_FALSE(plot->isDetached()) << "no container";

    QWidget notAPanel;
    auto* container = new TAspectRatioWidget(&notAPanel);
    plot->setDetachContainer(container);
    plot->setDetached(true, true);
    EXPECT_FALSE(plot->isDetached()) << "the container is not in a floating panel";
    EXPECT_EQ(spy.count(), 0);
}
