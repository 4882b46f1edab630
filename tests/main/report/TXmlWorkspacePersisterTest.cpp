// The layout document: export and import, item key names, defaults, the built-in layouts, failed imports,
// mutated documents and the functions that carry layouts inside an analysis method.
#include "report/TPlainItemKind.h"

#include "../../support/TDocumentMutator.h"
#include "kit/TDialogRunner.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"
#include "model/TTemplateXml.h"
#include "report/TXmlWorkspacePersister.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <array>
#include <random>

namespace
{
// Reads a layout from the Qt resources compiled into the program. If the file does not open, the
// test is marked as failed and the returned string is empty.
QString builtIn(const QString& name)
{
    QFile file(QStringLiteral(":/BasicLayouts/BasicLayouts/%1.WLXML").arg(name));
    // An ASSERT macro returns without a value, which a function returning QString cannot do, so
    // EXPECT is used.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

class LayoutFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Import creates items only for registered types, so these three kinds must be added
        // before a test loads a layout.
        for (TPlainItemKind* kind : {&plot, &plate, &text})
            workspace.addWidgetCreator(kind);
    }

    // Gives "type:name" in layout order. An item without a PlotName ends at the colon, as in
    // "PlateTable:".
    QStringList itemSummary() const
    {
        QStringList summary;
        for (int i = 0; i < workspace.templateLayout()->count(); ++i)
        {
            TTemplateLayoutItem* item = workspace.itemAt(i);
            summary << item->stringProperty("ItemType") + ":" + item->stringProperty("PlotName");
        }
        return summary;
    }

    TTemplateWorkspace workspace;
    TPlainItemKind plot{&workspace, "Plot"};
    TPlainItemKind plate{&workspace, "PlateTable"};
    TPlainItemKind text{&workspace, "QTextEdit"};
    // Answers dialogs with 1, so no test waits for a user, and keeps their text so that a test can
    // check whether and why one appeared.
    TScopedDialogHandler answers{[this](TDialogRunner::Request& request) {
        warnings << request.text;
        return 1;
    }};
    QStringList warnings;
};

TEST(LayoutKeyNames, EncodeEveryNonNameCharacterAndDecodeBack)
{
    // Bytes of the key's UTF-8 form that may not stand in a name become a dot and two upper-case
    // hex digits: "ö" is C3 B6 and gives ".C3.B6". The dot itself is escaped as ".2E", so a dot in
    // an encoded name can only start an escape and decoding is unambiguous.
    const std::pair<QString, QString> cases[] = {
        {"AxisLocked.bool", "AxisLocked.2Ebool"},
        {"a b", "a.20b"},
        {"Value-Stat_1\nProp_2", "Value-Stat_1.0AProp_2"},
        {"Plain_Key-1~", "Plain_Key-1~"},
        {QString::fromUtf8("Größe"), "Gr.C3.B6.C3.9Fe"},
    };
    for (const auto& [key, name] : cases)
    {
        EXPECT_EQ(TXmlWorkspacePersister::encodeKey(key), name);
        EXPECT_EQ(TXmlWorkspacePersister::decodeKey(name), key);
    }
}

