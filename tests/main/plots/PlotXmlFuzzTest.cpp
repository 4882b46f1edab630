// Hostile and mutated "plot" and "plotSettings" elements read, applied and painted: no crash, no hang, no
// range that the axes cannot step through.
#include "PlotFixtures.h"
#include "PlotXmlSupport.h"

#include "kit/TDialogRunner.h"
#include "plots/TPlotSettings2.h"
#include "regions/TPlotSetup.h"
#include "support/TDocumentMutator.h"
#include "support/TTraceRecorder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Elements a damaged or forged document may hold.
const char* const kHostile[] = {
    "<plotSettings worldRect.left='0' worldRect.right='1e300' worldRect.top='1e300' worldRect.bottom='0'/>",
    "<plotSettings worldRect.left='0' worldRect.right='1e-300' worldRect.top='1e-300' worldRect.bottom='0'/>",
    "<plotSettings worldRect.left='4' worldRect.right='0' worldRect.top='0' worldRect.bottom='4'/>",
    "<plotSettings worldRect.left='2' worldRect.right='2' worldRect.top='2' worldRect.bottom='2'/>",
    "<plotSettings worldRect.left='-1e308' worldRect.right='1e308' worldRect.top='1e308' worldRect.bottom='-1e308'/>",
    "<plotSettings worldRect.left='nan' worldRect.right='inf' worldRect.top='-inf' worldRect.bottom='nan'/>",
    "<plotSettings type='histPlot' histoCount='-2147483648' xsPar='Time' ysPar='Time'/>",
    "<plotSettings type='3DPlot' histoCount='99999999999999' gate='' backgroundGate='G1'/>",
    "<plotSettings type='' xsPar='-HL-HL-AL' ysPar='SSC-ALog'/>",
    "<plotSettings><properties><double dotPlot.dotPercent='nan' contourPlot.smoothing='-1e308'/>"
    "<int dotPlot.dotPercent='-2147483648' contourPlot.numLevels='2147483647'/><bool histPlot.smoothing='x'/>"
    "</properties></plotSettings>",
    "<plotSettings><properties><double dotPlot.dotPercent='1e308'/></properties><properties/></plotSettings>",
    "<plotSettings><overlayModel><overlayModel><overlayModel/></overlayModel></overlayModel><overlayModel/>"
    "</plotSettings>",
    "<plot type='dotPlot' xsPar='FSC-HLin' ysPar='FSC-HLin' histoCount='-1' gate='G1'/>",
    "<plot xsPar='FSC-HLog' ysPar='FSC-HLog'/><plotSettings xsPar='FSC-HLog' ysPar='FSC-HLog' worldRect.left='-1e300'"
    " worldRect.right='1e300' worldRect.top='1e300' worldRect.bottom='-1e300'/>",
    "<plot type='histPlot' xsPar='' ysPar='' xLabel='' yLabel=''/>",
    "<plot type='3DPlot' xsPar='Time' ysPar='Time'/>",
    "<plot type='dotPlot' type2='dotPlot' xsPar='nosuch' ysPar='GRN-B-HLog'><plot type='histPlot'/></plot>",
};

const char* const kPieces[] = {
    "worldRect.left='1e300'", "worldRect.bottom='-1e300'", "histoCount='-1'", "type='histPlot'", "type='3DPlot'",
    "xsPar='Time'", "<properties><double dotPlot.dotPercent='nan'/></properties>", "<overlayModel/>", "\"", "'",
    ">", "<", "&amp;", "<![CDATA[x]]>", "\xc2\xb5", "1e308", "-2147483649",
};

const TDocumentMutator mutate{kPieces, 30, 60, "-1e300"};

// Several values sit just outside a number range: 2147483648 is one above the largest 32-bit int,
// -2147483649 one below the smallest, and 4294967296 would become 0 if cut to 32 bits. 1e-320 is
// below the smallest normal double.
const char* const kValues[] = {"",      "nan",      "inf",      "-inf",  "-1e308",    "1e308",        "1e-320",
                               "-1",    "0",        "2147483648", "-2147483649", "4294967296", "Time", "FSC-HLog",
                               "SSC-AL", "histPlot", "3DPlot",   "dotPlot", "true, really", "G1",  "-HL-AL"};

// Keeps the document well formed: attribute values are replaced by hostile ones, or attributes dropped.
QByteArray mutateValues(const QByteArray& bytes, std::mt19937& random)
{
    QDomDocument document;
    if (!document.setContent(bytes))
        return bytes;
    std::vector<QDomElement> elements;
    // A lambda cannot name itself, so it receives itself as the first argument. The return type is
    // spelled out because the body calls the lambda before a type could be deduced.
    auto collect = [&](auto&& self, const QDomElement& element) -> void
    {
        // Copies of a QDomElement refer to the same node, so changes made through this list end up
        // in the document.
        elements.push_back(element);
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            self(self, child);
    };
    collect(collect, document.documentElement());
    // One to six changes per document; the remainder is 0 to 5.
    const int steps = 1 + int(random() % 6);
    for (int step = 0; step < steps; ++step)
    {
        QDomElement element = elements[random() % elements.size()];
        const QDomNamedNodeMap attributes = element.attributes();
        // Elements such as the root may carry no attributes, and the remainder by a count of 0
        // below would be undefined. The step is simply lost.
        if (attributes.isEmpty())
            continue;
        const QString name = attributes.item(int(random() % attributes.count())).toAttr().name();
        // One draw in five removes the attribute, the others overwrite its value. An element can
        // thus run out of attributes in later steps.
        if (random() % 5 == 0)
            element.removeAttribute(name);
        else
            element.setAttribute(name, QString::fromLatin1(kValues[random() % std::size(kValues)]));
    }
    return document.toByteArray();
}

