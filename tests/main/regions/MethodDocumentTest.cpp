// Method documents: writing, reading, the file and data-set read paths and what they report.
#include "MethodFixtures.h"

#include "model/TModelNotices.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateListItem.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "support/TTraceRecorder.h"

#include <QDir>
#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Records every notice the model has for the operator.
struct DialogLog
{
    // Notices in the order they were raised. Tests check the size before calling first(), which
    // must not be used on an empty list.
    QList<TModelNotices::Notice> asked;
    // The handler captures this, so a log must stay where it was built and not be copied or moved.
    // Being declared after asked, the handler is destroyed first and the list outlives it.
    TModelNotices::Scoped notices{[this](const TModelNotices::Notice& notice) { asked.append(notice); }};
};

// Gives the text as it would stand in a method file. The stream buffers its output, so without the
// flush the returned bytes could be cut short or empty.
QByteArray fileText(TAnalysisTreeModel& model, TAnalysisMethod* method)
{
    QByteArray bytes;
    QTextStream stream(&bytes);
    model.writeMethod(method, stream);
    stream.flush();
    return bytes;
}

// Gives the text as stored in a data set, built as a QDom tree and indented by one space. Its
// attribute order is not fixed, so tests compare it through canonicalText and not byte by byte.
QByteArray dataSetText(TAnalysisTreeModel& model, TAnalysisMethod* method)
{
    QDomDocument document;
    model.writeMethodDocument(document, method);
    return document.toByteArray(1);
}

// A short write counts as failure. The file is closed when the function returns, so a reader may
// open the path straight after.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A method with every field of its own element set, regions, gates and stats.
TAnalysisMethod* fullMethod(TAnalysisTreeModel& model)
{
    auto* method = new TAnalysisMethod;
    method->setName(0, "Full");
    method->setMetric(TAnalysisMethod::kGeometricMean);
    method->setMeanParamString("GRN-HLog");
    method->setLogDisplay(true);
    method->setRequiredParams({"FSC-HLin", "GRN-HLog"});
    method->setControlList({TWellLocation(0, 0), TWellLocation(0, 1), TWellLocation(7, 11)});
    auto* region = new TRectRegion;
    region->setName("R1");
    region->setParameters("FSC-HLin", "SSC-HLin");
    region->setXRange(0, 1000);
    method->regionManager()->setRegion(region, 0);
    auto* gate = new TGate;
    gate->setName("G1");
    gate->setDefinition("R1");
    method->gateManager()->setGate(gate, 0);
    auto* control = new TGate;
    control->setName("G2");
    control->setDefinition("NOT R1");
    // Slot 5 leaves a gap after slot 0. The list of gates still shows two entries, since empty
    // slots get no item.
    method->gateManager()->setGate(control, 5);
    // The document stores these two gates by name, so they are put into the gate manager first,
    // where a reader can find them again.
    method->setStatGate(gate);
    method->setControlGate(control);
    method->setLayoutSettings(layoutText("Layout"));
    method->setPrintHeaderTemplates({layoutText("Header")});
    method->setPrintBodyTemplates({layoutText("Body1"), layoutText("Body2")});
    // The empty footer list checks that no layouts read back as an empty list, and not as one
    // blank layout.
    method->setPrintFooterTemplates({});
    model.appendTopLevelItem(method);
    return method;
}
} // namespace

