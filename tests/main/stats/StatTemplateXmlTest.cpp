// The "statTemplate" element: what is written, what reads back, how stored values that make no sense are
// taken, and mutated elements read without harm.
#include "StatFixtures.h"

#include <QDomDocument>
#include <QTextStream>

#include <gtest/gtest.h>

#include <random>

namespace
{
// The caller supplies the document because the returned element lives in it. Its old content is
// dropped first, so one document can serve several calls. The element is null when the template
// wrote nothing.
QDomElement writeTemplate(TStatTemplate& t, QDomDocument& document)
{
    document = QDomDocument();
    QDomElement root = document.createElement(QStringLiteral("analysisMethod"));
    document.appendChild(root);
    t.writeXML(document, root, QVariant());
    return root.firstChildElement(QStringLiteral("statTemplate"));
}

// gtest allows ASSERT only in functions that return void. A failure leaves this helper but not the
// calling test, which then goes on with the template unread.
void readTemplate(TStatTemplate& t, const QString& text)
{
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(text)));
    t.readXML(document, document.documentElement(), QVariant());
}

// One line of text for each stat, without the Show row, so two templates compare as strings and a
// failure prints both tables.
QString allRows(const TStatTemplate& t)
{
    QStringList rows;
    for (int r = 1; r < t.rowCount(); ++r)
        rows.append(rowText(t, r));
    return rows.join(QLatin1Char('\n'));
}

