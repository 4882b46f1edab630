// The main window's item kinds join the palette in their slot order with their captions and pictures, the
// fonts file is read, and the floating panels come back onto the screens.
#include "kit/TFloatingPanel.h"
#include "kit/TScreenFitting.h"
#include "report/TPlainItemKind.h"
#include "report/TTemplateKinds.h"
#include "report/TTemplateWorkspace.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Collects the caption and fonts passed in each makeKind call, in call order. The factories are
// plain functions without captures, so they record into this shared list, and a test must clear it
// before registering.
QStringList seen;

TTemplateWidgetCreator* makeKind(const TTemplateKindContext& context, const char* type)
{
    seen << context.displayName + "/" + context.fonts.join(',');
    return new TPlainItemKind(context.owner, QString::fromLatin1(type), context.displayName);
}
TTemplateWidgetCreator* makePlate(const TTemplateKindContext& c) { return makeKind(c, "PlateTable"); }
TTemplateWidgetCreator* makeText(const TTemplateKindContext& c) { return makeKind(c, "QTextEdit"); }
// Plays a factory that produces no kind. The null must be left out of the returned list rather
// than kept as an entry.
TTemplateWidgetCreator* makeNothing(const TTemplateKindContext&) { return nullptr; }
} // namespace

TEST(TemplateKinds, JoinThePaletteInSlotOrderWithTheirCaptionsAndPictures)
{
    QWidget window;
    auto* workspace = new TTemplateWorkspace(&window);
    seen.clear();
    // A QHash has no dependable order, so the order checked below can only come from the palette's
    // slot table. Of the four entries, TextBox and PlateTable yield kinds, Picture yields null and
    // Unknown matches no slot, which leaves two.
    const QHash<QString, TTemplateKindFactory> factories = {
        {"TextBox", &makeText}, {"PlateTable", &makePlate}, {"Picture", &makeNothing}, {"Unknown", &makePlate}};
    TTemplateKindContext context;
    context.owner = &window;
    context.fonts = {"Verdana", "Arial"};
    const QList<TTemplateWidgetCreator*> kinds = registerTemplateKinds(workspace, factories, context);
    ASSERT_EQ(kinds.size(), 2);
    // The context was handed over without a display name, so registration fills in the caption for
    // each slot, while the fonts pass through unchanged.
    EXPECT_EQ(seen, (QStringList{"Plate View/Verdana,Arial", "Text Box/Verdana,Arial"}));
    EXPECT_EQ(workspace->creatorTypes(), (QStringList{"PlateTable", "QTextEdit"}));
    for (TTemplateWidgetCreator* kind : kinds)
    {
        EXPECT_EQ(kind->parent(), &window);
        ASSERT_NE(kind->icon(), nullptr);
        EXPECT_FALSE(kind->icon()->isNull());
    }
    // Without a workspace to join, registration returns an empty list.
    EXPECT_TRUE(registerTemplateKinds(nullptr, factories, context).isEmpty());
    // The build's own table names only slots of the palette.
    for (const QString& slot : templateKindFactories().keys())
    {
        bool known = false;
        for (const TTemplateKindSlot& entry : templateKindSlots())
            known = known || slot == QLatin1String(entry.slot);
        EXPECT_TRUE(known) << slot.toStdString();
    }
}

TEST(TemplateKinds, SupportedFontsAreReadOneALine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder exists but holds no fonts file yet, which counts as no fonts.
    EXPECT_TRUE(readSupportedFonts(folder.path()).isEmpty());
    QFile file(folder.filePath("SupportedFonts.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text mixes line endings on purpose: the carriage return and outer spaces are trimmed,
    // the blank line is dropped, the space inside a name stays, and the last line counts without a
    // newline.
    file.write("Verdana\r\n\n  Arial Narrow  \nTimes New Roman");
    file.close();
    EXPECT_EQ(readSupportedFonts(folder.path()), (QStringList{"Verdana", "Arial Narrow", "Times New Roman"}));
}

TEST(TemplateWorkspaceDesktop, ScreenChangesBringBothPanelsBackOntoAScreen)
{
    QWidget window;
    TTemplateWorkspace workspace(&window);
    const TScreenList screens = availableScreenGeometries();
    ASSERT_FALSE(screens.isEmpty());
    const QRect screen = screens.value(primaryScreenIndex());
    QScreen* primary = QGuiApplication::primaryScreen();
    // The three ways the desktop tells of a change, each through the screens' own signals.
    const std::function<void()> changes[] = {
        [&] { emit primary->availableGeometryChanged(primary->availableGeometry()); },
        [&] { emit primary->geometryChanged(primary->geometry()); },
        [&] { emit qGuiApp->screenAdded(primary); },
    };
    for (const auto& change : changes)
    {
        // Both panels are pushed off again before each signal, one past the bottom right and the
        // other past the top left, so every signal has to bring them back by itself and cannot
        // profit from the previous round.
        workspace.toolsPanel()->setGeometry(screen.right() + 500, screen.bottom() + 500, 500, 120);
        workspace.inspectorPanel()->setGeometry(screen.left() - 2000, screen.top() - 900, 300, 430);
        change();
        EXPECT_TRUE(screen.contains(workspace.toolsPanel()->geometry())) << workspace.toolsPanel()->geometry().x();
        EXPECT_TRUE(screen.contains(workspace.inspectorPanel()->geometry()));
        // Fitting may only move the panel here; its size must survive.
        EXPECT_EQ(workspace.toolsPanel()->size(), QSize(500, 120));
    }
}
