// The twelve built-in workspace layouts embedded in the program, checked item by item against the grid rule
// they were drawn by (10-pixel margin and gap) with their known deviations.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Each name is rows, "x", columns, and expectedItems() reads only its first and last character, so
// both counts must stay single digits. The order matters as well: the folder listing is compared
// with this list as it stands.
const QStringList kNames = {"2x2", "2x3", "2x4", "3x2", "3x3", "3x4", "4x2", "4x3", "4x4", "4x5", "5x4", "5x5"};
const QString kFolder = QStringLiteral(":/BasicLayouts/BasicLayouts");

// A resource that cannot be opened gives a null string, which the item test catches with its
// isEmpty() check.
QString resourceText(const QString& name)
{
    QFile file(kFolder + "/" + name + ".WLXML");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

using Attributes = QMap<QString, QString>;

// The map sorts by attribute name, so the order in which the XML writes its attributes has no
// effect on a comparison.
Attributes attributesOf(const QDomElement& element)
{
    Attributes map;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        map.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    return map;
}

QStringList childNames(const QDomElement& element)
{
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.tagName());
    return names;
}

// The regular step is one width plus the 10-pixel gap; the branches hold the exceptions. In 3x3
// the middle column is at 235 where the rule gives 10 + 224 = 234. In 2x4 the last two columns are
// at 348 and 516 instead of 346 and 514, two pixels to the right.
int leftEdge(int rows, int columns, int column, int width)
{
    if (rows == 3 && columns == 3 && column == 1)
        return 235;
    if (rows == 2 && columns == 4 && column >= 2)
        return column == 2 ? 348 : 516;
    return 10 + column * (width + 10);
}

// The items a layout must list, in order: plots numbered row by row, the plate table in the first cell of
// the last row, listed last in the four largest layouts.
QList<Attributes> expectedItems(const QString& name)
{
    const int rows = name.left(1).toInt();
    const int columns = name.right(1).toInt();
    // Sizes are keyed by the number of columns or rows. Three columns, for example, take 3 * 214 +
    // 4 * 10 = 682 of the form's 684 pixels.
    const QMap<int, int> widths = {{2, 326}, {3, 214}, {4, 158}, {5, 124}};
    const QMap<int, int> heights = {{2, 308}, {3, 202}, {4, 149}, {5, 117}};
    const int width = widths.value(columns);
    const int height = heights.value(rows);
    const bool plateLast = QStringList({"4x4", "4x5", "5x4", "5x5"}).contains(name);

    QList<Attributes> items;
    Attributes plate;
    int plot = 0;
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            Attributes item = {{"OriginalX", QString::number(leftEdge(rows, columns, column, width))},
                               {"OriginalY", QString::number(10 + row * (height + 10))},
                               {"OriginalWidth", QString::number(width)},
                               {"OriginalHeight", QString::number(height)},
                               {"ResizableHorizontally", "true"},
                               {"ResizableVertically", "true"},
                               {"FixedAspectRatioAlignment", "33"},
                               {"AnchorTop", "false"},
                               {"AnchorBottom", "false"},
                               {"AnchorLeft", "false"},
                               {"AnchorRight", "false"},
                               {"ItemLocked", "false"}};
            // The plate table takes a grid cell but no plot number. For 2x2 the list is therefore
            // P01, P02, plate table, P03.
            if (row == rows - 1 && column == 0)
            {
                item.insert("ItemType", "PlateTable");
                plate = item;
                if (!plateLast)
                    items.append(item);
                // Skipping the rest keeps the plot counter unchanged, so numbering runs on without
                // a gap.
                continue;
            }
            item.insert("ItemType", "Plot");
            // The counter is raised before use and padded to two digits, so the first plot is P01.
            item.insert("PlotName", QStringLiteral("P%1").arg(++plot, 2, 10, QLatin1Char('0')));
            items.append(item);
        }
    }
    if (plateLast)
        items.append(plate);
    return items;
}

// One sorted line of key=value pairs per item makes a missing, extra or changed attribute show up
// as readable text in a failed comparison.
QString describe(const Attributes& item)
{
    QStringList parts;
    for (auto it = item.cbegin(); it != item.cend(); ++it)
        parts.append(it.key() + "=" + it.value());
    return parts.join(' ');
}
} // namespace

TEST(BasicLayouts, TheFolderListsTheTwelveLayoutsInNameOrder)
{
    QStringList expected;
    for (const QString& name : kNames)
        expected.append(name + ".WLXML");
    EXPECT_EQ(QDir(kFolder).entryList(), expected);
}

TEST(BasicLayouts, EachLayoutHoldsItsGridItemByItem)
{
    for (const QString& name : kNames)
    {
        SCOPED_TRACE(name.toStdString());
        const QString text = resourceText(name);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.startsWith("<Root>")) << "no XML declaration";

        QDomDocument document;
        // The explicit cast works whether setContent() returns a plain bool or, as in newer Qt 6,
        // a result object.
        ASSERT_TRUE(bool(document.setContent(text)));
        const QDomElement root = document.documentElement();
        EXPECT_EQ(root.tagName(), "Root");
        EXPECT_TRUE(attributesOf(root).isEmpty());
        EXPECT_EQ(childNames(root), QStringList({"Template"}));
        const QDomElement templ = root.firstChildElement("Template");
        EXPECT_TRUE(attributesOf(templ).isEmpty());
        EXPECT_EQ(childNames(templ), QStringList({"Workspace", "Formulas"}));
        EXPECT_FALSE(templ.firstChildElement("Formulas").hasChildNodes());
        const QDomElement workspace = templ.firstChildElement("Workspace");
        EXPECT_EQ(attributesOf(workspace), Attributes({{"OriginalFormWidth", "684"}, {"OriginalFormHeight", "647"}}));
        EXPECT_EQ(childNames(workspace), QStringList({"Items"}));

        QStringList actual;
        const QDomElement items = workspace.firstChildElement("Items");
        for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        {
            EXPECT_EQ(item.tagName(), "Item");
            EXPECT_FALSE(item.hasChildNodes());
            actual.append(describe(attributesOf(item)));
        }
        QStringList expected;
        for (const Attributes& item : expectedItems(name))
            expected.append(describe(item));
        // Comparing whole lists checks the number and order of the items along with their
        // attributes.
        EXPECT_EQ(actual, expected);
    }
}

TEST(BasicLayouts, EachLayoutPassesXmllint)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint not installed";
    QTemporaryDir dir;
    QStringList paths;
    for (const QString& name : kNames)
    {
        // The file is local to the loop body, so its destructor flushes and closes it before
        // xmllint reads it.
        QFile file(dir.filePath(name + ".WLXML"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(resourceText(name).toUtf8());
        paths.append(file.fileName());
    }
    QProcess lint;
    // One process checks all the copies; a single malformed one is enough for a nonzero exit code.
    lint.start(xmllint, QStringList({"--noout"}) + paths);
    // This is also false when the process fails to start, so the exit code is read only after a
    // finished run.
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}
