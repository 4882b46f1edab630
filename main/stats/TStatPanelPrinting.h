// What both statistics panels share of printing and copying: the preview on the main window's printer, the
// paper-size check and the table's text on the clipboard.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
class QPrinter;
class QTableView;
class QWidget;
class TAnalysedGroup;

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
// The text on the clipboard, which is cleared first.
void copyText(const QString& text);

// One CSV cell: a blank, the text (quoted when it holds a comma, quote or line break) and a comma.
QString csvCell(const QString& text);
// The four lines that open a table's CSV file, joined by CR LF without a final one: date, the serial number
// of the current run of the group's bound group, program name and version.
QString csvPreamble(const TAnalysedGroup* group);
// Asks for a CSV file ("Export CSV", from the main window's last folder or home), remembers its folder and
// writes bytes() through a temporary file, so that a failed write leaves the old file as it was. An
// existing read-only file is made writable first when makeWritable is set, else refused.
void exportCsv(QWidget* parent, bool makeWritable, const std::function<QByteArray()>& bytes);
} // namespace TStatPanelPrinting
