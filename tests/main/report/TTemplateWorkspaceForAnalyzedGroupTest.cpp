// The analysed-group workspace: statistic references and their formats, escaping, coalesced refreshes,
// edit mode without a sample, and the plots' corner labels.
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

#include "kit/TDialogRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{
// Bound to well B3 with a small statistics table.
class TStatsWorkspace : public TTemplateWorkspaceForAnalyzedGroup
{
public:
    // A null name stands for no bound well.
    QString baseWell() const override { return well; }
    // Both parts are put in upper case, so the keys of the table must be written that way: well
    // "a1" and "count" look up "A1:COUNT". A missing key gives an invalid QVariant.
    QVariant statValue(const QString& w, const QString& stat) const override
    {
        return table.value(w.toUpper() + ":" + stat.toUpper());
    }

    QString well = QStringLiteral("B3");
    QMap<QString, QVariant> table;
};

TEST(AnalysedGroupWorkspace, ShowsStatisticsOfTheBoundWellOrTheNamedOne)
{
    TStatsWorkspace workspace;
    // The values cover the number formats. 0.0123 is shown with two decimals as 0.01, while
    // 12345.6 and 0.001 turn to exponent form. Zero stays 0.00 although it is smaller than 0.001,
    // and the integer 42 gets no decimals.
    workspace.table = {{"B3:COUNT", 0.0123},   {"B3:MEAN", 12345.6}, {"B3:ZERO", 0.0},
                       {"B3:TINY", 0.001},     {"A1:COUNT", 42},     {"B3:EMPTY", QVariant()},
                       {"B3:NAME", "<i>&</i>"}};
    workspace.setFieldValue("{SAMPLE}", "a<b>");
    // A name without a prefix is looked up in the bound well, and "A1:" names another one. A
    // missing statistic, an empty value and an unknown well all read "---". The written \n becomes
    // a line break when the text holds a reference and is left alone otherwise.
    const std::pair<QString, QString> cases[] = {
        {"[[Count]]", "0.01"},
        {"[[count]]", "0.01"},
        {"[[Mean]]", "1.23E+04"},
        {"[[Zero]]", "0.00"},
        {"[[Tiny]]", "1.00E-03"},
        {"[[A1:Count]]", "42"},
        {"[[a1:count]]", "42"},
        {"[[Missing]]", "---"},
        {"[[Empty]]", "---"},
        {"[[C9:Count]]", "---"},
        {"[[{SAMPLE}]] [[Count]]\\n", "a<b> 0.01\n"},
        {"no reference \\n", "no reference \\n"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(workspace.fillTextFieldsWithStats(text), expected) << text.toStdString();
    // Escaping covers both sources, fields and statistics, so markup within a value shows as text.
    EXPECT_EQ(workspace.fillTextFieldsWithStatsEscaped("[[{SAMPLE}]] [[Name]]"), "a&lt;b&gt; &lt;i&gt;&amp;&lt;/i&gt;");
    EXPECT_EQ(workspace.fillTextFieldsEscaped("[[{SAMPLE}]]"), "a&lt;b&gt;");

    // Without a bound well a statistic with no prefix reads "---", while ordinary fields are still
    // filled.
    workspace.well = QString();
    EXPECT_EQ(workspace.fillTextFieldsWithStats("[[Count]] [[{SAMPLE}]]"), "--- a<b>");
}

TEST(AnalysedGroupWorkspace, TenRefreshRequestsMakeOneRefreshUnlessPrinting)
{
    TTemplateWorkspaceForAnalyzedGroup workspace;
    TPlainItemKind kind(&workspace, "Plot");
    workspace.addWidgetCreator(&kind);
    TTemplateLayoutItem* first = workspace.createItem("Plot", {});
    TTemplateLayoutItem* second = workspace.createItem("Plot", {});
    for (int i = 0; i < 10; ++i)
        workspace.slotApplyStats();
    // Nothing is refreshed during the calls; the work waits for the event loop.
    EXPECT_EQ(kind.refreshes.value(first), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(kind.refreshes.value(first), 1);
    EXPECT_EQ(kind.refreshes.value(second), 1);
    // A request made after the joint refresh has run must bring a new one, so the waiting state
    // may not stick.
    workspace.slotApplyStats();
    QCoreApplication::processEvents();
    EXPECT_EQ(kind.refreshes.value(first), 2);

    workspace.setPrintMode(true);
    for (int i = 0; i < 10; ++i)
        workspace.slotApplyStats();
    // Printing does not wait for the event loop: each call refreshes at once, so the 2 from before
    // become 2 + 10 = 12 with no processEvents between.
    EXPECT_EQ(kind.refreshes.value(first), 12);
}

TEST(AnalysedGroupWorkspace, EditWithoutASampleWarnsAndTurnsTheButtonBackOff)
{
    QStringList warnings;
    // Installed before edit mode is asked for, so that the warning comes here to be recorded and
    // needs no user to answer it.
    TScopedDialogHandler answers([&](TDialogRunner::Request& request) {
        warnings << request.title + ": " + request.text;
        return 1;
    });
    TTemplateWorkspaceForAnalyzedGroup workspace;
    QSignalSpy edit(&workspace, &TTemplateWorkspace::editModeSet);
    workspace.setEditMode(true);
    EXPECT_FALSE(workspace.isEditMode());
    // The signal is sent with false although edit mode never came on. A switch that is already
    // pressed needs it to fall back.
    ASSERT_EQ(edit.count(), 1);
    EXPECT_FALSE(edit.at(0).at(0).toBool());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), "Error: To edit a template layout, first select an analyzed group containing a "
                                "valid analysis method.");
    // In print mode the same request brings no second warning, but the signal count still rises by
    // one.
    workspace.setPrintMode(true);
    workspace.setEditMode(true);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(edit.count(), 2);
}

TEST(AnalysedGroupWorkspace, KeepsCornerLabelsOnThePlotOfThatName)
{
    TTemplateWorkspaceForAnalyzedGroup workspace;
    TPlainItemKind plot(&workspace, "Plot");
    TPlainItemKind text(&workspace, "QTextEdit");
    workspace.addWidgetCreator(&plot);
    workspace.addWidgetCreator(&text);
    workspace.createItem("Plot", {{"PlotName", "P01"}});
    // Bears the same PlotName as the plot made after it. A search by name alone would find this
    // text item first, so the checks on p02 show that the type counts too.
    workspace.createItem("QTextEdit", {{"PlotName", "P02"}});
    TTemplateLayoutItem* p02 = workspace.createItem("Plot", {{"PlotName", "P02"}});
    EXPECT_EQ(workspace.plotNames(), (QStringList{"P01", "P02"}));
    // A plot whose labels were never set gives four empty strings, not an empty list.
    EXPECT_EQ(workspace.plotCornerLabels("P02"), (QStringList{"", "", "", ""}));
    EXPECT_TRUE(p02->hasProperty("QuadLabelUL"));
    // The order is upper left, upper right, lower left, lower right, and each label is kept as a
    // property of its own.
    workspace.setPlotCornerLabels("P02", {"UL", "UR", "LL", "LR"});
    EXPECT_EQ(p02->stringProperty("QuadLabelLR"), "LR");
    EXPECT_EQ(workspace.plotCornerLabels("P02"), (QStringList{"UL", "UR", "LL", "LR"}));
    // An empty list means that there is no such plot, which a caller can tell from four empty
    // labels.
    EXPECT_TRUE(workspace.plotCornerLabels("P09").isEmpty());
}
} // namespace

