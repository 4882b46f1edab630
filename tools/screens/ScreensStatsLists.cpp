// The gate and region lists of a method, the required parameters, both local/global questions and a
// report table with its header editor open.
#include "TScreenRegistry.h"

#include "plots/TGateListDialog.h"
#include "plots/TLocalGlobalRegionDialog.h"
#include "plots/TRegionListDialog.h"
#include "regions/TEllipticRegion.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "shell/TRequiredParamEditor.h"
#include "stats/THeaderEditor.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QTimer>

namespace
{
// The gates and regions of a small immunophenotyping method.
TGateManager* makeMethodGates(QObject* owner)
{
    // The manager is parented to owner, so it is deleted with the dialog that shows it and the
    // callers keep no pointer to it.
    auto* gates = new TGateManager(owner);
    TRegionManager* regions = gates->regionManager();
    struct Region
    {
        TRegion* region;
        const char* name;
        const char* x;
        const char* y;
        Qt::GlobalColor color;
    };
    // Regions drawn in colours of their own, as an operator sets them, so the region list's swatches show them.
    const Region list[] = {
        {new TRectRegion, "Cells", "FSC-HLin", "SSC-HLin", Qt::black},
        {new TEllipticRegion, "Lymphs", "FSC-HLin", "SSC-HLin", Qt::darkGreen},
        {new TPolyRegion, "Singlets", "FSC-HLin", "FSC-W", Qt::blue},
        {new THistRegion, "CD4pos", "GRN-B-HLog", "", Qt::red},
        {new TQuadRegion, "Q1", "GRN-B-HLog", "RED-R-HLog", Qt::darkMagenta},
    };
    // Slots run 0, 1, 2, 4, 5: after "Singlets" goes into slot 2 the step is 2, so slot 3 stays
    // empty. Name, parameters and colour are set before the region is handed over, so the manager
    // receives it complete.
    int slot = 0;
    for (const Region& r : list)
    {
        r.region->setName(QString::fromLatin1(r.name));
        r.region->setParameters(QString::fromLatin1(r.x), QString::fromLatin1(r.y));
        r.region->setColor(r.color);
        regions->setRegion(r.region, slot);
        slot += slot == 2 ? 2 : 1; // an empty slot shows as a blank row
    }
    // Each row is a gate name and its definition. The definitions refer to the regions by the
    // names given above, so renaming a region means changing the text here as well. "CD4" builds
    // on "CD4pos" from slot 4, behind the empty slot.
    const char* gateList[][2] = {
        {"Viable", "Cells"},
        {"Lymphocytes", "Cells AND Lymphs"},
        {"SingleLymphs", "(Cells AND Lymphs) AND Singlets"},
        {"CD4", "(Cells AND Lymphs AND Singlets) AND CD4pos"},
    };
    // The bound of 4 is the number of rows in gateList and has to change with it. Gates are
    // fetched by index and filled in, not created here, so this relies on the manager offering
    // gates 0 to 3.
    for (int i = 0; i < 4; ++i)
    {
        gates->gate(i)->setDefinition(QString::fromLatin1(gateList[i][1]));
        gates->gate(i)->setName(QString::fromLatin1(gateList[i][0]));
        gates->gate(i)->setColor(TGateManager::defaultColor(i));
    }
    // Two of the four gates, "Lymphocytes" and "CD4", are marked as colour gates, so the list
    // shows both states of the setting.
    gates->gate(1)->setColorGate(true);
    gates->gate(3)->setColorGate(true);
    return gates;
}

// The dialog is both the viewer and the owner of the gates, so returning it is enough to keep
// everything alive together.
QWidget* makeGateList()
{
    auto* dialog = new TGateListDialog;
    dialog->setGateManager(makeMethodGates(dialog));
    // Fitted as Resize does, without the off-screen display's limit of two thirds of its size.
    QTimer::singleShot(0, dialog,
                       [dialog]
                       {
                           // This runs once the event loop is reached, after the caller has
                           // received the dialog. With the dialog as context object, the call is
                           // dropped if the dialog is deleted first.
                           dialog->resizeDialog(false);
                           dialog->resize(dialog->sizeHint() + QSize(6, 0));
                       });
    return dialog;
}

// Shows the same method as the gate list, but hands over just its region manager; the gate manager
// it came from lives on as a child of the dialog.
QWidget* makeRegionList()
{
    auto* dialog = new TRegionListDialog;
    dialog->setRegionManager(makeMethodGates(dialog)->regionManager());
    QTimer::singleShot(0, dialog,
                       [dialog]
                       {
                           // The slot is called by its name through the meta-object, so the
                           // compiler does not notice if it is renamed or its argument changes.
                           // The size is taken from the hint afterwards.
                           QMetaObject::invokeMethod(dialog, "resizeDialog", Q_ARG(bool, false));
                           dialog->resize(dialog->sizeHint() + QSize(6, 2));
                       });
    return dialog;
}

QWidget* makeRequiredParams()
{
    auto* editor = new TRequiredParamEditor;
    // Names and labels are parallel lists of seven: entry 2, "GRN-B-HLin", goes with "GRN-B". An
    // entry added to one has to be added to the other at the same position. The third argument
    // below picks three of the names, spelled as they are here.
    QStringList names {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "RED-R-HLin", "NIR-R-HLin", "Time"};
    QStringList labels {"FSC", "SSC", "GRN-B", "YEL-B", "RED-R", "NIR-R", "Time"};
    editor->setParameters(names, labels, {"FSC-HLin", "GRN-B-HLin", "RED-R-HLin"});
    return editor;
}

// The two local/global screens use the same dialog class; the set-up call made before it is
// returned decides which question it asks.
QWidget* makeKeepLocal()
{
    auto* dialog = new TLocalGlobalRegionDialog;
    dialog->setUpKeepLocalOrForceGlobal();
    return dialog;
}

QWidget* makeConfirmGlobal()
{
    auto* dialog = new TLocalGlobalRegionDialog;
    dialog->setUpConfirmMakeGlobal();
    return dialog;
}

QWidget* makeEditableTable()
{
    auto* table = new TTableWidgetWithEditableHeaders;
    const QStringList columns {"Sample ID", "Lymphs %", "CD4 Count", "CD4 Mean"};
    // The counts come first because header labels are applied to existing columns and setItem
    // needs an existing cell.
    table->setColumnCount(int(columns.size()));
    table->setRowCount(4);
    table->setHorizontalHeaderLabels(columns);
    const char* rows[][4] = {
        {"Donor 01", "62.15", "1204", "845.30"},
        {"Donor 02", "58.40", "1117", "812.06"},
        {"Donor 03", "65.92", "1388", "901.77"},
        {"Control", "60.03", "1150", "833.41"},
    };
    // The table takes ownership of each item. Both bounds match the row count set above and the
    // four column labels.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
    table->resizeColumnsToContents();
    // Fixed after the fit to contents, which would otherwise overwrite the width of 110.
    table->setColumnWidth(1, 110);
    table->resize(470, 170);
    // Header editing is switched on before the timer below plays the double-click on a header.
    table->slotSetHorizontalHeaderEditable(true);
    QTimer::singleShot(0, table,
                       [table]
                       {
                           // Column 1 is "Lymphs %". The double-click opens its editor, and the
                           // new text goes into that editor afterwards, so the screen shows an
                           // edit in progress.
                           table->slotHorizontalHeaderDoubleClicked(1);
                           table->headerEditor()->setText(QStringLiteral("Lymphocytes"));
                       });
    return table;
}

// These objects register their screens while static initialisation runs; what they pass is the
// builder function, not a finished widget, since no widget may be created before the application
// object exists.
TScreenRegistry::Add gateList("stats", "gate-list", makeGateList);
TScreenRegistry::Add regionList("stats", "region-list", makeRegionList);
TScreenRegistry::Add requiredParams("stats", "required-parameters", makeRequiredParams);
TScreenRegistry::Add keepLocal("stats", "local-global-keep-local-or-force-global", makeKeepLocal);
TScreenRegistry::Add confirmGlobal("stats", "local-global-confirm-make-global", makeConfirmGlobal);
TScreenRegistry::Add editableTable("stats", "editable-table-header-editor", makeEditableTable);
} // namespace
