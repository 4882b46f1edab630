// Text fields, template attributes, item kinds and rendering of the template workspace.
#include "report/TPlainItemKind.h"

#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{
struct FieldCase
{
    // Appears in the failure message and has no part in the check.
    const char* name;
    QString text;
    QString expected;
};

TEST(TemplateWorkspaceFields, FillsReferencesByTheirRules)
{
    TTemplateWorkspace workspace;
    workspace.setFieldValue("{DATE}", "19 Dec 2026");
    // A null string and an empty one are different values here: null reads "---" and empty reads
    // as nothing.
    workspace.setFieldValue("{NULL}", QString());
    workspace.setFieldValue("{EMPTY}", "");
    // This name and the next ones hold characters with a meaning in regular expressions or in
    // QString::arg. They must be matched letter by letter, so "axxb" is not found by "a.*b".
    workspace.setFieldValue("a.*b", "regex");
    workspace.setFieldValue("%1 x", "percent");
    workspace.setFieldValue("two\nlines", "lf");
    workspace.setFieldValue("{WELL}", "A1 \\1 $0");
    // Finding a reference depends on case, but replacing it does not: [[{date}]] alone reads
    // "---", yet beside [[{DATE}]] it gets the same value. Likewise [[]] alone leaves the text
    // untouched, while beside a real reference it becomes "---" and the written \n turns into a
    // line break. Markers such as \1 and $0 in a value come out unchanged.
    const FieldCase cases[] = {
        {"value", "Date: [[{DATE}]]", "Date: 19 Dec 2026"},
        {"lower case alone is not collected", "[[{date}]]", "---"},
        {"both cases get the value", "[[{DATE}]] [[{date}]]", "19 Dec 2026 19 Dec 2026"},
        {"null value", "[[{NULL}]]", "---"},
        {"empty value", "<[[{EMPTY}]]>", "<>"},
        {"no reference keeps backslash-n", "a\\nb", "a\\nb"},
        {"empty reference alone stays", "[[]]", "[[]]"},
        {"empty reference beside a real one", "[[]] [[{DATE}]]\\n", "--- 19 Dec 2026\n"},
        {"unknown name", "[[nothing]]", "---"},
        {"regular-expression characters", "[[a.*b]] [[axxb]]", "regex ---"},
        {"a name holding %1", "[[%1 x]]", "percent"},
        {"a name with a line break", "[[two\nlines]]", "lf"},
        {"a value with replacement markers", "[[{WELL}]]", "A1 \\1 $0"},
    };
    for (const FieldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workspace.fillTextFields(c.text), c.expected);
    }
}

TEST(TemplateWorkspaceFields, KeepsTheTemplateAttributesAsFields)
{
    TTemplateWorkspace workspace;
    EXPECT_TRUE(workspace.templateName().isNull());
    // With no field set the list is not empty but holds the default 4.
    EXPECT_EQ(workspace.supportedDecades(), QList<int>{4});
    workspace.setTemplateName("Report");
    workspace.setPairedAppVersion("2.1");
    workspace.setSupportedDecades({4, 5});
    EXPECT_EQ(workspace.fieldValue("{TEMPLATE NAME}"), "Report");
    // The version can also be read as a Qt property, by name.
    EXPECT_EQ(workspace.property("pairedAppVersion").toString(), "2.1");
    // The list is kept as one text with "||", a line break and "||" between the numbers. The
    // spaces around the field name are part of it.
    EXPECT_EQ(workspace.fieldValue(" SUPPORTED DECADES "), "4||\n||5");
    EXPECT_EQ(workspace.supportedDecades(), (QList<int>{4, 5}));
    // An empty list still leaves the field in place, but reading it gives the default again.
    workspace.setSupportedDecades({});
    EXPECT_TRUE(workspace.hasField(" SUPPORTED DECADES "));
    EXPECT_EQ(workspace.supportedDecades(), QList<int>{4});
    workspace.removeField("{TEMPLATE NAME}");
    EXPECT_FALSE(workspace.hasField("{TEMPLATE NAME}"));
    workspace.clearFields();
    EXPECT_TRUE(workspace.fieldNames().isEmpty());
}

