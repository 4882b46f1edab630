// Older method documents brought to the current form, and the one channel-name map.
#include "MethodFixtures.h"

#include "model/TChannelNames.h"
#include "regions/TAnalysisMethodXMLConverter.h"

#include <gtest/gtest.h>

namespace
{
// Parses test XML with namespace processing on, which is the true argument. Malformed input fails
// the calling test and prints the text, but the test goes on, since EXPECT does not stop it.
QDomDocument parsed(const QByteArray& bytes)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(bytes, true)) << bytes.constData();
    return document;
}

// Converts the document in place, so callers look at the same QDomDocument afterwards and fetch
// the root again, because its tag may have changed. With no names given, parameter numbers are
// looked up in the built-in channel list.
bool convert(QDomDocument& document, const QStringList& names = {})
{
    TAnalysisMethodXMLConverter converter;
    QDomElement root = document.documentElement();
    return converter.convert(document, root, names);
}

// Takes the first match in document order at whatever depth it lies. A tag that is not there gives
// a null element, whose attributes read as empty strings.
QDomElement first(const QDomDocument& document, const char* tag)
{
    return document.elementsByTagName(QLatin1String(tag)).at(0).toElement();
}
} // namespace

TEST(MethodConverter, NamesAndRules)
{
    // The kind picks the function under test. Name and Text rows pass a string to be mapped, while
    // Default and Listed rows hold a number as text, looked up in the built-in list or in
    // runNames.
    enum Kind
    {
        Name,
        Text,
        Default,
        Listed
    };
    const QStringList runNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The rows fix the reach of each rule. FS-P changes but fs-p does not, so case matters. FL1 is
    // replaced as a whole name and stays in FL1-P-A, whereas YLW and NI2 are also replaced as
    // parts of YLW-NI2-X. Of X-A-A just the last -A grows to -ALin. In running text, names outside
    // parentheses stay, and (FSC-A) changes when the text also ends in such a name.
    const struct
    {
        Kind kind;
        const char* input;
        const char* expected;
    } cases[] = {
        {Name, "FS-P", "FSC-HLin"},          {Name, "FS-W", "FSC-WLin"},
        {Name, "FL1-P", "YEL-B-HLin"},       {Name, "FL1-W", "YEL-B-WLin"},
        {Name, "FL2-P", "RED-B-HLin"},       {Name, "FL2-W", "RED-B-WLin"},
        {Name, "FS-PL", "FSC-HLog"},         {Name, "FL1-PL", "YEL-B-HLog"},
        {Name, "FL2-PL", "RED-B-HLog"},      {Name, "FS", "FSC-HLin"},
        {Name, "FL1", "YEL-B-HLin"},         {Name, "FL2", "RED-B-HLin"},
        {Name, "YLW-HLog", "YEL-HLog"},      {Name, "NI2-A", "NIR2-ALin"},
        {Name, "RD2-W", "RED2-W"},           {Name, "FSC-HLin", "FSC-HLin"},
        {Name, "FL3-P", "FL3-P"},            {Name, "fs-p", "fs-p"},
        {Name, "YLW-NI2-X", "YEL-NIR2-X"},   {Name, "X-A-A", "X-A-ALin"},
        {Name, "FL1-P-A", "FL1-P-ALin"},     {Name, "", ""},
        {Text, "Area (NI2-A)", "Area (NIR2-ALin)"},
        {Text, "YLW-HLin (FSC)", "YLW-HLin (FSC)"},
        {Text, "a (YLW-H) b (RD2-H)", "a (YEL-H) b (RED2-H)"},
        {Text, "x (FSC-A) y (SSC-A)", "x (FSC-ALin) y (SSC-ALin)"},
        {Text, "x (FSC-A) y", "x (FSC-A) y"},
        {Text, "FSC-A", "FSC-A"},
        {Default, "0", "FSC-HLin"},          {Default, "2", "GRN-HLog"},
        {Default, "16", "TIME"},             {Default, "19", "NIR2-W"},
        {Default, "20", ""},                 {Default, "-1", ""},
        {Listed, "2", "C"},                  {Listed, "3", ""},
        {Listed, "-1", ""},
    };
    for (const auto& c : cases)
    {
        const QString input = QString::fromUtf8(c.input);
        QString result;
        switch (c.kind)
        {
        case Name:
            result = TChannelNames::mapped(input);
            // The static helper of the method class has to agree with the channel map, so a rule
            // added to one of them alone fails here.
            EXPECT_EQ(TAnalysisMethod::convertParameterName(input), result) << c.input;
            break;
        case Text:
            result = TChannelNames::mappedInText(input);
            EXPECT_EQ(TAnalysisMethod::convertShortName(input), result) << c.input;
            break;
        case Default:
            // Index 19 still has a name, while 20 and -1 lie outside the list and give an empty
            // name instead of an error.
            result = TChannelNames::parameterName(input.toInt(), {});
            break;
        case Listed:
            result = TChannelNames::parameterName(input.toInt(), runNames);
            break;
        }
        // The kind prints as its number in a failure message, from 0 for Name to 3 for Listed.
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.kind << " " << c.input;
    }
}