TEST(MethodDocument, AWrittenMethodReadsBackWithEveryField)
{
    TTraceRecorder trace;
    TAnalysisTreeModel model;
    TAnalysisMethod* method = fullMethod(model);
    // Taken before the second method exists, as the reference for the comparisons at the end.
    const QByteArray first = dataSetText(model, method);

    TAnalysisMethod* read = model.readMethod(first, {});
    ASSERT_NE(read, nullptr) << trace.lines.join('\n').toStdString();
    // The model still holds the original under the name Full, so the copy gets the next free
    // number, 2.
    EXPECT_EQ(read->name(0), "Full-2");
    EXPECT_EQ(read->metric(), TAnalysisMethod::kGeometricMean);
    EXPECT_EQ(read->meanParamString(), "GRN-HLog");
    EXPECT_TRUE(read->logDisplay());
    EXPECT_EQ(read->requiredParams(), method->requiredParams());
    EXPECT_EQ(read->controlList(), method->controlList());
    EXPECT_FLOAT_EQ(read->version(), 2.0f);
    EXPECT_EQ(read->layoutSettings(), layoutText("Layout"));
    EXPECT_EQ(read->printHeaderTemplates(), QStringList{layoutText("Header")});
    EXPECT_EQ(read->printBodyTemplates(), QStringList({layoutText("Body1"), layoutText("Body2")}));
    EXPECT_TRUE(read->printFooterTemplates().isEmpty());
    ASSERT_NE(read->statGate(), nullptr);
    EXPECT_EQ(read->statGate()->name(), "G1");
    // The stat gate must be resolved inside the copy. A pointer to the gate of the same name in
    // the original would pass the name check above but tie the two methods together.
    EXPECT_EQ(read->statGate()->gateManager(), read->gateManager());
    ASSERT_NE(read->controlGate(), nullptr);
    EXPECT_EQ(read->controlGate()->name(), "G2");
    ASSERT_NE(read->regionManager()->findRegion("R1"), nullptr);
    ASSERT_EQ(read->gateListItem()->childCount(), 2);
    EXPECT_EQ(read->gateListItem()->child(1)->name(0), "G2");
    ASSERT_EQ(read->regionListItem()->childCount(), 1);
    EXPECT_EQ(read->regionListItem()->child(0)->name(0), "R1");
    // Reading has two effects on the model: the new method becomes the current one, and it is
    // appended as the last child of the root.
    EXPECT_EQ(model.currentMethod(), read);
    EXPECT_EQ(model.rootItem()->child(model.rootItem()->childCount() - 1), read);

    // Written again under the first name, the tree is the same.
    read->setName(0, "Full");
    EXPECT_EQ(canonicalText(dataSetText(model, read)), canonicalText(first));
    // The file text and the data-set text differ in prolog and attribute order, but they must hold
    // the same tree.
    EXPECT_EQ(canonicalText(fileText(model, read)), canonicalText(first));
}

