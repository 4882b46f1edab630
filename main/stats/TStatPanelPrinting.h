// What both statistics panels share of printing and copying: the preview on the main window's printer, the
// paper-size check and the table's text on the clipboard.
#pragma once

#include <QString>

class QObject;
class QPrinter;
class QTableView;
class QWidget;

namespace TStatPanelPrinting
{
// The main window's title, or an empty text without a main window.
QString mainWindowTitle();
// Runs a print preview on the main window's printer with the main window's geometry; receiver's
// slotPrintPreviewRequested(QPrinter*) paints.
void runPrintPreview(QObject* receiver);
// False, after the warning "Paper is too small to print.", for a page under 300 x 400 device pixels.
bool paperIsLargeEnough(QPrinter* printer);
// Prints the view with a header text: title, header lines, date, pages with column 0 repeated.
void printView(QPrinter* printer, const QTableView* view, const QString& headerText);
// The view's table as tab-separated text with a header line on the clipboard.
void copyView(const QTableView* view);
} // namespace TStatPanelPrinting