TEST(MethodConverter, AnOlderDocumentGetsNamedParametersAndTheCurrentRoot)
{
    QDomDocument document = parsed(fixtureBytes("plenwick_method.xml"));
    EXPECT_TRUE(convert(document));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "ZarvoQuorlaMethod");
    EXPECT_EQ(root.attribute("appName"), "ZarvoPlenwick");
    const QDomElement method = first(document, "analysisMethod");
    // The numeric attribute has to go once the name is written, so that a converted document does
    // not carry two statements of the same parameter. GRN-HLog is entry 2 of the built-in list.
    EXPECT_FALSE(method.hasAttribute("meanParameter"));
    EXPECT_EQ(method.attribute("meanParamString"), "GRN-HLog");
    const QDomElement region = first(document, "region");
    EXPECT_FALSE(region.hasAttribute("xPar"));
    EXPECT_EQ(region.attribute("xsPar"), "NIR2-W");
    // An attribute written with an empty value and one never written both read as an empty string,
    // so hasAttribute is needed to tell them apart.
    EXPECT_TRUE(region.hasAttribute("ysPar"));
    EXPECT_EQ(region.attribute("ysPar"), "");
    const QDomElement settings = first(document, "plotSettings");
    EXPECT_EQ(settings.attribute("xsPar"), "GRN-HLog");
    EXPECT_EQ(settings.attribute("ysPar"), "NIR2-W");
    const QDomElement stat = first(document, "stat");
    EXPECT_FALSE(stat.hasAttribute("param"));
    EXPECT_TRUE(stat.hasAttribute("paramStr"));
    EXPECT_EQ(stat.attribute("paramStr"), "");
}

TEST(MethodConverter, TheRunsNamesNameTheNumbersWhenGiven)
{
    QDomDocument document = parsed(fixtureBytes("plenwick_method.xml"));
    EXPECT_TRUE(convert(document, {"P0", "P1", "P2"}));
    EXPECT_EQ(first(document, "analysisMethod").attribute("meanParamString"), "P2");
    // The number that gives NIR2-W from the built-in list lies beyond these three names. The
    // result is empty, so a given list replaces the built-in one and does not fall back to it.
    EXPECT_EQ(first(document, "region").attribute("xsPar"), "");
    EXPECT_EQ(first(document, "plotSettings").attribute("xsPar"), "P2");
}

TEST(MethodConverter, AnOlderDocumentThatStopsHalfWayKeepsItsRoot)
{
    // Each document lacks something the conversion needs, or has an empty number. The result is
    // then false and the old root tag stays, so a caller that checks the tag still sees an
    // unconverted document.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"gate manager without region manager",
         "<ZarvoPlenwickMethod><analysisMethod meanParameter='1'><gateManager/></analysisMethod>"
         "</ZarvoPlenwickMethod>"},
        {"empty mean parameter", "<ZarvoPlenwickMethod><analysisMethod meanParameter=''/></ZarvoPlenwickMethod>"},
        {"empty region number",
         "<ZarvoPlenwickMethod><analysisMethod><gateManager><regionManager><region xPar=''/></regionManager>"
         "</gateManager></analysisMethod></ZarvoPlenwickMethod>"},
        {"empty stat number",
         "<ZarvoPlenwickMethod><analysisMethod><statTemplate><stat param=''/></statTemplate></analysisMethod>"
         "</ZarvoPlenwickMethod>"},
        {"no method", "<ZarvoPlenwickMethod/>"},
    };
    for (const auto& c : cases)
    {
        QDomDocument document = parsed(c.bytes);
        EXPECT_FALSE(convert(document)) << c.what;
        EXPECT_EQ(document.documentElement().tagName(), "ZarvoPlenwickMethod") << c.what;
    }
    // A number that is none reads as parameter 0.
    QDomDocument document = parsed("<ZarvoPlenwickMethod><analysisMethod meanParameter='x'/></ZarvoPlenwickMethod>");
    // Unlike the empty attribute above, which stops the conversion, text that is no number passes
    // as 0, and entry 0 is FSC-HLin.
    EXPECT_TRUE(convert(document));
    EXPECT_EQ(first(document, "analysisMethod").attribute("meanParamString"), "FSC-HLin");
}

