// The cells of the CSV tables the programs write: text only, so that the run data's own writers use them too.
#pragma once

#include <QString>

// A CSV cell: shielded as csvShield does, in double quotes (its own doubled) when it holds a comma, a quote
// or a line break.
QString csvQuote(const QString& text);
// A text a spreadsheet would take for a formula (it begins with "=", "+", "-" or "@" and is no number)
// gets an apostrophe in front, as spreadsheets write such cells; so does a text that begins with one, so
// that csvUnshield gives every text back unchanged.
QString csvShield(const QString& text);
QString csvUnshield(const QString& cell);