TEST(MethodDocument, GatesRegionsAndStatsSurviveTwoRoundTrips)
{
    // Gates come before the regions that their definitions name, and indexes have gaps: gates at 0
    // and 4, regions at 0, 3 and 23. The reader therefore has to keep the slots as stored and
    // cannot number the entries afresh. The last stat has neither a region nor a gate attribute.
    const QByteArray source =
        "<ZarvoQuorlaMethod version='2.0'><analysisMethod analysisName='Stats' metric='kCount' statGate='G2'>"
        "<gateManager class='TGateManager' objectName=''>"
        "<gate class='TGate' objectName='' gateIndex='0' gateName='G1' definition='R1 AND NOT Q1' colorGate='true'"
        " color='#00ff00'/>"
        "<gate class='TGate' objectName='' gateIndex='4' gateName='G2' definition='R1 OR R2' colorGate='false'"
        " color='#0000ff'/>"
        "<regionManager class='TRegionManager' objectName='regionManager'>"
        "<region class='TRectRegion' objectName='' regionName='R1' type='rectangle' regionIndex='0' color='#ff0000'"
        " xMin='0' xMax='1000' yMin='0' yMax='1000' xsPar='FSC-HLin' ysPar='SSC-HLin'/>"
        "<region class='THistRegion' objectName='' regionName='R2' type='histogram' regionIndex='3' color='#ff00ff'"
        " xMin='0' xMax='4' yMin='0' yMax='1' xsPar='GRN-HLog' ysPar=''/>"
        "<region class='TQuadRegion' objectName='' regionName='Q1' type='QuadStat' regionIndex='23' color='#000000'"
        " xMin='0' xMax='1000' yMin='0' yMax='1000' xsPar='FSC-HLin' ysPar='SSC-HLin'/>"
        "</regionManager></gateManager>"
        "<plotSetup><plotSettings name='Plot 1' xsPar='FSC-HLin' ysPar='SSC-HLin'/></plotSetup>"
        "<statTemplate><showStat showItem.0='1' showItem.1='1' showItem.2='0' showItem.3='1' showItem.4='0'"
        " showItem.5='1' showItem.6='1' showItem.7='0' showItem.8='1'/>"
        "<visualItem visualOrder='2,0,1,3,4,5,6,7,8'/>"
        "<stat index='0' statName='R1.Mean' metric='2' units='' regionName='R1' quadRegion='0' paramStr='GRN-HLog'"
        " gateName='G1' expression=''/>"
        "<stat index='0' statName='Q1.UL' metric='0' units='%' regionName='Q1' quadRegion='1' paramStr=''"
        " gateName='G2' expression=''/>"
        "<stat index='0' statName='Ratio' metric='6' units='' quadRegion='0' paramStr='' expression='[[R1.Mean]] * 2'/>"
        "</statTemplate></analysisMethod></ZarvoQuorlaMethod>";
    TTraceRecorder trace;
    TAnalysisTreeModel model;
    TAnalysisMethod* first = model.readMethod(source, {});
    ASSERT_NE(first, nullptr);
    // The first written text is the reference and not the source, because the writer may add
    // attributes that the source leaves out.
    const QByteArray once = dataSetText(model, first);
    TAnalysisMethod* second = model.readMethod(once, {});
    ASSERT_NE(second, nullptr);
    // The first method still holds the name Stats in this model, so the second was renamed on
    // reading. Setting the name back leaves real losses as the only differences.
    second->setName(0, "Stats");
    const QByteArray twice = dataSetText(model, second);
    EXPECT_EQ(canonicalText(twice), canonicalText(once));

    EXPECT_EQ(second->gateManager()->findGate("G1")->definition(), "R1 AND NOT Q1");
    EXPECT_TRUE(second->gateManager()->findGate("G1")->isColorGate());
    EXPECT_EQ(second->gateManager()->findGate("G2")->gateIndex(), 4);
    // Compares pointers, so the stat gate is the very object in the second method's manager, not
    // an equal copy.
    EXPECT_EQ(second->statGate(), second->gateManager()->findGate("G2"));
    ASSERT_NE(second->regionManager()->regionAt(23), nullptr);
    EXPECT_EQ(second->regionManager()->regionAt(23)->name(), "Q1");
    EXPECT_EQ(second->regionManager()->regionAt(3)->xParameter(), "GRN-HLog");
    EXPECT_EQ(second->statTemplate()->rowCount(), 4) << "the Show row and three stats";

    QDomDocument document;
    document.setContent(twice);
    const QDomElement stats = document.elementsByTagName("statTemplate").at(0).toElement();
    ASSERT_FALSE(stats.isNull());
    // The order and the flags of the shown items are not in default form, so a writer that dropped
    // what it had read would not give these values by chance.
    EXPECT_EQ(stats.firstChildElement("visualItem").attribute("visualOrder"), "2,0,1,3,4,5,6,7,8");
    EXPECT_EQ(stats.firstChildElement("showStat").attribute("showItem.2"), "0");
    EXPECT_EQ(stats.firstChildElement("showStat").attribute("showItem.3"), "1");
    QStringList rows;
    // Asking for siblings by tag passes over showStat and visualItem. The stats in the source
    // carry index 0 throughout, so their position alone gives the order checked below.
    for (QDomElement stat = stats.firstChildElement("stat"); !stat.isNull(); stat = stat.nextSiblingElement("stat"))
        rows.append(QStringList({stat.attribute("statName"), stat.attribute("metric"), stat.attribute("regionName"),
                                 stat.attribute("quadRegion"), stat.attribute("paramStr"), stat.attribute("gateName"),
                                 stat.attribute("expression")})
                        .join('|'));
    // The Ratio row shows that the absent region and gate names come out as empty fields and that
    // the expression survives unchanged.
    EXPECT_EQ(rows, QStringList({"R1.Mean|2|R1|0|GRN-HLog|G1|", "Q1.UL|0|Q1|1||G2|", "Ratio|6||0|||[[R1.Mean]] * 2"}));
}

