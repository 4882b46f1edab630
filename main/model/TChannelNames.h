// The detector channel names of older program versions mapped to the current ones, and the parameters'
// built-in names: the tables every older method, session and run document is read through.
#pragma once

#include <QString>
#include <QStringList>

namespace TChannelNames
{
// The whole-name table, then the colour prefixes, then "-A" gets "Lin".
QString mapped(const QString& name);
// The prefixes after "(" and, for a text ending in "-A)", every "-A)".
QString mappedInText(const QString& text);
// The name of a parameter number: from the names given, else from the built-in list; empty outside.
QString parameterName(int index, const QStringList& parameterNames);
QString defaultParameterName(int index);
} // namespace TChannelNames
