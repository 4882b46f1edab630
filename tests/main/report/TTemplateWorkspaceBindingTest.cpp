// The report workspace bound to samples of a real analysed group: the sample's fields and statistics, an
// edit made with palette, keys and inspector kept as the method's layout, a sample of the same method
// keeping it, edit mode refused once no sample is bound, many refresh requests making one, and a plot layout
// template applied with the plots' corner labels kept.
#include "BoundGroupFixture.h"

#include "kit/TUtility.h"
#include "model/TStatItemModel.h"
#include "plots/TPlotBase.h"
#include "report/TTemplateItemInspector.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplatePlotLabels.h"
#include "report/TTemplatePlotLayoutTarget.h"
#include "report/TTemplateWorkspaceToolbar.h"

#include <QDataStream>
#include <QDomDocument>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace
{
// Finds the button by its caption, so it depends on the text "Edit". Returns null when no button
// matches, which callers should check.
QPushButton* editButton(TTemplateWorkspace& workspace)
{
    for (auto* button : workspace.toolbar()->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Edit"))
            return button;
    return nullptr;
}

// Imitates a drag from the palette. The payload must hold the type first and then the hot spot,
// since a data stream is read back in the order it was written. The hot spot is the grip point
// inside the dragged item, so the item's corner lands at the drop point minus the hot spot.
void dropFromPalette(TTemplateWorkspace& workspace, const QString& type, QPointF at, QPoint hotSpot)
{
    QMimeData mime;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << type << hotSpot;
    mime.setData(TTemplateWorkspace::paletteMimeType(), payload);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // QWidget declares event as protected while QObject has it public, so the call goes through
    // the base class and still reaches the workspace's override.
    static_cast<QObject*>(&workspace)->event(&drop);
}

// Each stored item's geometry as "x,y wxh".
QStringList storedItems(const QString& layout)
{
    QDomDocument document;
    // An unreadable layout gives a marker text, so a comparison fails visibly and is not mistaken
    // for a layout without items.
    if (!document.setContent(layout))
        return {"unparsed"};
    QStringList found;
    const QDomNodeList items = document.elementsByTagName(QStringLiteral("Item"));
    for (int i = 0; i < items.count(); ++i)
    {
        const QDomElement item = items.at(i).toElement();
        found << item.attribute("ItemType") + " " + item.attribute("OriginalX") + "," + item.attribute("OriginalY") +
                     " " + item.attribute("OriginalWidth") + "x" + item.attribute("OriginalHeight");
    }
    return found;
}
} // namespace

// Covers the lookup order of text fields: a name in double brackets may be a statistic of the
// bound well, a statistic of another well given as a prefix in any case, or a braced field. The
// mean of 490 is 20 times 24.5, the average of 0 to 49, printed with two decimals, and a name that
// matches nothing becomes three dashes.
TEST_F(BoundGroup, TheBoundSampleFillsItsFieldsAndStatistics)
{
    // The first argument is the sample to bind and the second is the one bound before; null on
    // either side means no sample.
    workspace->slotSetBaseGroupItem(items[1], nullptr);
    EXPECT_EQ(workspace->baseGroupItem(), items[1]);
    EXPECT_EQ(workspace->statModel(), group.statModel());
    const std::pair<const char*, QString> fields[] = {
        {"{WELL}", "B02"},
        {"{SAMPLE}", "Donor 2"},
        {"{DATE}", "19-Dec-2026"},
        {"{TIME}", "07:31:00"},
        {"{OPERATOR}", "Ana <Lab> & Co"},
        {"{INSTRUMENT MODEL}", "Model 7"},
        {"{INSTRUMENT SERIAL NUMBER}", "QX-4711"},
        {"{FILE NAME}", "plate.fcs"},
        {"{FILE PATH}", QFileInfo(path).absoluteFilePath()},
        {"{KEYWORD:$CYTSN}", "QX-4711"},
        {"{KEYWORD:$TOT}", "50"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(workspace->fieldValue(QString::fromLatin1(name)), value) << name;

    // FSC-HLin is 20 e over events 0 to 49: its mean is 490.
    EXPECT_EQ(workspace->fillTextFieldsWithStats("[[Events]] [[b03:events]] [[MeanFSC]] [[{WELL}]] [[Nothing]]"),
              "50 60 490.00 B02 ---");
    // The expected text is taken from the statistics model itself, so this compares lookup and
    // formatting without fixing a number. The validity check keeps two empty results from passing
    // as equal.
    const QVariant inRegion = group.statModel()->valueAt(QStringLiteral("B02"), QStringLiteral("InR1"));
    ASSERT_TRUE(inRegion.isValid());
    EXPECT_EQ(workspace->fillTextFieldsWithStats("[[InR1]]"), variantToText(inRegion));
    // The escaped variant makes the inserted value fit for rich text, where the angle brackets of
    // the operator name would otherwise be read as a tag.
    EXPECT_EQ(workspace->fillTextFieldsWithStatsEscaped("[[{OPERATOR}]]"), "Ana &lt;Lab&gt; &amp; Co");

    // After unbinding, fields, keywords and statistics must all turn to dashes, with nothing left
    // over from the previous sample.
    workspace->slotSetBaseGroupItem(nullptr, items[1]);
    EXPECT_EQ(workspace->fillTextFieldsWithStats("[[{WELL}]]/[[{KEYWORD:$CYTSN}]]/[[Events]]"), "---/---/---");
}

TEST_F(BoundGroup, AnEditOfTheBoundSampleIsKeptAsTheMethodsLayout)
{
    workspace->show();
    workspace->slotSetBaseGroupItem(items[0], nullptr);
    QPushButton* edit = editButton(*workspace);
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(workspace->isEditMode());

    // The item lands at 300 - 10 = 290 and 200 - 10 = 190.
    dropFromPalette(*workspace, QStringLiteral("Test"), QPointF(300, 200), QPoint(10, 10));
    ASSERT_EQ(workspace->templateLayout()->count(), 1);
    QWidget* widget = workspace->itemWidget(0);
    // Control and Shift with Right moves the item ten pixels, from 290 to 300, and Alt with Up
    // makes it one pixel taller. The inspector must already show the new x of 300 before anything
    // is typed into it.
    QTest::keyClick(widget, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(widget, Qt::Key_Up, Qt::AltModifier);
    const TTemplateItemInspectorClass& inspector = workspace->inspector()->form();
    EXPECT_EQ(inspector.mXLE->text(), "300");
    inspector.mXLE->setText(QStringLiteral("50"));
    inspector.applyButton->click();

    // Saves made so far are dropped, so the single one counted below is the save made by leaving
    // edit mode.
    saves.clear();
    edit->click();
    EXPECT_FALSE(workspace->isEditMode());
    ASSERT_EQ(saves.size(), 1);
    // The x comes from the inspector, the y from the drop, and the height of 101 from the Alt key
    // step.
    EXPECT_EQ(storedItems(saves.first()), QStringList{"Test 50,190 200x101"});

    // Another sample of the same method keeps the layout; its own fields come in.
    workspace->slotSetBaseGroupItem(items[2], items[0]);
    EXPECT_EQ(workspace->templateLayout()->count(), 1);
    EXPECT_EQ(workspace->storedGeometry(workspace->itemWidget(0)), QRect(50, 190, 200, 101));
    EXPECT_EQ(workspace->fieldValue("{WELL}"), "B03");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    // Without a sample the Edit button warns and comes back off.
    workspace->slotSetBaseGroupItem(nullptr, items[2]);
    // The click checks the button before the workspace can refuse, so a refusal also has to
    // uncheck it; otherwise the button would show an edit mode that is not on.
    edit->click();
    EXPECT_FALSE(workspace->isEditMode());
    EXPECT_FALSE(edit->isChecked());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), "Error: To edit a template layout, first select an analyzed group containing a "
                                "valid analysis method.");
}

TEST_F(BoundGroup, ManyRefreshRequestsOfTheGroupMakeOneRefreshPerItem)
{
    // This layout has to be set before the sample is bound, because binding is what loads it. The
    // first item leaves out OriginalX.
    stored = QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"600\" OriginalFormHeight=\"400\"><Items>"
                            "<Item ItemType=\"Test\" OriginalWidth=\"50\" OriginalHeight=\"50\"/>"
                            "<Item ItemType=\"Test\" OriginalX=\"60\" OriginalWidth=\"50\" OriginalHeight=\"50\"/>"
                            "</Items></Workspace></Template></Root>");
    workspace->slotSetBaseGroupItem(items[0], nullptr);
    ASSERT_EQ(workspace->templateLayout()->count(), 2);
    // Binding causes refreshes of its own. They are allowed to finish and are then forgotten, so
    // that only the requests made below are counted.
    settle();
    kind.refreshes.clear();
    // The requests are merely noted, and the refresh runs once when pending events are handled in
    // settle. Refreshing directly in the slot would count at least ten per item.
    for (int i = 0; i < 10; ++i)
        workspace->slotApplyStats();
    // The group's own change and its statistics asking again join the same refresh.
    emit group.signalGroupChanged();
    settle();
    EXPECT_EQ(kind.refreshes.value(workspace->itemAt(0)), 1);
    EXPECT_EQ(kind.refreshes.value(workspace->itemAt(1)), 1);
}

namespace
{
// The live plot moves into the holder of each new item, as the plot kind keeps its plots.
class TPlotHolderKind : public TPlainItemKind
{
public:
    // The kind has no parent because it lives on the test's stack. Keeping its widgets matters:
    // deleting a holder would also delete the plot inside, which is a member of this class.
    TPlotHolderKind() : TPlainItemKind(nullptr, QStringLiteral("Plot")) { keepsWidgets = true; }
    // Setting the parent takes the plot out of its previous holder, so only the newest item shows
    // it and older holders stay behind empty. Each holder is remembered so that the test can
    // delete it.
    QWidget* createWidget(const TPropertyMap&) override
    {
        auto* holder = new QWidget;
        holder->hide();
        holders.emplace_back(holder);
        plot.setParent(holder);
        return holder;
    }
    TPlotBase plot;
    std::vector<QPointer<QWidget>> holders;
};

// The labels are inserted as raw attribute text into the Item element, so they must be well-formed
// XML attributes; an empty string yields an item without labels.
QString plotLayout(int x, const QString& labels)
{
    return QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"600\" OriginalFormHeight=\"400\"><Items>"
                          "<Item ItemType=\"Plot\" PlotName=\"P01\" OriginalX=\"%1\" OriginalWidth=\"200\" "
                          "OriginalHeight=\"150\" %2/></Items></Workspace></Template></Root>")
        .arg(x)
        .arg(labels);
}
} // namespace

