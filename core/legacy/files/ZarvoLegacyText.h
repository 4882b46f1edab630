// The one text rule of every legacy writer (FCS keywords, result CSV, logs): single-byte code-page bytes
// ("µ" is 0xB5), numbers in the C locale whatever the host's, dates in capitals, lines ended by CR LF, and
// texts that come from outside (sample IDs, user names, file names) made safe for a CSV cell.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <string>

class CZarvoFile;

namespace ZarvoLegacyText
{
// printf in the C locale: "%f" always writes a point.
ZARVO_EXPORT std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%d-%b-%Y" with the English month in capitals: "07-MAR-2026".
ZARVO_EXPORT std::string UpperDate(const std::tm& time);
// Code-page bytes of a text: Latin-1, a character outside it a "?".
ZARVO_EXPORT QByteArray CodePage(const QString& text);
// An outside text as a CSV cell: "," becomes ";", CR and LF are dropped, a leading "=", "+", "-" or "@"
// is put behind "'" so no spreadsheet reads a formula.
ZARVO_EXPORT std::string CleanCell(const std::string& text);
// An outside text as a cell a spreadsheet keeps as text, ="text": "," becomes ";", CR and LF are dropped and
// a '"' inside is written "'", so the cell and the row stay whole.
ZARVO_EXPORT std::string TextCell(const std::string& text);
// The line and CR LF.
ZARVO_EXPORT std::string Line(const std::string& text);
// A keyword or value of an FCS TEXT: every "/" doubled; Undouble reverses it.
ZARVO_EXPORT std::string EscapeFcs(const std::string& text);
ZARVO_EXPORT std::string UnescapeFcs(const std::string& text);
// Writes header at the file's end only when the file is empty; true when it wrote. Throws the file
// class's exception on a write failure.
ZARVO_EXPORT bool WriteHeaderIfEmpty(CZarvoFile& file, const std::string& header);
// Appends text at the file's end. Throws as above.
ZARVO_EXPORT void Append(CZarvoFile& file, const std::string& text);
// Appends header (only when the file is empty) and text in one write; what reached the file of a failed
// write is cut off again, so the file keeps its length. False on a failure; never throws.
ZARVO_EXPORT bool AppendWhole(CZarvoFile& file, const std::string& header, const std::string& text);
} // namespace ZarvoLegacyText