TEST(MethodDocument, TheMethodElementCarriesItsAttributes)
{
    TAnalysisTreeModel model;
    TAnalysisMethod* method = fullMethod(model);
    QDomDocument document;
    document.setContent(dataSetText(model, method));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "ZarvoQuorlaMethod");
    EXPECT_EQ(root.attribute("version"), "2.0");
    const QDomElement element = root.firstChildElement("analysisMethod");
    EXPECT_EQ(element.attribute("class"), "TAnalysisMethod");
    EXPECT_TRUE(element.hasAttribute("objectName"));
    EXPECT_EQ(element.attribute("analysisName"), "Full");
    EXPECT_EQ(element.attribute("metric"), "kGeometricMean");
    EXPECT_EQ(element.attribute("logDisplay"), "true");
    EXPECT_EQ(element.attribute("requiredParams"), "FSC-HLin;GRN-HLog");
    EXPECT_EQ(element.attribute("statGate"), "G1");
    EXPECT_EQ(element.attribute("controlGate"), "G2");
    // Wells are written as pairs of numbers joined by a comma, with a semicolon between wells.
    EXPECT_EQ(element.attribute("controlList"), "0,0;0,1;7,11");
    // The order of the child elements is part of the check, so the tags are gathered in sequence
    // and compared as a list.
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child.tagName());
    children.removeAll("statTemplate"); // written only when the template has rows
    EXPECT_EQ(children, QStringList({"gateManager", "plotSetup", "Template", "PrintTemplateHeader",
                                     "PrintTemplate", "PrintTemplateFooter"}));
    // The body layouts are nested in one PrintTemplate element. The search starts from there,
    // since the method's own layout is also a Template element.
    EXPECT_EQ(element.firstChildElement("PrintTemplate").elementsByTagName("Template").size(), 2);

    // No control wells: no attribute; no body layouts: no print elements, even with header layouts.
    TAnalysisMethod plain;
    plain.setPrintHeaderTemplates({layoutText("Header")});
    // 42 matches no metric, and such a value is written as the word None and not as a number.
    plain.setMetric(42);
    QDomDocument second;
    plain.writeDocument(second);
    const QDomElement bare = second.documentElement().firstChildElement("analysisMethod");
    EXPECT_FALSE(bare.hasAttribute("controlList"));
    EXPECT_EQ(bare.attribute("metric"), "None");
    EXPECT_EQ(bare.attribute("statGate"), "");
    EXPECT_EQ(bare.attribute("requiredParams"), "");
    EXPECT_TRUE(bare.firstChildElement("PrintTemplateHeader").isNull());
    EXPECT_TRUE(bare.firstChildElement("Template").isNull());
}

