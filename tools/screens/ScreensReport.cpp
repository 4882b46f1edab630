// The report workspace with stand-in kinds for its five item types: a page in view, edit and print mode,
// and the twelve built-in layouts.
#include "ScreensReportPage.h"
#include "TScreenRegistry.h"

#include "report/TPlainItemKind.h"
#include "report/TTemplateItemInspector.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"
#include "report/TTemplateWorkspaceToolbar.h"
#include "report/TXmlWorkspacePersister.h"

#include "kit/TFloatingPanel.h"

#include <QAction>
#include <QTabWidget>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <tuple>

namespace
{
// reportWorkspace registers one kind under each of these names, and the same strings serve as
// ItemType in the layout text, so both have to match.
const char* const kTypes[] = {"Plot", "PlateTable", "QImage", "QTable", "QTextEdit"};

// A workspace that owns its kinds, so the screen can be deleted as one widget.
TTemplateWorkspace* reportWorkspace()
{
    auto* workspace = new TTemplateWorkspace;
    for (const char* type : kTypes)
    {
        auto* kind = new TPlainItemKind(workspace, QString::fromLatin1(type));
        // The kind is parented explicitly, so it is deleted with the workspace whatever its
        // constructor does with the pointer.
        kind->setParent(workspace);
        workspace->addWidgetCreator(kind);
    }
    workspace->setFieldValue(QStringLiteral("{WELL}"), QStringLiteral("B4"));
    return workspace;
}

// Builds one item element as text. Values go in without XML escaping, so the callers pass plain
// names. PlotName is left out when null, as for the four items in reportPage that are not plots.
QString item(const char* type, int x, int y, int width, int height, const char* plotName = nullptr)
{
    QString text = QStringLiteral("<Item ItemType=\"%1\" OriginalX=\"%2\" OriginalY=\"%3\" OriginalWidth=\"%4\" "
                                  "OriginalHeight=\"%5\"")
                       .arg(QString::fromLatin1(type))
                       .arg(x)
                       .arg(y)
                       .arg(width)
                       .arg(height);
    if (plotName)
        text += QStringLiteral(" PlotName=\"%1\"").arg(QString::fromLatin1(plotName));
    return text + QStringLiteral("/>");
}

TTemplateWorkspace* reportPage()
{
    TTemplateWorkspace* workspace = reportWorkspace();
    // The size equals the layout's original form size, so the coordinates below apply at a scale
    // of one: the two upper items start at 10 and 346, each 326 wide, with a gap of 10 between
    // them.
    workspace->resize(684, 647);
    const QString layout = QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"684\" "
                                          "OriginalFormHeight=\"647\"><Items>") +
                           item("Plot", 10, 10, 326, 308, "P01") + item("PlateTable", 346, 10, 326, 308) +
                           item("QImage", 10, 328, 200, 150) + item("QTable", 220, 328, 452, 150) +
                           item("QTextEdit", 10, 488, 662, 149) +
                           QStringLiteral("</Items></Workspace></Template></Root>");
    workspace->slotImportFromXml(layout);
    // Qt would otherwise set the layout's geometry when the widget is shown; doing it now gives
    // the items their places before the edit and print screens work on the page.
    workspace->templateLayout()->setGeometry(workspace->rect());
    return workspace;
}

TScreenRegistry::Add view("report", "page-view", [] { return reportPage(); });

TScreenRegistry::Add edit("report", "page-edit",
                          []
                          {
                              TTemplateWorkspace* workspace = reportPage();
                              workspace->setEditMode(true);
                              // Counting in the order of reportPage's layout, index 3 is the table
                              // and index 0 the plot.
                              workspace->slotSelectItem(3);
                              workspace->itemAt(3)->setActive(true);
                              workspace->selectItemAt(0, true);
                              return workspace;
                          });

TScreenRegistry::Add print("report", "page-print",
                           []
                           {
                               TTemplateWorkspace* workspace = reportPage();
                               // Print mode is set before the page is handed to printedPage, whose
                               // result is returned in place of the workspace.
                               workspace->setPrintMode(true);
                               return printedPage(workspace, Qt::lightGray);
                           });