TEST(TemplateWorkspaceKinds, ASecondKindForATypeReplacesTheFirst)
{
    TTemplateWorkspace workspace;
    QSignalSpy added(&workspace, &TTemplateWorkspace::templateWidgetCreatorAdded);
    QSignalSpy removed(&workspace, &TTemplateWorkspace::templateWidgetCreatorRemoved);
    TPlainItemKind first(&workspace, "Plot");
    TPlainItemKind second(&workspace, "Plot");
    TPlainItemKind table(&workspace, "QTable");
    workspace.addWidgetCreator(&table);
    workspace.addWidgetCreator(&first);
    // Adding a kind that is already there does nothing, so the count stays at 2: the table and the
    // first plot kind.
    workspace.addWidgetCreator(&first);
    EXPECT_EQ(added.count(), 2);
    // There is one kind to a type, so this drops the first plot kind and reports its removal.
    workspace.addWidgetCreator(&second);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(workspace.creatorForType("Plot"), &second);
    // The types come in alphabetical order, not in the order added: QTable was registered before
    // Plot.
    EXPECT_EQ(workspace.creatorTypes(), (QStringList{"Plot", "QTable"}));
    // This kind has already been replaced. Removing it sends no signal, although another kind of
    // the same type is registered.
    workspace.removeWidgetCreator(&first);
    EXPECT_EQ(removed.count(), 1);
    workspace.removeWidgetCreator(&second);
    EXPECT_EQ(workspace.creatorForType("Plot"), nullptr);
    // With no kind for the type there is no item, and callers must expect null.
    EXPECT_EQ(workspace.createItem("Plot", {}), nullptr);
    {
        // Destroying a kind takes it out of the workspace. Otherwise creatorForType would hand out
        // a dangling pointer.
        TPlainItemKind shortLived(&workspace, "QImage");
        workspace.addWidgetCreator(&shortLived);
    }
    EXPECT_EQ(workspace.creatorForType("QImage"), nullptr);
}

TEST(TemplateWorkspaceRender, PaintsEachItemInItsPlaceOnWhite)
{
    TTemplateWorkspace workspace;
    TPlainItemKind kind(&workspace, "Test");
    workspace.addWidgetCreator(&kind);
    workspace.resize(200, 100);
    TTemplateLayoutItem* item = workspace.createItem("Test", {});
    item->widget()->show();
    workspace.setStoredGeometry(item->widget(), QRect(50, 20, 40, 30));
    // Ten pixels wider than the workspace on each side, and black, so that whatever the rendering
    // leaves out can be seen.
    QImage image(220, 120, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    workspace.renderToPainter(&painter, QPoint(10, 10));
    // A null painter is allowed and paints nothing.
    workspace.renderToPainter(nullptr, QPoint());
    painter.end();
    // The offset applies to the painting alone; the widget keeps its place.
    EXPECT_EQ(item->widget()->geometry(), QRect(50, 20, 40, 30));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white));
    // The item starts at 10 + 50 = 60 and 10 + 20 = 30 and is 40 by 30, so it covers x 60 to 99
    // and y 30 to 59. (95, 57) lies just inside it and (101, 55) just beyond its right edge, on
    // the white ground.
    EXPECT_EQ(image.pixelColor(60 + 35, 30 + 27), QColor(250, 250, 240));
    EXPECT_EQ(image.pixelColor(60 + 41, 30 + 25), QColor(Qt::white));
}

TEST(TemplateWorkspaceGeometry, StoredGeometryNeverGoesNegative)
{
    TTemplateWorkspace workspace;
    TPlainItemKind kind(&workspace, "Test");
    workspace.addWidgetCreator(&kind);
    QWidget* widget = workspace.createItem("Test", {})->widget();
    workspace.setStoredGeometry(widget, QRect(10, 10, 30, 30));
    workspace.resizeItem(widget, QSize(-5, 20));
    // The negative width is cut to 0 while the height is taken as given.
    EXPECT_EQ(workspace.storedGeometry(widget), QRect(10, 10, 0, 20));
    // Moving changes the top left corner and keeps the size, even a width of 0.
    workspace.moveItem(widget, QPoint(3, 4));
    EXPECT_EQ(workspace.storedGeometry(widget), QRect(3, 4, 0, 20));
    EXPECT_EQ(workspace.itemWidget(5), nullptr);
    EXPECT_EQ(workspace.storedGeometry(nullptr), QRect());
}

TEST(TemplateWorkspaceModes, EditModeChangesTheBackgroundAndDesignerModeOffLeavesIt)
{
    TTemplateWorkspace workspace;
    QSignalSpy edit(&workspace, &TTemplateWorkspace::editModeSet);
    workspace.setEditMode(true);
    // Setting the mode it already has sends no second signal.
    workspace.setEditMode(true);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(workspace.palette().color(workspace.backgroundRole()), QColor(255, 220, 220));
    workspace.setDesignerMode(true);
    EXPECT_TRUE(workspace.isEditMode());
    // Leaving designer mode ends edit mode too, and the edit background goes with it.
    workspace.setDesignerMode(false);
    EXPECT_FALSE(workspace.isEditMode());
    EXPECT_NE(workspace.palette().color(workspace.backgroundRole()), QColor(255, 220, 220));
}
} // namespace
