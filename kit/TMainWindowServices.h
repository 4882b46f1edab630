// What panels and dialogs ask of the program's one main window: its title and geometry (it is a widget),
// the shared printer, the menu bar's palette for context menus, the remembered folders and the CSV file
// question. The main window implements it and registers itself; tests register a plain window.
#pragma once

#include <QPalette>
#include <QString>

class QObject;
class QPrinter;
class QWidget;

class TMainWindowServices
{
public:
    virtual ~TMainWindowServices();

    // The registered main window, or null before there is one.
    static TMainWindowServices* instance();
    static void setInstance(TMainWindowServices* services);

    // The window itself: parent of dialogs, source of the title of printouts.
    virtual QWidget* window() = 0;
    // The one printer of the program's printouts.
    virtual QPrinter* printer() = 0;
    virtual QPalette menuBarPalette() const = 0;
    virtual QString lastDirectory() const = 0;
    virtual void setLastDirectory(const QString& folder) = 0;
    // Asks for a CSV file to write (title "Export CSV"); empty when cancelled.
    virtual void askExportCsvFileName(QString& fileName) = 0;

    // The widget the grid layouts place the plots' containers in; null when the window has none.
    virtual QWidget* plotArea();
    // The container of the plate view, the grid's plate-view cell; null when the window has none.
    virtual QWidget* plateViewCell();
    // The report-template workspace behind the "Template" tab; null until there is one.
    virtual QObject* templateWorkspace();
    // Relabels the data dock's toggle action after the mode shown ("Show/Hide " and the text).
    virtual void setPanelToggleText(const QString& text);
};