TEST(MethodDocument, AttributeValuesAreReadAsWritten)
{
    // Metric names are case-sensitive: kmedian and Median give kNone, while no attribute at all
    // gives kPercent. For logDisplay, TRUE and trueish both count as true but yes does not. The
    // list "0,0;;x;1,2" keeps four wells, with default ones in the places of the blank part and
    // the x, so later wells keep their position.
    const struct
    {
        const char* attributes;
        int metric;
        bool logDisplay;
        QStringList required;
        QList<TWellLocation> wells;
    } cases[] = {
        // The conversion on this path drops the blank part before the reader sees it.
        {"metric='kMedian' logDisplay='TRUE' requiredParams=' A ; ;B;;'", TAnalysisMethod::kMedian, true,
         {"A", "B"}, {}},
        {"metric='kmedian' logDisplay='trueish' controlList='0,0;;x;1,2'", TAnalysisMethod::kNone, true, {},
         {TWellLocation(0, 0), TWellLocation(), TWellLocation(), TWellLocation(1, 2)}},
        {"metric='Median' logDisplay='yes'", TAnalysisMethod::kNone, false, {}, {}},
        {"", TAnalysisMethod::kPercent, false, {}, {}},
    };
    for (const auto& c : cases)
    {
        TAnalysisTreeModel model;
        const QByteArray bytes = QByteArray("<ZarvoQuorlaMethod><analysisMethod analysisName='M' ") + c.attributes +
                                 "/></ZarvoQuorlaMethod>";
        TAnalysisMethod* method = model.readMethod(bytes, {});
        ASSERT_NE(method, nullptr) << c.attributes;
        EXPECT_EQ(method->metric(), c.metric) << c.attributes;
        EXPECT_EQ(method->logDisplay(), c.logDisplay) << c.attributes;
        EXPECT_EQ(method->requiredParams(), c.required) << c.attributes;
        EXPECT_EQ(method->controlList(), c.wells) << c.attributes;
        // A document without a version counts as 1.0 on this path and is still read.
        EXPECT_FLOAT_EQ(method->version(), 1.0f) << "no version attribute";
    }
}

TEST(MethodDocument, ABlankRequiredParameterReadsAsAnEmptyName)
{
    TAnalysisTreeModel model;
    QDomDocument document;
    document.setContent(QByteArray("<ZarvoQuorlaMethod><analysisMethod requiredParams=' A ; ;B;;'/></ZarvoQuorlaMethod>"));
    // This call takes a parsed document straight to the reader with no conversion in between. Of "
    // A ; ;B;;" the truly empty parts are skipped, but the single space is kept and then trimmed,
    // so an empty name stands between A and B.
    TAnalysisMethod* method = model.methodFromDocument(document, document.documentElement());
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->requiredParams(), QStringList({"A", "", "B"}));
}

TEST(MethodDocument, ReadingWithoutATreeModelReadsNothing)
{
    TTraceRecorder trace;
    // This method was never added to a model, which the reader needs. It reports that in one trace
    // line and leaves the name and the metric at their defaults.
    TAnalysisMethod method;
    QDomDocument document;
    document.setContent(QByteArray("<ZarvoQuorlaMethod><analysisMethod analysisName='M' metric='kCount'/>"
                                   "</ZarvoQuorlaMethod>"));
    method.readXML(document, document.documentElement().firstChildElement(), QVariant());
    EXPECT_EQ(method.name(0), "noname");
    EXPECT_EQ(method.metric(), TAnalysisMethod::kPercent);
    EXPECT_EQ(trace.lines, QStringList{"TAnalysisMethod::readXML called with no TAnalysisTreeModel"});
}

// QDom keeps attributes in a hash whose order changes with every start of the program; the file writes them
// in name order, so saving a method twice gives the same bytes in any run.
TEST(MethodDocument, TheFileWritesAttributesInNameOrderSoTwoSavesAreIdentical)
{
    TAnalysisTreeModel model;
    TAnalysisMethod* method = fullMethod(model);
    const QByteArray file = fileText(model, method);
    // Equal saves within one run do not prove a fixed order, as the hash order may stay the same
    // until the program ends. The loop below therefore checks the sorting itself.
    EXPECT_EQ(fileText(model, method), file);
    EXPECT_TRUE(
        file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ZarvoQuorlaMethod>\n"));

    // A stream reader reports attributes in the order they stand in the text, which a QDom tree
    // would lose.
    QXmlStreamReader reader(file);
    int elements = 0, attributes = 0;
    while (!reader.atEnd())
    {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        ++elements;
        QStringList names;
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            names.append(attribute.name().toString());
        attributes += int(names.size());
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted) << reader.name().toString().toStdString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // These lower bounds keep the test from passing on an almost empty file, where the loop would
    // have compared next to nothing.
    EXPECT_GT(elements, 5);
    EXPECT_GT(attributes, 20);

    // A value with quotes, line breaks and markup reads back as it was.
    method->setMeanParamString(QStringLiteral("a\"b<c>&d\ne\tf\rg"));
    // XML parsers turn raw line breaks and tabs in an attribute into spaces, so these characters
    // survive only if they are written as character references.
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(fileText(model, method))));
    EXPECT_EQ(document.documentElement().firstChildElement("analysisMethod").attribute("meanParamString"),
              QStringLiteral("a\"b<c>&d\ne\tf\rg"));
}

