// The "Template Tools" toolbar: button order, the Edit switch both ways, the palette, layout file import
// and export through the dialog seam.
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"
#include "report/TTemplateWorkspaceToolbar.h"

#include "kit/TDialogRunner.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Lists what the toolbar shows, in layout order. Buttons give their plain text and labels stand in
// brackets, so palette entries can be told from buttons. Layout entries without a widget, and
// widgets of another class, are passed over, so they do not count in the size checks.
QStringList entries(TTemplateWorkspaceToolbar* toolbar)
{
    QStringList texts;
    for (int i = 0; i < toolbar->layout()->count(); ++i)
    {
        QWidget* w = toolbar->layout()->itemAt(i)->widget();
        if (auto* button = qobject_cast<QPushButton*>(w))
            texts << button->text();
        else if (auto* label = qobject_cast<QLabel*>(w))
            texts << "[" + label->text() + "]";
    }
    return texts;
}

TEST(WorkspaceToolbar, ReadsEditActionsThenPaletteAndFollowsEditMode)
{
    TTemplateWorkspace workspace;
    TPlainItemKind plate(&workspace, "PlateTable", "Plate View");
    TPlainItemKind plot(&workspace, "Plot", "Plot");
    // Same type as the kind before it but another title, so adding it later replaces that palette
    // entry.
    TPlainItemKind other(&workspace, "Plot", "Other Plot");
    workspace.addWidgetCreator(&plate);
    workspace.addWidgetCreator(&plot);
    QAction required("Required Params");
    QAction properties("Properties");
    workspace.toolbar()->addAction(&required);
    workspace.toolbar()->addAction(&properties);
    EXPECT_EQ(entries(workspace.toolbar()), (QStringList{"Edit", "Import from XML", "Export to XML", "Required Params",
                                                         "Properties", "[Plate View]", "[Plot]"}));
    workspace.addWidgetCreator(&other);
    // The first five entries are the three fixed buttons and the two actions; the palette starts
    // after them.
    EXPECT_EQ(entries(workspace.toolbar()).mid(5), (QStringList{"[Plate View]", "[Other Plot]"}));
    workspace.toolbar()->removeAction(&required);
    EXPECT_EQ(entries(workspace.toolbar()).size(), 6);

    // Entries are found by item type, not by title. They can be used in edit mode alone.
    EXPECT_FALSE(workspace.toolbar()->paletteEntry("Plot")->isEnabled());
    // Here the button sets the mode. Below, the mode set from code must in turn release the
    // button, so the two never differ.
    workspace.toolbar()->editButton()->click();
    EXPECT_TRUE(workspace.isEditMode());
    EXPECT_TRUE(workspace.toolbar()->paletteEntry("Plot")->isEnabled());
    workspace.setEditMode(false);
    EXPECT_FALSE(workspace.toolbar()->editButton()->isChecked());
    EXPECT_FALSE(workspace.toolbar()->paletteEntry("Plot")->isEnabled());
}

TEST(WorkspaceToolbar, ExportsAndImportsLayoutFilesAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("Bericht ä"));
    QString answer = path;
    QStringList titles;
    // Stands in for the file dialogs. It reads the answer by reference, so changing that variable
    // later changes what the next dialog returns.
    TScopedDialogHandler answers([&](TDialogRunner::Request& request) {
        titles << request.title;
        request.answer = answer;
        return 1;
    });
    TTemplateWorkspace workspace;
    TPlainItemKind plot(&workspace, "Plot");
    workspace.addWidgetCreator(&plot);
    workspace.setTemplateName(QString::fromUtf8("Zellzählung"));
    workspace.createItem("Plot", {{"PlotName", "P01"}});
    workspace.toolbar()->exportAction()->trigger();
    // The file is opened under exactly the name the dialog gave, so the export must not add an
    // extension.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares raw bytes, which shows that the file itself is in UTF-8 and not merely read back
    // the way it was written.
    EXPECT_TRUE(file.readAll().contains(QString::fromUtf8("Zellzählung").toUtf8()));

    TTemplateWorkspace other;
    // The importing workspace needs its own kind for "Plot", since items are made by the kinds
    // registered there.
    TPlainItemKind otherPlot(&other, "Plot");
    other.addWidgetCreator(&otherPlot);
    other.toolbar()->importAction()->trigger();
    EXPECT_EQ(other.templateName(), QString::fromUtf8("Zellzählung"));
    EXPECT_EQ(other.templateLayout()->count(), 1);
    // The export ran first, so its title comes first.
    EXPECT_EQ(titles, (QStringList{"Save Workspace Layout", "Load Workspace Layout"}));

    // A null file name stands for a dialog left without a choice. The import then leaves the one
    // item in place.
    answer = QString();
    other.toolbar()->importAction()->trigger();
    EXPECT_EQ(other.templateLayout()->count(), 1);
}
TEST(WorkspaceToolbar, TheWorkspacesActionsStandBeforeThePalette)
{
    TTemplateWorkspace workspace;
    TPlainItemKind plate(&workspace, "PlateTable", "Plate View");
    // The palette entry is there before the actions are added, so the order checked below does not
    // come from the order of the calls.
    workspace.addWidgetCreator(&plate);
    // The workspace is the parent of the action and deletes it.
    workspace.addToolbarAction(new QAction("Required Params", &workspace));
    auto* properties = new QAction("Properties", &workspace);
    workspace.addToolbarAction(properties);
    EXPECT_EQ(entries(workspace.toolbar()), (QStringList{"Edit", "Import from XML", "Export to XML", "Required Params",
                                                         "Properties", "[Plate View]"}));
    workspace.removeToolbarAction(properties);
    // A null action is ignored. The six entries less the removed one make five.
    workspace.addToolbarAction(nullptr);
    EXPECT_EQ(entries(workspace.toolbar()).size(), 5);
}
} // namespace