// Covers all seven metric codes and a quadrant region; "Q" gives two rows, which makes nine stats.
// "P" with a region and a gate has to stay first and "C" with neither second, as the round trip
// test picks them by position.
void fill(TStatMethod& m)
{
    TStatTemplate& t = *m.statTemplate();
    t.addStat(QStringLiteral("P"), m.r1, m.g1, QString(), TStatTemplate::kPercent, {}, false, QString(), -1);
    t.addStat(QStringLiteral("C"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
    t.addStat(QStringLiteral("M"), m.r1, nullptr, QStringLiteral("GRN-B-HLog"), TStatTemplate::kMean, {}, false,
              QString(), -1);
    t.addStat(QStringLiteral("D"), nullptr, m.g1, QStringLiteral("FSC-HLin"), TStatTemplate::kMedian, {}, false,
              QString(), -1);
    t.addStat(QStringLiteral("K"), nullptr, nullptr, QString(), TStatTemplate::kConcentration, {}, false, QString(), -1);
    t.addStat(QStringLiteral("V"), nullptr, nullptr, QStringLiteral("GRN-B-HLin"), TStatTemplate::kPercentCV, {},
              false, QString(), -1);
    t.addStat(QStringLiteral("Q"), m.q1, m.g1, QString(), TStatTemplate::kCount, {2, 4}, false, QString(), -1);
    // The name has a letter outside ASCII, and the expression has the characters that XML must
    // escape in an attribute: "<", "&" and the quote.
    t.addStat(QString::fromUtf8("µE"), nullptr, nullptr, QString(), TStatTemplate::kCustomExpression, {}, false,
              QStringLiteral("[[M]] / [[A01:C]] * {DILUTION} + 1 < 2 & \"x\""), -1);
}
} // namespace

// Names, codes, regions, gates, quadrants, parameters, expressions, the Show flags and the visual order
// come back; units follow from the code; values are not kept.
TEST(StatTemplateXml, WritingAndReadingBackKeepsEveryField)
{
    TStatMethod m;
    fill(m);
    TStatTemplate& t = *m.statTemplate();
    t.item(0, 3)->setCheckState(Qt::Unchecked);
    t.item(0, 7)->setCheckState(Qt::Unchecked);
    // This order is not its own inverse, so exchanging column and position on the way would show.
    // Columns 0 and 1 keep their places.
    const QList<int> order = {0, 1, 8, 2, 3, 7, 4, 5, 6};
    t.setVisualOrder(order);
    // Gives "P" a value that must not come back; the comparison below therefore blanks 12.5 in the
    // expected text.
    t.item(1, 1)->setData(12.5, Qt::DisplayRole);

    QDomDocument document;
    QDomElement element = writeTemplate(t, document);
    ASSERT_FALSE(element.isNull());
    const QDomElement show = element.firstChildElement(QStringLiteral("showStat"));
    EXPECT_EQ(show.attribute(QStringLiteral("showItem.0")), "1");
    EXPECT_EQ(show.attribute(QStringLiteral("showItem.3")), "0");
    EXPECT_EQ(element.firstChildElement(QStringLiteral("visualItem")).attribute(QStringLiteral("visualOrder")),
              "0,1,8,2,3,7,4,5,6");
    const QDomElement first = element.firstChildElement(QStringLiteral("stat"));
    // The stored index counts stats from 0, although this stat is in row 1 of the model, below the
    // Show row.
    EXPECT_EQ(first.attribute(QStringLiteral("index")), "0");
    EXPECT_EQ(first.attribute(QStringLiteral("regionName")), "R1");
    EXPECT_EQ(first.attribute(QStringLiteral("gateName")), "G1");
    EXPECT_EQ(first.attribute(QStringLiteral("units")), "%");
    const QDomElement second = first.nextSiblingElement(QStringLiteral("stat"));
    EXPECT_FALSE(second.hasAttribute(QStringLiteral("regionName")));
    EXPECT_FALSE(second.hasAttribute(QStringLiteral("gateName")));
    // No quadrant is written as 0, whereas a missing region or gate leaves its attribute out.
    EXPECT_EQ(second.attribute(QStringLiteral("quadRegion")), "0");

    // Stored units are not read: they follow the code.
    for (QDomElement stat = element.firstChildElement(QStringLiteral("stat")); !stat.isNull();
         stat = stat.nextSiblingElement(QStringLiteral("stat")))
        stat.setAttribute(QStringLiteral("units"), QStringLiteral("furlongs"));

    // Built on the same method, because the element holds regions and gates by name only and they
    // have to be found again there.
    TStatTemplate back(&m.method);
    back.readXML(document, element, QVariant());
    EXPECT_EQ(allRows(back), allRows(t).replace(QStringLiteral("|12.5|"), QStringLiteral("||")));
    EXPECT_EQ(back.visualOrder(), order);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(back.isColumnShown(c), c != 3 && c != 7) << c;

    // Write, read, write gives the same element.
    QDomDocument again;
    const QDomElement rewritten = writeTemplate(back, again);
    QDomDocument original;
    const QDomElement written = writeTemplate(t, original);
    // t still holds 12.5 and back holds no value, so equal text also shows that values are not
    // written, and that the altered units did not survive the reading.
    EXPECT_EQ(again.toString(), original.toString());
    EXPECT_FALSE(rewritten.isNull());
    EXPECT_FALSE(written.isNull());
}

TEST(StatTemplateXml, OnlyATemplateWithRowsIsWritten)
{
    // A new template has the Show row and is written with its flags but no stat. clear() removes
    // that row as well, and then there is no element at all.
    TStatTemplate t;
    QDomDocument document;
    QDomElement element = writeTemplate(t, document);
    ASSERT_FALSE(element.isNull());
    EXPECT_TRUE(element.firstChildElement(QStringLiteral("stat")).isNull());
    EXPECT_FALSE(element.firstChildElement(QStringLiteral("showStat")).isNull());
    t.clear();
    EXPECT_TRUE(writeTemplate(t, document).isNull());
}

// The stored order reads as written and completed by the columns it lacks; anything that is then not an
// order of the nine columns reads as 0 to 8.
TEST(StatTemplateXml, AVisualOrderThatIsNoPermutationReadsAsTheIdentity)
{
    const QList<int> identity = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // "2,0,1" is completed by 3 to 8 in rising order. "0,0,1" holds a column twice, and 9 and -1
    // are no columns, so these read as the identity. In "3,,1" the empty piece counts 0, which
    // gives 3,0,1; "x,y" is 0 twice and fails.
    const struct
    {
        const char* stored;
        QList<int> read;
    } cases[] = {
        {"2,0,1", {2, 0, 1, 3, 4, 5, 6, 7, 8}},
        {"8,7,6,5,4,3,2,1,0", {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"", identity},
        {"0,0,1", identity},
        {"9,1", identity},
        {"-1", identity},
        {"x,5", {0, 5, 1, 2, 3, 4, 6, 7, 8}}, // text that is no number counts 0
        {"1,2,3,4,5,6,7,8,0,0", identity},
        {"3,,1", {3, 0, 1, 2, 4, 5, 6, 7, 8}},
        {"x,y", identity},
        {"2147483647", identity},
    };
    for (const auto& c : cases)
    {
        // A new template for each case, so that no order is left over from the one before.
        TStatTemplate t;
        readTemplate(t, QStringLiteral("<statTemplate><visualItem visualOrder=\"%1\"/></statTemplate>")
                            .arg(QString::fromLatin1(c.stored)));
        EXPECT_EQ(t.visualOrder(), c.read) << c.stored;
    }
}

// Names that match nothing, missing or malformed numbers, stats without name and indexes past the end.
TEST(StatTemplateXml, StoredValuesThatMatchNothingReadAsNone)
{
    TStatMethod m;
    TStatTemplate& t = *m.statTemplate();
    readTemplate(t, QStringLiteral(
                        "<statTemplate>"
                        "<showStat showItem.0=\"0\" showItem.1=\"0\" showItem.2=\"0\" showItem.4=\"2\"/>"
                        "<stat statName=\"A\" regionName=\"R9\" gateName=\"G9\" metric=\"abc\"/>"
                        "<stat metric=\"1\"/><stat statName=\"\" metric=\"1\"/>"
                        "<stat statName=\"B\" metric=\"9\"/>"
                        "<stat statName=\"C\" metric=\"1\" index=\"100000000\" quadRegion=\"zz\"/>"
                        "<stat statName=\"D\" metric=\"\" index=\"1\" regionName=\"R1\" gateName=\"G1\"/>"
                        "</statTemplate>"));
    // Two of the six stats remain. The two without a name and "B", whose code 9 is no metric, add
    // no row, and "A" loses its row to "D". The huge index of "C" does not stretch the table: it
    // takes the next free row.
    ASSERT_EQ(t.statNames(), QStringList({"D", "C"}));
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.regionAt(1), m.r1);
    EXPECT_EQ(t.gateAt(1), m.g1);
    // "D" stores an empty metric, which reads as 0, the code of Percent.
    EXPECT_EQ(t.metricAt(1), TStatTemplate::kPercent);
    EXPECT_EQ(t.item(2, 4)->text(), "All Events");
    EXPECT_EQ(t.item(2, 7)->text(), "Ungated");
    // "zz" is no number and reads as 0, that is, no quadrant.
    EXPECT_EQ(t.quadrantsAt(2), 0);
    // Columns 0 and 1 are always shown; any value but 1 hides a column.
    EXPECT_TRUE(t.isColumnShown(0));
    EXPECT_TRUE(t.isColumnShown(1));
    EXPECT_FALSE(t.isColumnShown(2));
    // The element says nothing about column 3, and a column without a stored flag stays shown.
    EXPECT_TRUE(t.isColumnShown(3));
    EXPECT_FALSE(t.isColumnShown(4));
    EXPECT_FALSE(t.item(0, 1)->flags() & Qt::ItemIsEnabled);

    // "A" was replaced by "D" in row 1: a stat read into a row takes it.
    TStatTemplate plain;
    // This template has no method in which to look up names; the stat and its parameter are read
    // all the same.
    readTemplate(plain, QStringLiteral("<statTemplate><stat statName=\"A\" metric=\"2\" paramStr=\"FSC-HLin\"/>"
                                       "</statTemplate>"));
    EXPECT_EQ(plain.parameterAt(1), "FSC-HLin");
    EXPECT_EQ(plain.visualOrder(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// Mutated "statTemplate" elements (seeded): whatever reads must leave a sound template behind.
TEST(StatTemplateXml, MutatedElementsReadIntoASoundTemplate)
{
    TStatMethod m;
    fill(m);
    QDomDocument document;
    const QDomElement element = writeTemplate(*m.statTemplate(), document);
    QString base;
    QTextStream stream(&base);
    element.save(stream, 0);

    // The first eight pieces are quoted attribute values, the rest raw text. The edit that
    // replaces a value draws from indexes 0 to 7 only, so a new quoted piece belongs in front and
    // that limit has to move with it.
    const QStringList pieces = {QStringLiteral("\"-1\""),         QStringLiteral("\"2147483648\""),
                                QStringLiteral("\"99999999999\""), QStringLiteral("\"\""),
                                QStringLiteral("\",,,,,,,,,,,,,\""), QStringLiteral("\"R1\""),
                                QStringLiteral("\"G1\""),          QStringLiteral("\"Q1\""),
                                QStringLiteral("<stat statName=\"Z\" metric=\"6\" index=\"3\"/>"),
                                QStringLiteral("<stat/>"),          QString(2000, QLatin1Char('9'))};
    // The seed is fixed and the sequence of mt19937 is laid down by the standard, so a failing
    // round can be repeated.
    std::mt19937 random(20261218u);
    int read = 0;
    for (int round = 0; round < 400; ++round)
    {
        QString text = base;
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e)
        {
            const int at = int(random() % uint(text.size()));
            switch (random() % 4)
            {
            case 0:
                text.remove(at, int(random() % 8));
                break;
            case 1:
                text.insert(at, pieces[int(random() % uint(pieces.size()))]);
                break;
            case 2:
                // 32 + 0 to 94 covers the printable ASCII characters, quotes and angle brackets
                // among them.
                text[at] = QChar(char16_t(32 + random() % 95));
                break;
            default:
            {
                // Replace one attribute value by another piece.
                const int quote = int(text.indexOf(QLatin1Char('"'), at));
                const int end = quote >= 0 ? int(text.indexOf(QLatin1Char('"'), quote + 1)) : -1;
                if (end > quote)
                    text.replace(quote, end - quote + 1, pieces[int(random() % 8)]);
                break;
            }
            }
        }
        QDomDocument mutated;
        // Text that is no longer well-formed never reaches the template. The count checked after
        // the loop keeps the test from passing when hardly any round was read.
        if (!mutated.setContent(text))
            continue;
        ++read;
        // Tied to the method that wrote the element, so names such as "R1" and "G1" can still
        // match its objects.
        TStatTemplate t(&m.method);
        t.readXML(mutated, mutated.documentElement(), QVariant());
        ASSERT_EQ(t.columnCount(), 9);
        // 64 is far above the nine stats of fill() and the few that six edits can insert, so a
        // large stored index that made the table grow would show here.
        ASSERT_LE(t.rowCount(), 64);
        // Sorting a copy turns the check for a permutation into one comparison: each column
        // exactly once gives 0 to 8.
        QList<int> order = t.visualOrder();
        std::sort(order.begin(), order.end());
        ASSERT_EQ(order, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8})) << text.toStdString();
        for (int r = 1; r < t.rowCount(); ++r)
        {
            ASSERT_GE(t.metricAt(r), 0);
            ASSERT_LE(t.metricAt(r), 6);
            for (int c = 0; c < 9; ++c)
                ASSERT_TRUE(TStatItem::isStatItem(t.item(r, c)));
        }
        QDomDocument rewritten;
        // Nothing is compared here; whatever was read just has to be writable.
        writeTemplate(t, rewritten);
    }
    EXPECT_GT(read, 40);
}