TEST(MethodDocument, TheFileAndTheDataSetTextAreWellFormedXml)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAnalysisTreeModel model;
    TAnalysisMethod* method = fullMethod(model);
    const QByteArray file = fileText(model, method);
    const QByteArray dataSet = dataSetText(model, method);
    EXPECT_TRUE(file.contains("<!DOCTYPE ZarvoQuorlaMethod"));
    // The document type line belongs to the file form alone. It is the visible difference between
    // the two texts.
    EXPECT_FALSE(dataSet.contains("<!DOCTYPE"));
    const QString filePath = dir.filePath("m.zpk");
    const QString dataPath = dir.filePath("m.xml");
    ASSERT_TRUE(writeFile(filePath, file));
    ASSERT_TRUE(writeFile(dataPath, dataSet));
    for (const QString& path : {filePath, dataPath})
    {
        QProcess python;
        // A parser unrelated to Qt reads both texts, so a mistake shared by Qt's writer and reader
        // cannot hide. The path is a separate argument and needs no quoting inside the script.
        python.start("/usr/bin/python3",
                     {"-c",
                      "import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
                      "assert r.tag=='ZarvoQuorlaMethod' and r.find('analysisMethod') is not None",
                      path});
        // False if python cannot be started or runs past 20 seconds. A parse error or a failed
        // assert in the script shows up as a non-zero exit code instead.
        ASSERT_TRUE(python.waitForFinished(20000));
        EXPECT_EQ(python.exitCode(), 0) << path.toStdString() << python.readAllStandardError().toStdString();
    }
}

TEST(MethodDocument, AnOlderFixtureIsConvertedOnBothReadPaths)
{
    TTraceRecorder trace;
    DialogLog dialogs;
    QTemporaryDir dir;
    const QByteArray bytes = fixtureBytes("plenwick_method.xml");
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = dir.filePath("old.zpk");
    ASSERT_TRUE(writeFile(path, bytes));

    TAnalysisTreeModel model;
    // All three reads go into one model, so the second and third get the suffixes -2 and -3. The
    // order of these lines decides which method gets which name.
    TAnalysisMethod* fromFile = model.openMethodFile(path);
    TAnalysisMethod* fromBytes = model.readMethod(bytes, {});
    TAnalysisMethod* fromRun = model.readMethod(bytes, {"A", "B", "C"});
    ASSERT_NE(fromFile, nullptr) << trace.lines.join('\n').toStdString();
    ASSERT_NE(fromBytes, nullptr);
    ASSERT_NE(fromRun, nullptr);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(fromFile->name(0), "Old Method");
    EXPECT_EQ(fromBytes->name(0), "Old Method-2");
    EXPECT_EQ(fromRun->name(0), "Old Method-3");
    EXPECT_EQ(fromFile->metric(), TAnalysisMethod::kArithmeticMean);
    EXPECT_EQ(fromFile->meanParamString(), "GRN-HLog");
    EXPECT_EQ(fromBytes->meanParamString(), "GRN-HLog");
    // The older document gives the mean parameter by number. With the run's three names, entry 2
    // is C, where the built-in list gives GRN-HLog.
    EXPECT_EQ(fromRun->meanParamString(), "C");

    // The method read with the run's names is left out, because its parameters do not come from
    // the built-in list and would differ from the values expected here.
    for (TAnalysisMethod* method : {fromFile, fromBytes})
    {
        QDomDocument document;
        document.setContent(dataSetText(model, method));
        const QDomElement settings = document.elementsByTagName("plotSettings").at(0).toElement();
        EXPECT_EQ(settings.attribute("xsPar"), "GRN-HLog");
        EXPECT_EQ(settings.attribute("ysPar"), "NIR2-W");
        ASSERT_NE(method->regionManager()->findRegion("R1"), nullptr);
        EXPECT_EQ(method->regionManager()->findRegion("R1")->xParameter(), "NIR2-W");
        // The y number of this region matches no channel, so it becomes an empty name while the
        // region itself is kept.
        EXPECT_EQ(method->regionManager()->findRegion("R1")->yParameter(), "");
        ASSERT_NE(method->statGate(), nullptr);
        EXPECT_EQ(method->statGate()->name(), "G1");
    }
}

