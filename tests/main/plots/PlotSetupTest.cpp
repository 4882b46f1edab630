// The plot set-up: layout types, reading by record count, the XML round trip, gate re-linking of copies and
// the diagnostic dump.
#include "support/TTraceRecorder.h"
#include "plots/TPlotSettings2.h"
#include "plots/TPlotSetupV1.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"

#include <QDomDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// The manager takes the gate at the given index, and the returned pointer is only for comparing.
// The definition names a region R1 that these tests do not create, since they look at gate names
// and links alone.
TGate* addGate(TGateManager* manager, const QString& name, int index)
{
    auto* gate = new TGate;
    gate->setName(name);
    gate->setDefinition("R1");
    manager->setGate(gate, index);
    return gate;
}

// Appending makes the set-up the parent of the record, so callers never delete it. The pointer is
// returned so that a call can go straight on to a setter.
TPlotSettings2* addRecord(TPlotSetupV1& setup, const QString& name)
{
    auto* record = new TPlotSettings2;
    record->setName(name);
    setup.appendRecord(record);
    return record;
}

// The document belongs to the caller because the returned element lives in it. A parse error is
// reported with EXPECT, as ASSERT cannot be used in a function that returns a value.
QDomElement parsedElement(QDomDocument& document, const QString& text)
{
    const auto parsed = document.setContent(text);
    // The explicit conversion suits both forms of setContent: one Qt version returns a bool,
    // another a result object that converts to bool only explicitly.
    EXPECT_TRUE(bool(parsed)) << text.toStdString();
    return document.documentElement();
}

// Needs a fresh document for each call, as a document holds a single root element.
QDomElement written(TPlotSetup& setup, QDomDocument& document)
{
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    setup.writeXML(document, root, QVariant());
    return root.firstChildElement();
}

// The element as text with every element's attributes sorted, so that attribute order does not count.
QString canonical(const QDomElement& element)
{
    // An element a with y='2' and x='1' becomes "<a x=1 y=2></a>". Children keep their order, so a
    // swapped pair of records still counts as a difference, and text between elements is left out.
    // The result is for comparing only and is not valid XML.
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.append(map.item(i).nodeName() + "=" + map.item(i).nodeValue());
    // Sorting removes the order in which the attribute map happens to list its entries, which Qt
    // does not define.
    std::sort(attributes.begin(), attributes.end());
    QString text = "<" + element.tagName() + " " + attributes.join(' ') + ">";
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonical(child);
    return text + "</" + element.tagName() + ">";
}

// A copy of the element whose attributes, on every level, come in reversed order.
QDomElement reversedAttributes(QDomDocument& document, const QDomElement& element)
{
    // The copy is created by the target document but not inserted anywhere; the caller has to
    // append it. Only elements and attributes are carried over.
    QDomElement copy = document.createElement(element.tagName());
    const QDomNamedNodeMap map = element.attributes();
    for (int i = map.count() - 1; i >= 0; --i)
        copy.setAttribute(map.item(i).nodeName(), map.item(i).nodeValue());
    // Children are appended in their original order, because records are matched to elements by
    // position.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        copy.appendChild(reversedAttributes(document, child));
    return copy;
}
} // namespace