// Reads every "plotSettings" and "plot" element of the document into a record and a plot showing a run,
// applies the record and paints the plot.
void readAndPaint(const QByteArray& bytes, TAnalysedPlots& fixture)
{
    QDomDocument document;
    // A document that does not parse counts as handled. Returning here, before the record is
    // created, leaves nothing to delete.
    if (!document.setContent(bytes))
        return;
    auto plot = fixture.plot(QStringLiteral("1"));
    plot->resize(160, 160);
    // Placed under the method's plot set-up so that the second pass can really link gates.
    auto* settings = new TPlotSettings2(fixture.method.plotSetup());
    std::vector<QDomElement> elements;
    // Parents come before their children and nested matches are included. All of them go into the
    // same plot and record, so a later element overrides what an earlier one set.
    auto collect = [&](auto&& self, const QDomElement& element) -> void
    {
        if (element.tagName() == QLatin1String("plotSettings") || element.tagName() == QLatin1String("plot"))
            elements.push_back(element);
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            self(self, child);
    };
    collect(collect, document.documentElement());
    for (QDomElement& element : elements)
    {
        if (element.tagName() == QLatin1String("plot"))
            plot->readXML(document, element, QVariant());
        else
            settings->readXML(document, element, QVariant());
    }
    // A separate loop, because the second pass must see the names left by the last element read,
    // not those of each element in turn.
    for (QDomElement& element : elements)
    {
        if (element.tagName() == QLatin1String("plot"))
            plot->resolveXML(document, element, QVariant());
        else
            settings->resolveXML(document, element, QVariant());
    }
    if (settings->worldRectValid())
    {
        const QRectF range = settings->worldRect();
        // The width is checked besides the edges: from -1e308 to 1e308 both edges are finite but
        // their distance overflows to infinity, and an axis could not be divided into steps.
        EXPECT_TRUE(std::isfinite(range.left()) && std::isfinite(range.right()) && std::isfinite(range.width()))
            << bytes.toStdString();
    }
    plot->applySettings(settings);
    // Painting goes to an image of the plot's size, so no window is needed. The pixels are not
    // examined; the painting only has to finish.
    QImage image(plot->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    plot->paintTo(&painter);
    painter.end();
    // The fixture is shared by many calls, so the record is removed here and not left for the
    // set-up to collect.
    delete settings;
}
} // namespace

TEST(PlotXmlFuzz, HostileElementsReadWithoutHarm)
{
    TTraceRecorder trace;
    // Answers every dialog request with its default result, so no dialog can block the run while
    // waiting for a user.
    TScopedDialogHandler dialogs([](TDialogRunner::Request& request) { return request.defaultResult; });
    TAnalysedPlots fixture;
    for (const char* text : kHostile)
    {
        QElapsedTimer timer;
        timer.start();
        // The extra root is needed because some of the texts hold two elements side by side, which
        // would not be a document by themselves.
        readAndPaint(QByteArray("<root>") + text + "</root>", fixture);
        EXPECT_LT(timer.elapsed(), 10000) << text;
    }
}

TEST(PlotXmlFuzz, MutatedDocumentsReadWithoutHarm)
{
    TTraceRecorder trace;
    TScopedDialogHandler dialogs([](TDialogRunner::Request& request) { return request.defaultResult; });
    TAnalysedPlots fixture;
    QByteArray seed;
    {
        auto plot = fixture.plot(QStringLiteral("seed"));
        plot->setGate(fixture.gate, false);
        plot->setPlotProperty(QStringLiteral("dotPlot.dotPercent"), 50);
        plot->setPlotProperty(QStringLiteral("contourPlot.smoothing"), 0.25);
        plot->setPlotProperty(QStringLiteral("histPlot.smoothing"), true);
        TPlotSettings2 settings;
        // The record takes over the gate and the properties just set, so the seed holds them in
        // both kinds of element.
        settings.capture(plot.get());
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("root"));
        document.appendChild(root);
        plot->writeXML(document, root, QVariant());
        settings.writeXML(document, root, QVariant());
        seed = document.toByteArray(1);
    }
    // A document that takes seconds is one that would hang with larger values.
    std::mt19937 random(2026);
    for (int round = 0; round < 300; ++round)
    {
        // Odd rounds alter the raw bytes and may break the XML, even rounds change only attributes
        // and keep it well formed so that the readers are reached. Each round starts from the
        // untouched seed, so damage does not add up.
        const QByteArray bytes = round % 2 ? mutate(seed, random) : mutateValues(seed, random);
        QElapsedTimer one;
        one.start();
        readAndPaint(bytes, fixture);
        // The failing bytes are printed, which is enough to repeat the case without replaying the
        // rounds before it.
        EXPECT_LT(one.elapsed(), 10000) << bytes.toStdString();
    }
}
