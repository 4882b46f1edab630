// The CSV worklist the spreadsheet program edits: the export of a worklist and the import of such a file
// into a new worklist, over the model and the window values they read (the assay shown, the list texts, the
// edit bounds), so that they run without a window too.
#pragma once

#include "TEditorWorklist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// What the export and the import read of the window.
struct TCsvWindowValues
{
    // The assay entry shown.
    QString AssayName = QStringLiteral("Zarvo Ferrowin");
    // The text of the quick-clean entry shown.
    QString QuickCleanText = QStringLiteral("once at the end of plate.");
    // "Enable Quellmar".
    bool Quellmar = false;
    // The edits' bounds the import does not set itself.
    int EventsLowerBound = 100;
    double VolumeLowerBound = 0.1;
    double DilutionUpperBound = 100000;

    // As the window shows a worklist once it is loaded: its assay's entry (else the first), its quick-clean
    // entry (96, 48, 24, 12; else the first), its Quellmar option.
    static TCsvWindowValues Of(const TEditorWorklist& worklist);
};

// The quick-clean entries, 96, 48, 24 and 12 samples.
extern const char* const EditorQuickCleanTexts[4];
extern const int EditorQuickCleanFrequencies[4];
// The mixing-speed list.
extern const char* const EditorMixSpeedTexts[3];

class TTrovlaneCsv
{
public:
    // The header line, the plate lines A1 to H12 and the tube lines T1 to T10, each ended by CR LF, in
    // Latin-1.
    static QByteArray Export(const TEditorWorklist& worklist, const TCsvWindowValues& window);
    // Writes the export through a temporary file renamed over the target; the message to show when the
    // file could not be written, else empty.
    static QString ExportToFile(const QString& fileName, const TEditorWorklist& worklist,
                                const TCsvWindowValues& window);

    struct Result
    {
        enum Outcome
        {
            Unchanged, // the file was refused: the worklist stays as it is
            Replaced,  // Worklist replaces the one edited
            Reset,     // the worklist is reset as the "Reset" button does, without its show-time set-up
        };
        Outcome Kind = Unchanged;
        std::unique_ptr<TEditorWorklist> Worklist;
        // The messages to show once the window has loaded the result, in order.
        QStringList Messages;
        // The error cells, in the order noted ("E5").
        QStringList ErrorCells;
    };
    // Reads a file's bytes (CR LF or LF lines).
    static Result Import(const QByteArray& bytes, const TCsvWindowValues& window);
    // Reads a file; one that cannot be read gives a new worklist and "Error!!! File could not be opened".
    static Result ImportFile(const QString& fileName, const TCsvWindowValues& window);

    // "A" for the first column, "Z", "AA" ... past it.
    static QString ColumnLetters(int column);
    // "Error(s) found at following Cells, default value(s) used:", a line break and the cells, with a blank
    // after the comma behind the 9th, 17th, 25th ... cell while 9, 18, 27 ... cells are there.
    static QString ErrorCellsMessage(const QStringList& cells);
};
