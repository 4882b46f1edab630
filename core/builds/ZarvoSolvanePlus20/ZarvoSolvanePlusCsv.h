// The five-parameter result CSV file's column grid: the title and label rows of its 252 columns, the
// columns an instrument type leaves out, and the text rules of its cells.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <set>

namespace ZarvoSolvanePlusCsv
{
constexpr int kColumns = 252;

// Texts by column, 0 to 251; a title stands in its group's first column, the other titles are empty.
const QList<QByteArray>& Titles();
const QList<QByteArray>& Labels();
std::set<int> DroppedColumns(int type);
// The title row and the label row (with " WorkList," when the rows carry a worklist), each ending CR LF.
QByteArray HeadingRows(int type, bool worklist);
// A text from outside the engine in a cell: commas become ";", line breaks blanks.
QString OutsideText(QString text);
// A position as the file writes it: the nearest integer, an exact half rounding down, held within the
// 32-bit range; valid false for NaN (written "---").
int RoundedPosition(double value, bool& valid);
QByteArray PositionCell(double value);
} // namespace ZarvoSolvanePlusCsv
