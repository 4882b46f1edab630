// The inspector's property editor: a text property opens the expression dialog with the analysed group's
// statistics, an accepted text becomes the cell's and then the item's value, a cancelled or blank one
// changes nothing, and switches are edited in place.
#include "BoundGroupFixture.h"

#include "stats/TNewExpressionDialog.h"
#include "report/TItemPropertyDelegate.h"
#include "report/TTemplateItemInspector.h"
#include "stats/TStatTextEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace
{
// Plays a user who edits an item's properties in the inspector. Setup binds the workspace to the
// first run and selects one item, which fills the property table. A helper opens a value cell's
// editor and lets the test's callback act inside the dialog that appears. The tests then follow
// the value from dialog to cell and, once applied, to the item.
class PropertyEditor : public BoundGroup
{
protected:
    void SetUp() override
    {
        // The base setup comes first because it creates the items and the workspace used below.
        BoundGroup::SetUp();
        workspace->show();
        workspace->slotSetBaseGroupItem(items[0], nullptr);
        workspace->setEditMode(true);
        item = workspace->createItem("Test", {{"Caption", "[[Events]]"}, {"ShowTitle.bool", "true"}});
        item->widget()->show();
        workspace->slotSelectItem(0);
    }

    QTableWidget* table() { return workspace->inspector()->form().propertyTable; }
    // Keys are in column 0 and values in column 1; an unknown key gives -1.
    int rowOf(const QString& key)
    {
        for (int row = 0; row < table()->rowCount(); ++row)
            if (table()->item(row, 0)->text() == key)
                return row;
        return -1;
    }
    // Opens the value cell's editor; the answer plays the user's part in the dialog.
    void editValue(const QString& key, const std::function<int(TNewExpressionDialog&)>& answer)
    {
        // While this handler lives it answers in place of the fixture's own. It captures by
        // reference, which is sound because it is gone when the function returns.
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                // A dialog of another type is answered with 0, but its title is still recorded and
                // so shows up in the checks.
                auto* dialog = qobject_cast<TNewExpressionDialog*>(request.dialog);
                asked << request.title;
                return dialog ? answer(*dialog) : 0;
            });
        workspace->inspector()->form().tabWidget->setCurrentIndex(1);
        table()->editItem(table()->item(rowOf(key), 1));
        // Events are processed while the handler still exists, so a dialog opened from a posted
        // event is answered too.
        settle();
    }

    TTemplateLayoutItem* item = nullptr;
    QStringList asked;
};
} // namespace

TEST_F(PropertyEditor, ATextPropertyIsEditedInTheExpressionDialogWithTheGroupsStatistics)
{
    QString shown;
    QStringList words;
    // Starts as true so that the test fails if the callback never runs.
    bool nameShown = true;
    editValue("Caption",
              [&](TNewExpressionDialog& dialog)
              {
                  shown = dialog.expressionText();
                  words = dialog.expressionEdit()->statWords();
                  // Comes out false only if the name field is disabled and its parent is hidden as
                  // well.
                  nameShown = dialog.nameEdit()->isEnabled() || !dialog.nameEdit()->parentWidget()->isHidden();
                  dialog.setExpressionText("[[MeanFSC]] of [[{WELL}]]");
                  return 1;
              });
    EXPECT_EQ(asked, QStringList{"Edit Caption"});
    EXPECT_EQ(shown, "[[Events]]");
    EXPECT_FALSE(nameShown);
    for (const char* stat : {"Events", "InR1", "MeanFSC"})
        EXPECT_TRUE(words.contains(stat)) << stat;
    EXPECT_EQ(table()->item(rowOf("Caption"), 1)->text(), "[[MeanFSC]] of [[{WELL}]]");
    // Nothing reaches the item before Apply.
    EXPECT_EQ(item->stringProperty("Caption"), "[[Events]]");
    workspace->inspector()->form().applyButton->click();
    EXPECT_EQ(item->stringProperty("Caption"), "[[MeanFSC]] of [[{WELL}]]");
    // Run 0 has 40 events with values 0, 20 up to 780, whose mean is 390; its well is B01.
    EXPECT_EQ(workspace->fillTextFieldsWithStats(item->stringProperty("Caption")), "390.00 of B01");
}

TEST_F(PropertyEditor, ACancelledOrBlankAnswerLeavesTheValue)
{
    // The first answer is cancelled although it has text; the other two are accepted but blank.
    const std::pair<const char*, int> answers[] = {{"ignored", 0}, {"   ", 1}, {"", 1}};
    for (const auto& [text, result] : answers)
    {
        editValue("Caption",
                  [&](TNewExpressionDialog& dialog)
                  {
                      dialog.setExpressionText(QString::fromLatin1(text));
                      return result;
                  });
        EXPECT_EQ(table()->item(rowOf("Caption"), 1)->text(), "[[Events]]") << text;
    }
    // Three recorded dialogs show that the value survived real answers and not an editor that
    // failed to open.
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(PropertyEditor, SwitchesAreNoTextAndOutsideAnAnalysedGroupNoStatisticsAreOffered)
{
    // The callback would accept any dialog, so the empty list of titles is what shows that the
    // switch opened none.
    editValue("ShowTitle", [](TNewExpressionDialog&) { return 1; });
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_NE(TItemPropertyDelegate::statisticsOf(item), nullptr);

    // A plain workspace has no analysed group behind it, so its item yields null, as does a null
    // item.
    TTemplateWorkspace plain;
    TPlainItemKind other(&plain, "Test");
    plain.addWidgetCreator(&other);
    EXPECT_EQ(TItemPropertyDelegate::statisticsOf(plain.createItem("Test", {})), nullptr);
    EXPECT_EQ(TItemPropertyDelegate::statisticsOf(nullptr), nullptr);
    // The delegate follows the inspector's item.
    EXPECT_EQ(workspace->inspector()->delegate()->item(), item);
    // Clearing the selection must also reset the delegate, or it would keep pointing at an item no
    // longer being inspected.
    workspace->slotClearSelection();
    EXPECT_EQ(workspace->inspector()->delegate()->item(), nullptr);
}
