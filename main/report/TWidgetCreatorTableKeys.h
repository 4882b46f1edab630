// The property keys of a table item, shared by its fills and its editing.
#pragma once

#include "report/TTemplateLayoutItem.h"
#include "stats/THeaderEditor.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QString>

namespace TableKeys
{
// These strings are the names under which values are stored in an item, suffix included, so
// changing one cuts it off from values already stored.
inline const QString kStatsAsRows = QStringLiteral("StatsAsRows.bool");
inline const QString kShowRowHeader = QStringLiteral("ShowRowHeader.bool");
inline const QString kShowColumnHeader = QStringLiteral("ShowColumnHeader.bool");
inline const QString kStatList = QStringLiteral("StatList");
inline const QString kPropertyList = QStringLiteral("PropertyList");
inline const QString kExtraStatCount = QStringLiteral("ExtraStatCount");
inline const QString kExtraPropertyCount = QStringLiteral("ExtraPropertyCount");
// The placeholder takes a number counted from 1, so arg(2) gives ExtraStatName_2. The result
// serves both as the key of the line's label and as the stat name under which its cells are
// stored.
inline const QString kExtraStatName = QStringLiteral("ExtraStatName_%1");
inline const QString kExtraPropertyName = QStringLiteral("ExtraPropertyName_%1");
// Has no placeholder: the property's name is appended to it.
inline const QString kCustomPropertyName = QStringLiteral("CustomPropertyName_");
inline const QString kStatOrder = QStringLiteral("StatOrder");
inline const QString kPropertyOrder = QStringLiteral("PropertyOrder");
inline const QString kColumnWidths = QStringLiteral("ColumnWidthsPercent");
inline const QString kFontName = QStringLiteral("FontName");
inline const QString kFontSize = QStringLiteral("FontSize");
inline const QString kFontColor = QStringLiteral("FontColor");
inline const QString kFontBold = QStringLiteral("FontBold");
inline const QString kFontItalic = QStringLiteral("FontItalic");

// Gives null for a null item, a missing widget and a widget of another class, so callers need a
// single check.
inline TTableWidgetWithEditableHeaders* tableOf(TTemplateLayoutItem* item)
{
    return item ? qobject_cast<TTableWidgetWithEditableHeaders*>(item->widget()) : nullptr;
}
} // namespace TableKeys