// The "Template Tools" panel in edit mode as the main window fills it.
TScreenRegistry::Add tools("report", "template-tools",
                           []
                           {
                               auto* panel = new TFloatingPanel;
                               panel->setWindowTitle(QStringLiteral("Template Tools"));
                               auto* toolbar = new TTemplateWorkspaceToolbar;
                               panel->panelLayout()->addWidget(toolbar);
                               // addAction does not take ownership, so each action has the toolbar
                               // as its parent.
                               toolbar->addAction(new QAction(QStringLiteral("Required Params"), toolbar));
                               toolbar->addAction(new QAction(QStringLiteral("Properties"), toolbar));
                               // Each entry with the palette picture its kind has in the main window.
                               const std::tuple<const char*, const char*, const char*> kinds[] = {
                                   {"PlateTable", "Plate View", ":/ButtonPlateGrid.png"},
                                   {"Plot", "Plot", ":/ButtonPlot.png"},
                                   {"QTable", "Table", ":/ButtonTable.png"},
                                   {"QImage", "Picture", ":/ButtonImage.png"},
                                   {"QTextEdit", "Text Box", ":/ButtonHTML.png"}};
                               for (const auto& [type, name, icon] : kinds)
                               {
                                   // Each kind lives for one turn of the loop and has no
                                   // workspace. Its icon is set before the toolbar gets it.
                                   TPlainItemKind kind(nullptr, QString::fromLatin1(type), QString::fromLatin1(name));
                                   kind.setIcon(QString::fromLatin1(icon));
                                   toolbar->addTemplateWidgetCreator(&kind);
                               }
                               toolbar->setEditMode(true);
                               panel->resize(760, 120);
                               return panel;
                           });

// Registers one screen per built-in layout.
struct BuiltIns
{
    // Runs when builtIns is initialised at program start. Each Add is a temporary here, so the
    // registration has to last beyond the Add object itself.
    BuiltIns()
    {
        for (const char* name : {"2x2", "2x3", "2x4", "3x2", "3x3", "3x4", "4x2", "4x3", "4x4", "4x5", "5x4", "5x5"})
            TScreenRegistry::Add("report", ("builtin-" + std::string(name)).c_str(),
                                 [layout = QString::fromLatin1(name)]
                                 {
                                     // The layout name is captured as a QString of its own, so the
                                     // maker does not depend on the loop variable, which is gone
                                     // when the loop ends.
                                     TTemplateWorkspace* workspace = reportWorkspace();
                                     workspace->resize(684, 647);
                                     QString text;
                                     QString error;
                                     // For 2x2 this reads 2x2.WLXML from the program's resources;
                                     // the file's text then takes the same import path as the text
                                     // built in reportPage.
                                     TXmlWorkspacePersister::readLayoutFile(
                                         QStringLiteral(":/BasicLayouts/BasicLayouts/%1.WLXML").arg(layout), text,
                                         error);
                                     workspace->slotImportFromXml(text);
                                     workspace->templateLayout()->setGeometry(workspace->rect());
                                     return workspace;
                                 });
    }
};
BuiltIns builtIns;
} // namespace

// The "Item Inspector" panel for a picture-like item with its own switches and texts, unlocked and locked.
namespace
{
QWidget* inspectorScreen(bool locked)
{
    auto* panel = new TFloatingPanel;
    panel->setWindowTitle(QStringLiteral("Item Inspector"));
    // The item needs a workspace to create it, so one is made inside the panel and deleted with
    // it. The explicit hide stops it from appearing when the panel is shown.
    TTemplateWorkspace* workspace = reportWorkspace();
    workspace->setParent(panel);
    workspace->hide();
    // The properties arrive as text; the two switches carry a .bool suffix in their names, with
    // true or false as the value. Those set through setBoolProperty below are named without it.
    TTemplateLayoutItem* item = workspace->createItem(
        QStringLiteral("Plot"), {{QStringLiteral("PlotName"), QStringLiteral("P01")},
                                 {QStringLiteral("AxisLocked.bool"), QStringLiteral("true")},
                                 {QStringLiteral("ShowTitle.bool"), QStringLiteral("false")},
                                 {QStringLiteral("QuadLabels"), QStringLiteral("Q1||\n||Q2||\n||Q3||\n||Q4")},
                                 {QStringLiteral("FixedAspectRatioAlignment"), QStringLiteral("132")}});
    workspace->setStoredGeometry(item->widget(), QRect(10, 10, 326, 308));
    item->setBoolProperty(QStringLiteral("AnchorTop"), true);
    item->setBoolProperty(QStringLiteral("AnchorLeft"), true);
    item->setBoolProperty(QStringLiteral("ResizableHorizontally"), true);
    // The lock and the values are set before setItem, so the inspector gets the item in its final
    // state.
    item->setLocked(locked);
    auto* inspector = new TTemplateItemInspector;
    panel->panelLayout()->addWidget(inspector);
    inspector->setItem(item);
    panel->resize(300, 430);
    return panel;
}

TScreenRegistry::Add inspectorUnlocked("report", "inspector-unlocked", [] { return inspectorScreen(false); });
TScreenRegistry::Add inspectorLocked("report", "inspector-locked", [] { return inspectorScreen(true); });
TScreenRegistry::Add inspectorProperties("report", "inspector-properties",
                                         []
                                         {
                                             QWidget* panel = inspectorScreen(false);
                                             // Adding the inspector to the panel's layout made it
                                             // a descendant of the panel, so findChild, which
                                             // searches recursively, can find it. Index 1 then
                                             // opens the second tab.
                                             auto* inspector = panel->findChild<TTemplateItemInspector*>();
                                             inspector->form().tabWidget->setCurrentIndex(1);
                                             return panel;
                                         });
} // namespace