TEST_F(BoundGroup, APlotLayoutTemplateKeepsTheCornerLabelsOfThePlots)
{
    TPlotHolderKind plots;
    plots.plot.setPlotName(QStringLiteral("P01"));
    workspace->addWidgetCreator(&plots);
    workspace->slotSetBaseGroupItem(items[0], nullptr);
    workspace->slotImportFromXml(plotLayout(10, "QuadLabelUL=\"live\" QuadLabelLR=\"dead [[Events]]\""));
    ASSERT_EQ(workspace->templateLayout()->count(), 1);

    // Not shown: nothing is applied.
    TTemplatePlotLayoutTarget hidden(workspace.get(), {&plots.plot});
    // The workspace has not been shown yet, so the template is ignored and x stays at 10 instead
    // of becoming 300.
    applyPlotLayoutTemplateXml(hidden, plotLayout(300, ""));
    EXPECT_EQ(workspace->storedGeometry(workspace->itemWidget(0)).x(), 10);

    workspace->show();
    saves.clear();
    TTemplatePlotLayoutTarget target(workspace.get(), {&plots.plot});
    // The new template names no corner labels, so the ones expected below can only have been
    // carried over from the items it replaced.
    applyPlotLayoutTemplateXml(target, plotLayout(300, ""));
    ASSERT_EQ(workspace->templateLayout()->count(), 1);
    TTemplateLayoutItem* item = workspace->itemAt(0);
    EXPECT_EQ(workspace->storedGeometry(item->widget()).x(), 300);
    // Corners are listed as upper left, upper right, lower left and lower right. The two that were
    // never set read as empty text.
    EXPECT_EQ(workspace->plotCornerLabels("P01"), (QStringList{"live", "", "", "dead [[Events]]"}));
    EXPECT_EQ(plots.plot.parentWidget(), item->widget());
    // The labels reached the method's layout.
    ASSERT_FALSE(saves.isEmpty());
    EXPECT_TRUE(saves.last().contains("QuadLabelUL=\"live\""));

    // The plot's label editor reads and writes the same item.
    TPlotLabelWorkspace* labels = workspace->plotLabels();
    EXPECT_EQ(labels->workspaceWidget(), workspace.get());
    EXPECT_EQ(labels->statItemModel(), group.statModel());
    // Writing through the label interface changes the item's properties and saves the layout
    // straight away, outside edit mode too. Statistics in brackets are stored unexpanded, so they
    // can be filled in again for each sample.
    labels->setPlotCornerLabels(&plots.plot, "a", "b", "c", "[[Events]]");
    EXPECT_EQ(item->stringProperty("QuadLabelLR"), "[[Events]]");
    EXPECT_TRUE(saves.last().contains("QuadLabelLR=\"[[Events]]\""));
    QString upperLeft, upperRight, lowerLeft, lowerRight;
    labels->plotCornerLabels(&plots.plot, upperLeft, upperRight, lowerLeft, lowerRight);
    EXPECT_EQ(QStringList({upperLeft, upperRight, lowerLeft, lowerRight}), (QStringList{"a", "b", "c", "[[Events]]"}));

    workspace->removeAllItems();
    for (const QPointer<QWidget>& holder : plots.holders)
        if (holder && holder != plots.plot.parentWidget())
            delete holder;
    // The plot is a member and not a heap object, so it must be free of any parent that could
    // delete it before the kind goes out of scope.
    plots.plot.setParent(nullptr);
}
