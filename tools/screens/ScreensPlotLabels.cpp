// The corner-label editor over a plot's texts, and the "Event Log" window as the main window sets it up,
// after a few diagnostic lines.
#include "TScreenRegistry.h"

#include "acq/TEventLogger.h"
#include "acq/TEventLogHost.h"
#include "kit/TGeometrySettingsPersisterList.h"
#include "plots/TPlotQuadLabelEditor.h"
#include "stats/TStatTextEdit.h"

#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

namespace
{
TScreenRegistry::Add cornerLabelEditor(
    "plots", "corner-label-editor",
    []
    {
        auto* editor = new TPlotQuadLabelEditor(nullptr, QStringLiteral("[[R1.%Gated]] %\nof all events"),
                                                QStringLiteral("Count: [[R1.Count]]"),
                                                QStringLiteral("B02: [[B02:R2.Mean GRN-B]]"),
                                                QStringLiteral("[[TUBE04:R1.Count]]"));
        editor->setStatNames({QStringLiteral("R1.Count"), QStringLiteral("R1.%Gated"),
                              QStringLiteral("R2.Mean GRN-B")});
        return editor;
    });

TScreenRegistry::Add eventLogWindow(
    "plots", "event-log-window",
    []() -> QWidget*
    {
        TGeometrySettingsPersisterList persisters;
        TEventLogHost host(persisters);
        // Nothing stored yet: the window takes its default place and size.
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        persisters.restoreAll(settings);

        traceLine(QStringLiteral("Cannot create directory C:/Zarvo/Data/2026-12-18"));
        gEventLog->log("Gate parser error at 7: [R1] AND (R2");
        gEventLog->log("plot rect ", QRect(48, 12, 340, 310));
        gEventLog->log("layout cell ", QSizeF(235.5, 180.25));
        gEventLog->log("drop at ", QPoint(120, 88));
        traceLine(QStringLiteral("*** Error: File C:/Zarvo/Data/Plate 3.fcs does not exist."));

        // The tool owns what it renders: the window leaves its hidden owner before the host shuts down.
        QMainWindow* window = host.eventLogWindow();
        window->setParent(nullptr, Qt::Window);
        return window;
    });
} // namespace