TEST_F(LayoutFile, ExportHasTheDocumentFormAndReimportsUnchanged)
{
    // Quotes, a non-ASCII letter and angle brackets make the name depend on correct XML escaping.
    workspace.setTemplateName(QString::fromUtf8("Bericht \"ä\" <1>"));
    workspace.templateLayout()->setOriginalSize(684, 647);
    // XML parsers turn a raw line break in an attribute into a space, so "x\ny" survives only if
    // the break is written as a character reference.
    workspace.createItem("Plot", {{"PlotName", "P01"}, {"AxisLocked.bool", "true"}, {"a b", "x\ny"}});
    workspace.createItem("QTextEdit", {{"HTMLText", "<b>&amp;</b>"}});
    QString first;
    workspace.slotExportToXml(first);
    EXPECT_TRUE(first.startsWith("<Root>\n <Template"));
    EXPECT_FALSE(first.contains("<?xml"));
    EXPECT_TRUE(first.contains("AxisLocked.2Ebool=\"true\""));
    EXPECT_TRUE(first.contains("a.20b="));
    EXPECT_TRUE(first.contains("OriginalFormWidth=\"684\""));
    EXPECT_TRUE(first.contains("SupportedDecades=\"4\""));

    QSignalSpy finished(&workspace, &TTemplateWorkspace::signalFinishedLoadingTemplate);
    // Importing the text this workspace has just exported emits no finished signal, while the same
    // text gives one signal in a different workspace.
    workspace.slotImportFromXml(first);
    EXPECT_EQ(finished.count(), 0);

    TTemplateWorkspace other;
    TPlainItemKind otherPlot(&other, "Plot");
    TPlainItemKind otherText(&other, "QTextEdit");
    other.addWidgetCreator(&otherPlot);
    other.addWidgetCreator(&otherText);
    QSignalSpy otherFinished(&other, &TTemplateWorkspace::signalFinishedLoadingTemplate);
    other.slotImportFromXml(first);
    EXPECT_EQ(otherFinished.count(), 1);
    EXPECT_EQ(other.templateName(), workspace.templateName());
    EXPECT_EQ(other.itemAt(0)->stringProperty("a b"), "x\ny");
    EXPECT_TRUE(other.itemAt(0)->widget()->isVisible() || !other.isVisible());
    // isVisible() stays false until the parent is shown, so isHidden() is what tells whether the
    // item's widget itself was left hidden.
    EXPECT_FALSE(other.itemAt(0)->widget()->isHidden());
    QString second;
    other.slotExportToXml(second);
    // Comparing the two exports as text also fixes the order of attributes and items, not just
    // their values.
    EXPECT_EQ(second, first);
}

TEST_F(LayoutFile, AbsentAndWordSizesGiveTheirDefaults)
{
    // Missing sizes fall back to 400 by 300, but a size that is present and not a number counts as
    // 0, so "abc" with "50" gives 0 by 50.
    const std::pair<QString, QSize> cases[] = {
        {"<Root><Template><Workspace/></Template></Root>", QSize(400, 300)},
        {"<Root><Template><Workspace OriginalFormWidth=\"abc\" OriginalFormHeight=\"50\"/></Template></Root>",
         QSize(0, 50)},
    };
    for (const auto& [text, size] : cases)
    {
        workspace.slotImportFromXml(text);
        EXPECT_EQ(workspace.templateLayout()->originalSize(), size);
        EXPECT_EQ(workspace.supportedDecades(), QList<int>{4});
        EXPECT_TRUE(workspace.templateName().isNull());
    }
    // A zero reference width places the item where it is stored instead of dividing by it.
    workspace.slotImportFromXml("<Root><Template><Workspace OriginalFormWidth=\"abc\" OriginalFormHeight=\"300\">"
                                "<Items><Item ItemType=\"Plot\" OriginalX=\"20\" OriginalY=\"30\" "
                                "OriginalWidth=\"40\" OriginalHeight=\"50\" ResizableHorizontally=\"true\"/>"
                                "</Items></Workspace></Template></Root>");
    workspace.resize(600, 600);
    workspace.templateLayout()->setGeometry(QRect(0, 0, 600, 600));
    // The height has doubled from 300 to 600, so y goes from 30 to 60. With a zero reference
    // width, x stays 20 and the width stays 40 although the item may resize horizontally. The
    // height stays 50, as vertical resizing is not set.
    EXPECT_EQ(workspace.itemWidget(0)->geometry(), QRect(20, 60, 40, 50));
}

TEST_F(LayoutFile, TheBuiltInTwoByTwoHoldsThreePlotsAndThePlateTable)
{
    workspace.slotImportFromXml(builtIn("2x2"));
    EXPECT_EQ(itemSummary(), (QStringList{"Plot:P01", "Plot:P02", "PlateTable:", "Plot:P03"}));
    EXPECT_EQ(workspace.templateLayout()->originalSize(), QSize(684, 647));
    // Item 3 is P03. Its geometry is in the coordinates of the original 684 by 647 form, not those
    // of the current window.
    EXPECT_EQ(workspace.storedGeometry(workspace.itemWidget(3)), QRect(346, 328, 326, 308));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(LayoutFile, AFailedImportKeepsTheLayoutAndSaysWhy)
{
    workspace.slotImportFromXml(builtIn("2x2"));
    QString before;
    workspace.slotExportToXml(before);
    QSignalSpy finished(&workspace, &TTemplateWorkspace::signalFinishedLoadingTemplate);
    workspace.slotImportFromXml("<Root><Template><Workspace>");
    // The finished signal is emitted for a failed import too, so a listener cannot take it as
    // proof of success.
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("line 1")) << warnings.first().toStdString();
    QString after;
    workspace.slotExportToXml(after);
    // An export covers the template's name, sizes and items at once, so equal text shows that the
    // failed import replaced none of them.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(workspace.lastImportError().isEmpty());
}

