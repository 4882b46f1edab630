// The main window's report workspace holds the real item kinds, in the palette's order.
#include "ShellWindowFixture.h"

#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TTemplateWorkspaceToolbar.h"
#include "report/TTemplateLayout.h"

#include <QLabel>
#include <QLayout>

class MainWindowReport : public ShellWindowFixture
{
};

TEST_F(MainWindowReport, TheDesignerWorkspaceOffersTheItemKindsInPaletteOrder)
{
    TMainWindow& window = build({QStringLiteral("-designer")});
    auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(window.templateWorkspace());
    ASSERT_NE(workspace, nullptr);
    // In the palette's order, each with its picture.
    int last = -1;
    for (const char* type : {"PlateTable", "Plot", "QTable", "QImage", "QTextEdit"})
    {
        ASSERT_NE(workspace->creatorForType(QString::fromLatin1(type)), nullptr) << type;
        auto* entry = qobject_cast<QLabel*>(workspace->toolbar()->paletteEntry(QString::fromLatin1(type)));
        ASSERT_NE(entry, nullptr) << type;
        const int at = workspace->toolbar()->layout()->indexOf(entry);
        EXPECT_GT(at, last) << type;
        last = at;
        EXPECT_FALSE(entry->pixmap().isNull()) << type;
    }
    // The plate view is the window's one plate frame: a layout holds at most one plate-view item.
    bool held = false;
    for (int i = 0; i < workspace->templateLayout()->count(); ++i)
        held = held || workspace->itemAt(i)->stringProperty(QStringLiteral("ItemType")) == QLatin1String("PlateTable");
    if (!held) {
        EXPECT_NE(workspace->createItem(QStringLiteral("PlateTable"), {}), nullptr);
    }
    EXPECT_EQ(workspace->createItem(QStringLiteral("PlateTable"), {}), nullptr);
}