namespace
{
// A kind that follows the bound sample itself, as the plot kind does.
class TFollowingKind : public TPlainItemKind
{
    Q_OBJECT
public:
    using TPlainItemKind::TPlainItemKind;
    // Holds one entry for each call, null items included, so its size counts the notifications.
    QList<TGroupItem*> told;
public slots:
    // Being a slot in a Q_OBJECT class, it is known to the meta-object system and can be connected
    // by name.
    void slotBaseGroupItemUpdated(TGroupItem* item) { told.append(item); }
};
} // namespace

TEST(AnalysedGroupWorkspace, InPrintModeAKindThatFollowsTheSampleIsToldOfEachBinding)
{
    TTemplateWorkspaceForAnalyzedGroup printing;
    // Set before the kind is added, which is the order this test covers.
    printing.setPrintMode(true);
    TFollowingKind plot(&printing, "Plot");
    printing.addWidgetCreator(&plot);
    // Adding the same kind again must not connect it twice, or one signal would be counted as two.
    printing.addWidgetCreator(&plot);
    // A null item is passed on as well, so a kind must be ready to receive one.
    emit printing.signalBaseGroupItemUpdated(nullptr);
    EXPECT_EQ(plot.told.size(), 1);
    // Removal ends the connection: the next signal leaves the count at 1.
    printing.removeWidgetCreator(&plot);
    emit printing.signalBaseGroupItemUpdated(nullptr);
    EXPECT_EQ(plot.told.size(), 1);

    TTemplateWorkspaceForAnalyzedGroup shown;
    TFollowingKind other(&shown, "Plot");
    shown.addWidgetCreator(&other);
    emit shown.signalBaseGroupItemUpdated(nullptr);
    // Outside print mode the workspace does not pass the signal on to the kind.
    EXPECT_TRUE(other.told.isEmpty());
}

#include "TTemplateWorkspaceForAnalyzedGroupTest.moc"