TEST_F(LayoutFile, UnknownTypesAndItemsWithoutTypeAreSkippedAndOnlyTheFirstTemplateCounts)
{
    // QImage has no registered kind and the second item has no type, so only the Plot remains. Its
    // attribute name Odd.2Ekey is decoded to Odd.key.
    workspace.slotImportFromXml("<Root><Template TemplateName=\"one\"><Workspace><Items>"
                                "<Item ItemType=\"QImage\"/><Item PlotName=\"x\"/><Item ItemType=\"Plot\" Odd.2Ekey=\"k\"/>"
                                "</Items></Workspace></Template><Template TemplateName=\"two\"/></Root>");
    EXPECT_EQ(itemSummary(), QStringList{"Plot:"});
    EXPECT_EQ(workspace.itemAt(0)->stringProperty("Odd.key"), "k");
    EXPECT_EQ(workspace.templateName(), "one");
}

TEST_F(LayoutFile, RepeatedImportsKeepTheWidgetCountConstant)
{
    workspace.slotImportFromXml(builtIn("5x5"));
    // Widgets released with deleteLater() go only when their deferred delete events are delivered.
    // No event loop runs here, so the events are sent by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString layouts[] = {builtIn("4x4"), builtIn("5x5")};
    const qsizetype widgetsAfterFirst = QApplication::allWidgets().size();
    for (int i = 0; i < 1000; ++i)
    {
        // Alternating makes each text differ from the one loaded before it. The last round, i =
        // 999, loads 5x5 again, so the widget count is compared for the same layout and 25 items
        // remain.
        workspace.slotImportFromXml(layouts[i % 2]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsAfterFirst);
    EXPECT_EQ(workspace.templateLayout()->count(), 25);
}

TEST_F(LayoutFile, MutatedLayoutsNeverBreakTheWorkspace)
{
    // Fragments for the mutator to work with: unbalanced tags, a null character reference, an
    // entity and its declaration, and extreme form widths.
    static const std::array<const char*, 8> pieces = {
        "<Item ItemType=\"Plot\"/>", "<Template>", "</Items>", "&#0;", "OriginalFormWidth=\"-99999999\"",
        "<!DOCTYPE a [<!ENTITY b \"bbbbbbbbbb\">]>", "&b;", "<Workspace OriginalFormWidth=\"2147483647\">"};
    const TDocumentMutator mutate{pieces};
    // The fixed seed gives the same sequence of mutations on each run, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    const QByteArray source = builtIn("3x3").toUtf8();
    for (int i = 0; i < 400; ++i)
    {
        // Each round mutates the intact source rather than the previous result, so damage does not
        // pile up.
        workspace.slotImportFromXml(QString::fromUtf8(mutate(source, random)));
        workspace.resize(300 + i % 200, 300);
        workspace.templateLayout()->setGeometry(QRect(0, 0, workspace.width(), 300));
        QString text;
        workspace.slotExportToXml(text);
        // Whether or not the import was accepted, the workspace must still lay out its items and
        // export some text.
        ASSERT_FALSE(text.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(LayoutEmbedding, ReadsTheFirstTemplatesAttributesUnderTheirPlainNames)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<analysisMethod><Template TemplateName=\"n\" a.20b=\"v\"/><Template TemplateName=\"m\"/></analysisMethod>")));
    // The stale entry shows that the map is replaced, not added to.
    QMap<QString, QString> attributes{{"stale", "x"}};
    xmlReadFirstChildAttributes(document.documentElement(), attributes);
    // The key stays "a.20b": this function does not decode names as the layout import does.
    EXPECT_EQ(attributes, (QMap<QString, QString>{{"TemplateName", "n"}, {"a.20b", "v"}}));
    // The first Template has no child elements, so the map filled above must come back empty.
    xmlReadFirstChildAttributes(document.documentElement().firstChildElement(), attributes);
    EXPECT_TRUE(attributes.isEmpty());
}

TEST(LayoutEmbedding, AFileWithoutAStoredMethodCarriesNoLayout)
{
    // A path that cannot be opened gives an empty result instead of an error.
    EXPECT_TRUE(xmlExtractFileTemplate("/nonexistent/file.fcs").isEmpty());
}
} // namespace