TEST(MethodConverter, ACurrentDocumentHasItsOldChannelNamesMapped)
{
    // The values mix old and current names. In requiredParams, " FS ;;YLW-H;" is split at the
    // semicolons, trimmed and freed of blank parts before mapping, which gives "FSC-HLin;YEL-H".
    const QByteArray bytes =
        "<ZarvoQuorlaMethod version='2.0'><analysisMethod meanParamString='FL1-PL' requiredParams=' FS ;;YLW-H;'>"
        "<gateManager><regionManager><region xsPar='NI2-A' ysPar='FSC-HLin'/></regionManager></gateManager>"
        "<plotSetup><plotSettings xsPar='RD2-W' ysPar=''/></plotSetup>"
        "<statTemplate><stat paramStr='FL2'/></statTemplate></analysisMethod></ZarvoQuorlaMethod>";
    QDomDocument document = parsed(bytes);
    // The list of names serves to resolve numbers. A current document already stores names, so the
    // list has no effect here.
    EXPECT_TRUE(convert(document, {"ignored"}));
    const QDomElement method = first(document, "analysisMethod");
    EXPECT_EQ(method.attribute("meanParamString"), "YEL-B-HLog");
    EXPECT_EQ(method.attribute("requiredParams"), "FSC-HLin;YEL-H");
    EXPECT_EQ(first(document, "region").attribute("xsPar"), "NIR2-ALin");
    EXPECT_EQ(first(document, "region").attribute("ysPar"), "FSC-HLin");
    EXPECT_EQ(first(document, "plotSettings").attribute("xsPar"), "RED2-W");
    EXPECT_EQ(first(document, "stat").attribute("paramStr"), "RED-B-HLin");
}

TEST(MethodConverter, ACurrentDocumentWithoutOldNamesStaysAsItWas)
{
    const QByteArray bytes =
        "<ZarvoQuorlaMethod version='2.0'><analysisMethod meanParamString='GRN-HLog' requiredParams='A;B'>"
        "<gateManager><regionManager><region xsPar='FSC-HLin'/></regionManager></gateManager>"
        "</analysisMethod></ZarvoQuorlaMethod>";
    QDomDocument document = parsed(bytes);
    // Taken before the call, because the conversion edits this same tree.
    const QString before = canonical(document.documentElement());
    EXPECT_TRUE(convert(document));
    EXPECT_EQ(canonical(document.documentElement()), before);
}

TEST(MethodConverter, PlotSettingsInsideLayoutsAreMapped)
{
    // Layouts hold plot settings as XML text inside an attribute, so they need a parse of their
    // own.
    const QString good = QStringLiteral("<plotSettings xsPar=\"YLW-HLog\" ysPar=\"FS\"/>");
    const QString bad = QStringLiteral("<plotSettings xsPar=\"YLW-HLog\"");
    const QString converted = TAnalysisMethodXMLConverter::convertPlotSettingsText(good);
    QDomDocument settings;
    // The converted text may come back with or without a Root wrapper. Adding one where it is
    // absent lets the next line find plotSettings as the first child either way.
    ASSERT_TRUE(settings.setContent(converted.contains("<Root>") ? converted : "<Root>" + converted + "</Root>"));
    const QDomElement element = settings.documentElement().firstChildElement();
    EXPECT_EQ(element.attribute("xsPar"), "YEL-HLog");
    EXPECT_EQ(element.attribute("ysPar"), "FSC-HLin");
    // Text that does not parse comes back unchanged, so one damaged plot does not lose its stored
    // settings.
    EXPECT_EQ(TAnalysisMethodXMLConverter::convertPlotSettingsText(bad), bad);

    // Builds the item through QDom so that the quotes and angle brackets of the nested XML are
    // escaped in the attribute. The indent of -1 adds no line breaks.
    auto layout = [](const QString& plotSettings)
    {
        QDomDocument holder;
        QDomElement item = holder.createElement("Item");
        item.setAttribute("ItemType", "Plot");
        item.setAttribute("PlotSettings", plotSettings);
        holder.appendChild(item);
        return QStringLiteral("<Template><Workspace><Items><Group>%1</Group></Items></Workspace></Template>")
            .arg(holder.toString(-1).trimmed());
    };
    // The three layouts go in with one arg call, which fills the markers in a single pass, so a
    // percent sign inside a layout is not taken for a marker.
    const QByteArray bytes = QStringLiteral("<ZarvoQuorlaMethod><analysisMethod>%1<PrintTemplate>%2</PrintTemplate>"
                                            "<PrintTemplateHeader>%3</PrintTemplateHeader></analysisMethod>"
                                            "</ZarvoQuorlaMethod>")
                                 .arg(layout(good), layout(bad), layout(good))
                                 .toUtf8();
    QDomDocument document = parsed(bytes);
    EXPECT_TRUE(convert(document));
    // The items come in document order: the layout itself, the body layout with the damaged
    // settings, then the header layout. The damaged one must not make the whole conversion fail.
    const QDomNodeList items = document.elementsByTagName("Item");
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items.at(0).toElement().attribute("PlotSettings").contains("YEL-HLog"));
    EXPECT_EQ(items.at(1).toElement().attribute("PlotSettings"), bad);
    EXPECT_EQ(items.at(2).toElement().attribute("PlotSettings"), good) << "header layouts are not converted";
}