TEST(MethodDocument, AnOlderVersionOneDocumentIsRefusedFromAFileButReadFromADataSet)
{
    TTraceRecorder trace;
    DialogLog dialogs;
    QTemporaryDir dir;
    QByteArray bytes = fixtureBytes("plenwick_method.xml");
    // The trailing space in the search text matches just the opening tag with its attributes and
    // leaves the closing tag alone.
    bytes.replace("<ZarvoPlenwickMethod ", "<ZarvoPlenwickMethod version=\"1.0\" ");
    // The extension in capitals is accepted, as the notice below is about the version and not the
    // file type.
    const QString path = dir.filePath("old.ZPK");
    ASSERT_TRUE(writeFile(path, bytes));
    TAnalysisTreeModel model;
    EXPECT_EQ(model.openMethodFile(path), nullptr);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked.first().title, "Zarovo Quorla");
    EXPECT_EQ(dialogs.asked.first().text, "The file is not a Zarovo Quorla Document version 2.0 file.");
    // A refused file must leave no half-read method behind in the model.
    EXPECT_EQ(model.rowCount(), 0);

    // The same bytes pass here, because the version is enforced on the file path and not for a
    // data set. The count of notices stays at one.
    TAnalysisMethod* method = model.readMethod(bytes, {});
    ASSERT_NE(method, nullptr);
    EXPECT_FLOAT_EQ(method->version(), 1.0f);
    EXPECT_EQ(method->meanParamString(), "GRN-HLog");
    EXPECT_EQ(dialogs.asked.size(), 1);
}

