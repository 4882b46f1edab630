// Layouts with the real item kinds: a table's keys, a picture and a text box survive the layout file, and
// mutated layouts of them never break the workspace.
#include "ReportItemsFixture.h"

#include "../../support/TDocumentMutator.h"
#include "kit/TDialogRunner.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <random>

// Sends layouts through export and import with the real table, picture and text kinds. One test
// loads the sample into a second workspace and compares keys, widgets and finally the whole text.
// Another gives a table extreme counts and a width that is no number. The last one feeds damaged
// copies of the sample to a single workspace, which must still lay out, activate and export after
// each.
TEST(ReportItemsLayout, TableKeysPicturesAndTextComeBackFromTheLayoutFile)
{
    const QString xml = SampleLayout();
    AllKinds f;
    f.workspace.slotImportFromXml(xml);
    ASSERT_EQ(f.workspace.templateLayout()->count(), 3);
    TTemplateLayoutItem* table = f.workspace.itemAt(0);
    EXPECT_EQ(TWidgetCreatorTable::cellValue(table, "ExtraStatName_1", "Value"), "by hand\n<b>&</b>");
    EXPECT_EQ(table->stringProperty("CustomPropertyName_Value"), "Result %2");
    auto* widget = TableFixture::table(table);
    ASSERT_EQ(widget->rowCount(), 3);
    EXPECT_EQ(widget->horizontalHeaderItem(1)->text(), "Result %2");
    EXPECT_EQ(widget->item(2, 1)->text(), "by hand\n<b>&</b>");
    EXPECT_EQ(widget->verticalHeader()->visualIndex(0), 2);
    EXPECT_EQ(TWidgetCreatorImage::decodeImage(f.workspace.itemAt(1)->stringProperty("ImageData")).size(), QSize(8, 4));
    EXPECT_EQ(f.workspace.itemAt(2)->stringProperty("HTMLText"), "<p>Well [[{WELL}]] <b>[[Count]]</b></p>");
    // Exporting again gives the identical text, so nothing is lost, added or reordered on the way.
    EXPECT_EQ(f.exported(), xml);
}

TEST(ReportItemsLayout, ATableCountFromAFileBeyondTheLimitBuildsNoEndlessTable)
{
    TableFixture f;
    // 2147483647 is the largest 32-bit int, so adding the one listed statistic to it unchecked
    // would overflow. It is cut to the limit, while the negative count adds no column.
    TTemplateLayoutItem* item = f.create({{"StatList", "Count"},
                                          {"PropertyList", "Value"},
                                          {"ExtraStatCount", "2147483647"},
                                          {"ExtraPropertyCount", "-7"}});
    auto* table = TableFixture::table(item);
    EXPECT_EQ(table->rowCount(), 1 + TWidgetCreatorTable::kMaxExtraLines);
    EXPECT_EQ(table->columnCount(), 1);
    item->setStringProperty("ColumnWidthsPercent", "nan");
    table->setColumnWidth(0, 33);
    f.kind.slotApplyColumnWidths(item);
    // The unusable percentage leaves the width set by hand.
    EXPECT_EQ(table->columnWidth(0), 33);
}

TEST(ReportItemsLayout, MutatedLayoutsOfTheRealKindsNeverBreakTheWorkspace)
{
    static const std::array<const char*, 10> pieces = {
        " ExtraStatCount=\"2147483647\"", " ExtraPropertyCount=\"-5\"", " StatOrder=\"9||&#10;||-1\"",
        " ImageData=\"89504e47zz\"", " ColumnWidthsPercent=\"nan||&#10;||1e30\"", " FontSize=\"-3\"",
        " HTMLText=\"&lt;table&gt;[[[[{WELL}]]&lt;b&gt;]]\"", " StatsAsRows.2Ebool=\"false\"", "&#0;",
        "<Item ItemType=\"QTable\"/>"};
    const TDocumentMutator mutate{pieces};
    int refused = 0;
    // Each refusal opens a dialog; answering it here keeps the loop from waiting for a user.
    TScopedDialogHandler answers([&](TDialogRunner::Request&) {
        ++refused;
        return 1;
    });
    // The fixed seed gives the same random sequence on every run, so a failure can be repeated.
    std::mt19937 random(4321);
    const QByteArray source = SampleLayout().toUtf8();
    // One workspace takes all 150 documents, so whatever a bad import leaves behind meets the
    // next.
    AllKinds f;
    for (int i = 0; i < 150; ++i)
    {
        f.workspace.slotImportFromXml(QString::fromUtf8(mutate(source, random)));
        f.workspace.templateLayout()->setGeometry(QRect(0, 0, 300 + i % 200, 300));
        if (f.workspace.templateLayout()->count() > 0)
        {
            TTemplateLayoutItem* first = f.workspace.itemAt(0);
            first->setActive(true);
            first->setActive(false);
        }
        f.workspace.slotApplyStatsHandler();
        ASSERT_FALSE(f.exported().isEmpty());
        // No event loop runs here, so objects given to deleteLater would pile up. Destroying them
        // now brings out a stale pointer in the round that caused it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(refused, 0);
}