TEST(PlotSetup, LayoutTypesGiveTheirGridAndName)
{
    // The plate row is the last row of the grid: 1 with two rows, 2 with three. Types outside 1 to
    // 6 all give the 2 x 2 grid and the name "kNone".
    const struct
    {
        int type;
        int rows, columns, plateRow;
        const char* name;
    } cases[] = {
        {0, 2, 2, 1, "kNone"}, {1, 2, 2, 1, "k2x2"}, {2, 2, 3, 1, "k2x3"}, {3, 2, 4, 1, "k2x4"},
        {4, 3, 2, 2, "k3x2"},  {5, 3, 3, 2, "k3x3"}, {6, 3, 4, 2, "k3x4"}, {7, 2, 2, 1, "kNone"},
        {9, 2, 2, 1, "kNone"}, {-1, 2, 2, 1, "kNone"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        TPlotSetupV1 setup;
        // Moves to the 3 x 4 grid first, so that a type which failed to reset the grid would show:
        // for type 9 the rows must drop from 3 to 2.
        setup.setLayoutType(6);
        setup.setLayoutType(c.type);
        // An unknown number is kept as it was given; only the grid and the name fall back.
        EXPECT_EQ(setup.layoutType(), c.type);
        EXPECT_EQ(setup.rows(), c.rows);
        EXPECT_EQ(setup.columns(), c.columns);
        EXPECT_EQ(setup.plateRow(), c.plateRow);
        EXPECT_EQ(setup.plateColumn(), 0);
        EXPECT_EQ(layoutTypeToString(c.type), c.name);

        // The free function and the set-up must agree, as both answer the same question for a
        // type.
        const TLayoutGrid grid = layoutGridForType(c.type);
        EXPECT_EQ(QList<int>({grid.rows, grid.columns, grid.plateRow, grid.plateColumn}),
                  QList<int>({c.rows, c.columns, c.plateRow, 0}));

        QDomDocument document;
        // The name is written and not the number, so a type such as 9 goes out as "kNone" and
        // would come back as 0.
        EXPECT_EQ(written(setup, document).attribute("layoutType"), c.name);
    }
}

TEST(PlotSetup, NamesReadAsTheirTypeAndAnythingElseAsNone)
{
    // The match is exact: another case, a trailing space or the bare number all read as 0.
    const struct
    {
        const char* name;
        int type;
    } cases[] = {
        {"k2x2", 1}, {"k2x3", 2}, {"k2x4", 3}, {"k3x2", 4}, {"k3x3", 5}, {"k3x4", 6},
        {"kNone", 0}, {"K2X2", 0}, {"k4x4", 0}, {"k2x2 ", 0}, {"", 0}, {"2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layoutTypeFromString(c.name), c.type) << c.name;

    // An unknown name in a document gives the 2 x 2 grid.
    TPlotSetupV1 setup;
    // Begins with three rows, so the fallback to 2 x 2 is a visible change and not merely the
    // initial state.
    setup.setLayoutType(TPlotSetupV1::k3x4);
    QDomDocument document;
    setup.readXML(document, parsedElement(document, "<plotSetup layoutType='k9x9'/>"), QVariant());
    EXPECT_EQ(setup.layoutType(), 0);
    EXPECT_EQ(QList<int>({setup.rows(), setup.columns(), setup.plateRow()}), QList<int>({2, 2, 1}));
}

TEST(PlotSetup, ANewSetUpIsATwoByTwoWithoutRecordsNamedAsItsBase)
{
    QObject owner;
    auto* setup = new TPlotSetupV1(&owner);
    EXPECT_EQ(setup->parent(), &owner);
    EXPECT_EQ(setup->layoutType(), TPlotSetupV1::k2x2);
    EXPECT_EQ(QList<int>({setup->rows(), setup->columns(), setup->plateRow(), setup->plateColumn()}),
              QList<int>({2, 2, 1, 0}));
    EXPECT_TRUE(setup->records().isEmpty());
    // The class reports the meta-object name of its base, and the same name appears in the "class"
    // attribute when the set-up is written. Code that looks at className() cannot tell the two
    // apart; toV1() can.
    EXPECT_STREQ(setup->metaObject()->className(), "TPlotSetup");
    EXPECT_EQ(setup->toV1(), setup);
    TPlotSetup plain;
    // The base answers null, so callers have to test the result before using it.
    EXPECT_EQ(plain.toV1(), nullptr);

    TPlotSettings2* record = addRecord(*setup, "P01");
    EXPECT_EQ(record->parent(), setup);
    // The list must notice the deletion and keep a null entry in that place. Closing the gap would
    // shift the later records onto other plots. Whoever walks the records has to expect null.
    delete record;
    ASSERT_EQ(setup->records().size(), 1) << "a deleted record leaves a gap: indices follow the plots";
    EXPECT_EQ(setup->records().first(), nullptr);
    QDomDocument document;
    // Writing skips the null entry and produces no empty element for it.
    EXPECT_TRUE(written(*setup, document).firstChildElement().isNull());
}

TEST(PlotSetup, RecordsReadTheirElementsByCountAndKeepANameTheDocumentLeavesEmpty)
{
    TPlotSetupV1 setup;
    // Reading never adds records, so the three that should receive data must exist beforehand.
    for (const char* name : {"P01", "P02", "P03"})
        addRecord(setup, name);
    setup.records().at(2)->setXsPar("kept");

    QDomDocument document;
    // Only "plotSettings" children count: "other" is passed over without using up a record, so
    // "Second" lands in the second one. The fourth and fifth elements find no record and are
    // dropped. The foreign class name does not stop the reading.
    const QDomElement element = parsedElement(
        document, "<plotSetup class='Whatever' objectName='layout' version='7' layoutType='k3x4'>"
                  "<plotSettings name='' xsPar='A'/>"
                  "<other name='skipped' xsPar='no'/>"
                  "<plotSettings name='Second' xsPar='B'/>"
                  "<plotSettings xsPar='C'/>"
                  "<plotSettings name='Fourth' xsPar='D'/>"
                  "<plotSettings name='Fifth' xsPar='E'/>"
                  "</plotSetup>");
    setup.readXML(document, element, QVariant());

    EXPECT_EQ(setup.objectName(), "layout");
    EXPECT_EQ(setup.version(), "7");
    EXPECT_EQ(setup.layoutType(), TPlotSetupV1::k3x4);
    EXPECT_EQ(setup.rows(), 3);
    ASSERT_EQ(setup.records().size(), 3);
    QStringList read;
    for (TPlotSettings2* record : setup.records())
        read.append(record->name() + ":" + record->xsPar());
    // The first record keeps its name because the attribute is empty, the third because it is
    // missing. Their parameters are present and replace the old ones, including "kept".
    EXPECT_EQ(read, QStringList({"P01:A", "Second:B", "P03:C"}));

    // More records than elements: the last ones keep their values.
    TPlotSetupV1 larger;
    // Four records meet one element, so only the first may change.
    for (const char* name : {"P01", "P02", "P03", "P04"})
        addRecord(larger, name)->setXsPar("before");
    QDomDocument second;
    larger.readXML(second,
                   parsedElement(second, "<plotSetup><plotSettings name='X' xsPar='A'/></plotSetup>"),
                   QVariant());
    EXPECT_EQ(larger.records().at(0)->name(), "X");
    EXPECT_EQ(larger.records().at(1)->name(), "P02");
    EXPECT_EQ(larger.records().at(3)->xsPar(), "before");
    EXPECT_EQ(larger.layoutType(), TPlotSetupV1::k2x2) << "no layoutType attribute changes nothing";
}

TEST(PlotSetup, MutatedElementsAreReadWithoutHarm)
{
    const char* texts[] = {
        "<plotSetup/>",
        "<plotSetup layoutType=''/>",
        "<plotSetup layoutType='k3x4k3x4' version=''><plotSettings/></plotSetup>",
        "<plotSetup><plotSettings><plotSettings name='nested'/></plotSettings></plotSetup>",
        "<plotSetup><plotSettings name='A' histoCount='x' visible='maybe' worldRect.left='nan'/></plotSetup>",
        "<plotSetup><plotSettings name='A'><properties><bool a='x'/><int/><double d=''/></properties>"
        "</plotSettings></plotSetup>",
        "<plotSetup objectName='&#x1;'>text<plotSettings gate='nowhere' backgroundGate=''/>more</plotSetup>",
    };
    QStringList cases;
    for (const char* text : texts)
        cases.append(QString::fromUtf8(text));
    // Five thousand elements against two records: the surplus must be ignored without growing the
    // list.
    cases.append("<plotSetup>" + QString("<plotSettings name='many'/>").repeated(5000) + "</plotSetup>");
    for (const QString& text : cases)
    {
        SCOPED_TRACE(text.left(120).toStdString());
        // A method as parent lets the second pass run its full course, including the search for
        // gate names that do not exist.
        TAnalysisMethod method;
        auto* setup = new TPlotSetupV1(&method);
        addRecord(*setup, "P01");
        addRecord(*setup, "P02");
        QDomDocument document;
        // The parse result is not checked, so the element may be null when a text is refused. The
        // expectations below hold for that case too.
        document.setContent(text);
        QDomElement element = document.documentElement();
        setup->readXML(document, element, QVariant());
        setup->resolveXML(document, element, QVariant());
        EXPECT_EQ(setup->records().size(), 2);
        // Holds for each text because an empty or missing name leaves "P01" in place.
        EXPECT_FALSE(setup->records().at(0)->name().isEmpty());
        QDomDocument out;
        // Searches all levels, so a nested "plotSettings" that slipped into the output would raise
        // the count above 2.
        EXPECT_EQ(written(*setup, out).elementsByTagName("plotSettings").size(), 2);
    }
}

TEST(PlotSetup, TheElementRoundTripsInAnyAttributeOrderAndGatesReturnOnlyWhenResolved)
{
    TAnalysisMethod method;
    TGate* g1 = addGate(method.gateManager(), "G1", 4);
    TGate* g2 = addGate(method.gateManager(), "G2", 5);
    // The method must be the parent, as the second pass finds the gate manager through it.
    auto* setup = new TPlotSetupV1(&method);
    setup->setObjectName("setup");
    setup->setLayoutType(TPlotSetupV1::k2x3);
    TPlotSettings2* first = addRecord(*setup, "P01");
    first->setType("dotPlot");
    first->setXsPar("FSC-HLin");
    first->setYsPar("SSC-HLin");
    first->setGate(g1);
    first->setBackgroundGate(g2);
    first->setWorldRect(QRectF(QPointF(0, 1000), QPointF(1000, 0)));
    first->setWorldRectValid(true);
    first->setProperties({{"dotPlot.dotPercent", 50}, {"locked", true}, {"scale", 1.5}});
    TPlotSettings2* second = addRecord(*setup, "P<&>\"2");
    // The name holds characters that XML has to escape, so it checks the escaping in both
    // directions.
    second->setType("histPlot");
    second->setHistoCount(250);

    QDomDocument document;
    const QDomElement element = written(*setup, document);
    EXPECT_EQ(element.tagName(), "plotSetup");
    EXPECT_EQ(element.attribute("class"), "TPlotSetup");
    EXPECT_EQ(element.attribute("objectName"), "setup");
    // Nobody set a version on this set-up; the writer supplies the value itself.
    EXPECT_EQ(element.attribute("version"), "2");
    EXPECT_EQ(element.attribute("layoutType"), "k2x3");
    EXPECT_EQ(element.elementsByTagName("plotSettings").size(), 2);
    const QString text = document.toString(1);

    // Read back, attributes reversed, into a set-up of a second method with gates of the same names.
    QDomDocument reversedDocument;
    const QDomElement reversed = reversedAttributes(reversedDocument, element);
    reversedDocument.appendChild(reversed);
    // The gates here are different objects with the same names. Linking must end at these and not
    // at the first method's, which proves that the name from the document decides.
    TAnalysisMethod other;
    TGate* otherG1 = addGate(other.gateManager(), "G1", 4);
    TGate* otherG2 = addGate(other.gateManager(), "G2", 5);
    auto* copy = new TPlotSetupV1(&other);
    // Two records for two elements, with names of their own that the reading has to replace.
    addRecord(*copy, "old1");
    addRecord(*copy, "old2");
    copy->readXML(reversedDocument, reversedDocument.documentElement(), QVariant());
    EXPECT_EQ(copy->records().at(0)->gate(), nullptr) << "gates are linked only by the second pass";
    copy->resolveXML(reversedDocument, reversedDocument.documentElement(), QVariant());
    EXPECT_EQ(copy->records().at(0)->gate(), otherG1);
    EXPECT_EQ(copy->records().at(0)->backgroundGate(), otherG2);
    EXPECT_EQ(copy->records().at(1)->name(), "P<&>\"2");
    EXPECT_EQ(copy->layoutType(), TPlotSetupV1::k2x3);

    QDomDocument again;
    // The comparison comes after the second pass, when the copy's gates are linked and written
    // under the same names as in the original.
    EXPECT_EQ(canonical(written(*copy, again)), canonical(element));

    // The text is well-formed XML for a validator of its own.
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // Comes last because GTEST_SKIP leaves the test at once; by now the checks that need no
    // external tool have run.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint not installed";
    QTemporaryDir dir;
    QFile file(dir.filePath("setup.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing flushes the text to disk before the other process opens the file.
    file.close();
    QProcess lint;
    lint.start(xmllint, {"--noout", file.fileName()});
    // A process that did not finish has no meaningful exit code, so the test stops here in that
    // case.
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(PlotSetup, ACloneCopiesTheLayoutAndRecordsAndRelinksGatesByName)
{
    TAnalysisMethod source;
    TGate* g1 = addGate(source.gateManager(), "G1", 4);
    TGate* g2 = addGate(source.gateManager(), "G2", 5);
    TGate* only = addGate(source.gateManager(), "OnlyHere", 6);
    auto* setup = new TPlotSetupV1(&source);
    setup->setLayoutType(TPlotSetupV1::k3x3);
    QDomDocument document;
    // Reading is used to give the set-up a version. It happens before records are added, so
    // nothing else is affected.
    setup->readXML(document, parsedElement(document, "<plotSetup version='1.5'/>"), QVariant());
    TPlotSettings2* first = addRecord(*setup, "P01");
    first->setGate(g1);
    first->setBackgroundGate(g2);
    first->setXsPar("FSC-HLin");
    TPlotSettings2* second = addRecord(*setup, "P02");
    second->setGate(only);
    addRecord(*setup, "P03");

    TAnalysisMethod target;
    // The same names at other indices, 7 and 8 where the source has 4 and 5, so a link made by
    // index would fail.
    TGate* t1 = addGate(target.gateManager(), "G1", 7);
    TGate* t2 = addGate(target.gateManager(), "G2", 8);

    // The clone has no parent, so the smart pointer is its only owner. The pointer obtained from
    // toV1() below is the same object and must not be deleted.
    std::unique_ptr<TPlotSetup> cloned(setup->clone(target.gateManager()));
    ASSERT_NE(cloned, nullptr);
    TPlotSetupV1* copy = cloned->toV1();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->layoutType(), TPlotSetupV1::k3x3);
    EXPECT_EQ(QList<int>({copy->rows(), copy->columns(), copy->plateRow()}), QList<int>({3, 3, 2}));
    EXPECT_EQ(copy->version(), "") << "the version text is not copied";
    ASSERT_EQ(copy->records().size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // Each record is a new object with the clone as parent, so either set-up can be destroyed
        // without harming the other.
        EXPECT_NE(copy->records().at(i), setup->records().at(i));
        EXPECT_EQ(copy->records().at(i)->parent(), copy);
        EXPECT_EQ(copy->records().at(i)->name(), setup->records().at(i)->name());
    }
    EXPECT_EQ(copy->records().at(0)->xsPar(), "FSC-HLin");
    EXPECT_EQ(copy->records().at(0)->gate(), t1);
    EXPECT_EQ(copy->records().at(0)->backgroundGate(), t2);
    // The old link must not be carried over: it would point at a gate of another method.
    EXPECT_EQ(copy->records().at(1)->gate(), nullptr) << "no gate of that name in the new manager";
    EXPECT_EQ(copy->records().at(2)->gate(), nullptr);
    EXPECT_EQ(first->gate(), g1) << "the source keeps its gates";
    EXPECT_EQ(second->gate(), only);

    // Without a manager there is nowhere to look up a name, so even the records that had gates
    // come out without any.
    std::unique_ptr<TPlotSetup> unbound(setup->clone(nullptr));
    EXPECT_EQ(unbound->toV1()->records().at(0)->gate(), nullptr);
    EXPECT_EQ(unbound->toV1()->records().at(0)->backgroundGate(), nullptr);
}

TEST(PlotSetup, TheDumpNamesEachPlotItsGateAndTheGatesMethod)
{
    // Must exist before the dump runs, since the expectations read the lines it has collected.
    TTraceRecorder trace;
    TAnalysisMethod method;
    method.setName(0, "Alpha");
    TGate* gate = addGate(method.gateManager(), "G1", 4);
    // A manager outside any method: its gate has a name to print, but the method part of the line
    // has to fall back to "none".
    TGateManager looseManager;
    TGate* loose = addGate(&looseManager, "Loose", 4);

    // Declared after the gates' owners and therefore destroyed before them.
    TPlotSetupV1 setup;
    addRecord(setup, "P01")->setGate(gate);
    addRecord(setup, "P02");
    addRecord(setup, "P03")->setGate(loose);
    setup.test();
    EXPECT_EQ(trace.lines, QStringList({"*** TPlotSetupV1::test", "plot P01 gate G1 gateMeth Alpha",
                                        "plot P02 gate none gateMeth none", "plot P03 gate Loose gateMeth none"}));

    trace.lines.clear();
    TPlotSetup plain;
    plain.test();
    // The base has nothing to dump and does not even print the heading line.
    EXPECT_TRUE(trace.lines.isEmpty());
}