TEST(MethodDocument, TheFilePathReportsEveryRefusal)
{
    QTemporaryDir dir;
    const QString current = "<ZarvoQuorlaMethod version='%1'><analysisMethod analysisName='M'/></ZarvoQuorlaMethod>";
    // An empty trace or title means that nothing may be reported in that way. Versions 2.0 and 2.5
    // and an absent version are read, while 1.0 and the word two are refused. A root without a
    // method is refused with neither a trace nor a notice, and a failed conversion is reported
    // like a foreign root tag.
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool read;
        const char* trace; // %1 the path
        const char* title;
        const char* box;
    } cases[] = {
        {"a.zpk", current.arg("2.0").toUtf8(), true, "", "", ""},
        {"b.ZpK", current.arg("2.5").toUtf8(), true, "", "", ""},
        {"c.zpk", "<ZarvoQuorlaMethod><analysisMethod analysisName='M'/></ZarvoQuorlaMethod>", true, "", "", ""},
        {"d.xml", current.arg("2.0").toUtf8(), false, "Cannot open Method file %1", "Zarovo Quorla",
         "Sorry, %1 is not a method file (.zpk)."},
        {"missing.zpk", QByteArray(), false, "Cannot read Method file %1", "Zarovo Quorla",
         "Sorry, the method file %1 cannot be read."},
        {"e.zpk", "<ZarvoQuorlaMethod><analysisMethod>", false,
         "The file\n %1\n appears to have format errors and cannot be read.", "Zarovo Quorla Document",
         "Parse error at line "},
        {"f.zpk", "<Other><analysisMethod/></Other>", false, "The file\n %1\n is not a Zarvo Quorla method file.",
         "", ""},
        {"g.zpk", current.arg("1.0").toUtf8(), false, "", "Zarovo Quorla",
         "The file is not a Zarovo Quorla Document version 2.0 file."},
        {"h.zpk", current.arg("two").toUtf8(), false, "", "Zarovo Quorla",
         "The file is not a Zarovo Quorla Document version 2.0 file."},
        {"i.zpk", "<ZarvoQuorlaMethod version='2.0'/>", false, "", "", ""},
        {"j.zpk",
         "<ZarvoPlenwickMethod><analysisMethod><gateManager/></analysisMethod></ZarvoPlenwickMethod>", false,
         "The file\n %1\n is not a Zarvo Quorla method file.", "", ""},
    };
    for (const auto& c : cases)
    {
        TTraceRecorder trace;
        DialogLog dialogs;
        const QString path = dir.filePath(QLatin1String(c.name));
        // A null array, as in the missing.zpk row, means that the file is not created, so the open
        // itself fails.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        TAnalysisTreeModel model;
        TAnalysisMethod* method = model.openMethodFile(path);
        EXPECT_EQ(method != nullptr, c.read) << c.name;
        // The model is new in each round, so one row means the method was added and zero means the
        // refusal left nothing.
        EXPECT_EQ(model.rowCount(), c.read ? 1 : 0) << c.name;
        // Compares the whole list, so an extra trace line fails the test just as a wrong one does.
        EXPECT_EQ(trace.lines, *c.trace ? QStringList{QString::fromUtf8(c.trace).arg(path)} : QStringList())
            << c.name;
        if (!*c.title)
        {
            // Rows without a title end here, since the checks below call first() on the list of
            // notices.
            EXPECT_TRUE(dialogs.asked.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(dialogs.asked.size(), 1) << c.name;
        EXPECT_EQ(dialogs.asked.first().title, QString::fromUtf8(c.title)) << c.name;
        const QString box = QString::fromUtf8(c.box);
        // Compares the start of the text, because the parse error row gives just the opening words
        // and the position follows them. The path is filled in where the marker exists, as arg
        // warns about a string without one.
        EXPECT_TRUE(dialogs.asked.first().text.startsWith(box.contains("%1") ? box.arg(path) : box))
            << c.name << " " << dialogs.asked.first().text.toStdString();
    }
}

TEST(MethodDocument, TheDataSetPathReportsWhatItCannotRead)
{
    // The same kinds of refusal for bytes from a data set. Broken XML gives a trace and a notice,
    // a foreign root or a failed conversion gives a trace, and a root without a method gives
    // neither.
    const struct
    {
        QByteArray bytes;
        const char* trace;
        int boxes;
    } cases[] = {
        {"<ZarvoQuorlaMethod><analysisMethod>", "The Analysis Method appears to have format errors and cannot be read.",
         1},
        {"<Other><analysisMethod/></Other>", "There was no valid Zarvo Quorla method.", 0},
        {"<ZarvoPlenwickMethod><analysisMethod><gateManager/></analysisMethod></ZarvoPlenwickMethod>",
         "There was no valid Zarvo Quorla method.", 0},
        {"<ZarvoQuorlaMethod/>", "", 0},
    };
    for (const auto& c : cases)
    {
        TTraceRecorder trace;
        DialogLog dialogs;
        TAnalysisTreeModel model;
        // The null run offers no channel names. It must not matter here, as none of these
        // documents gets as far as yielding a method.
        EXPECT_EQ(model.readMethodForRun(c.bytes, nullptr), nullptr) << c.bytes.constData();
        EXPECT_EQ(trace.lines, *c.trace ? QStringList{QString::fromUtf8(c.trace)} : QStringList());
        // Stops the test on a wrong count, so that first() below is not called on an empty list.
        ASSERT_EQ(dialogs.asked.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(dialogs.asked.first().title, "Zarovo Quorla Document");
        }
        EXPECT_EQ(model.rowCount(), 0);
    }
}
