// The original toolkit's file dialogs: its filters "Text|pattern|Text|pattern" as Qt's name filters. Every
// file dialog of the framework takes its filter through this one helper.
#pragma once

#include <QString>
#include <QStringList>

namespace Vcl
{
// "RAW Data File(*.RAW)|*.raw" gives "RAW Data File(*.RAW) (*.raw)": each pair's text, then its patterns
// (";" between patterns becomes a blank) in parentheses; a text without a pattern stands alone.
QStringList QtNameFilters(const QString& vclFilter);
// The same joined by ";;", as QFileDialog's static calls take it.
QString QtFilter(const QString& vclFilter);
} // namespace Vcl
