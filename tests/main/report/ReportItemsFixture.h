// A workspace with the real table kind over a small statistics template of three statistics.
#pragma once

#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorTable.h"
#include "stats/THeaderEditor.h"
#include "stats/TStatTemplate.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QHeaderView>

#include <memory>

// The kind reads the template the test gives instead of the bound group's.
class TTestTableKind : public TWidgetCreatorTable
{
public:
    using TWidgetCreatorTable::TWidgetCreatorTable;
    TStatTemplate* statTemplate(TTemplateLayoutItem*) const override { return stats; }
    TStatTemplate* stats = nullptr;
};

// Bound to a well with statistics of its own once the test names the well.
class TBoundWorkspace : public TTemplateWorkspaceForAnalyzedGroup
{
public:
    QString baseWell() const override { return well; }
    QVariant statValue(const QString& w, const QString& stat) const override
    {
        return w == well ? values.value(stat) : QVariant();
    }
    QString well;
    QMap<QString, QVariant> values;
};

struct TableFixture
{
    explicit TableFixture(bool textMode = false) : kind(&workspace, QStringLiteral("Table"), textMode)
    {
        stats.addStat(QStringLiteral("Count"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                      QString(), -1);
        stats.addStat(QStringLiteral("%Gated"), nullptr, nullptr, QString(), TStatTemplate::kPercent, {}, false,
                      QString(), -1);
        stats.addStat(QStringLiteral("Mean"), nullptr, nullptr, QString(), TStatTemplate::kMean, {}, false,
                      QString(), -1);
        setValue(QStringLiteral("Count"), 1234);
        setValue(QStringLiteral("%Gated"), 12.5);
        setValue(QStringLiteral("Mean"), 0.0005);
        kind.stats = &stats;
        workspace.addWidgetCreator(&kind);
        workspace.resize(800, 600);
    }

    void setValue(const QString& stat, const QVariant& value)
    {
        stats.setData(stats.index(stats.findStat(stat), TStatTemplate::kValueColumn), value, Qt::DisplayRole);
    }

    TTemplateLayoutItem* create(const TPropertyMap& properties = {})
    {
        return workspace.createItem(QStringLiteral("QTable"), properties);
    }

    static TTableWidgetWithEditableHeaders* table(TTemplateLayoutItem* item)
    {
        return qobject_cast<TTableWidgetWithEditableHeaders*>(item->widget());
    }

    static QStringList horizontalLabels(QTableWidget* table)
    {
        QStringList labels;
        for (int c = 0; c < table->columnCount(); ++c)
            labels << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
        return labels;
    }

    TBoundWorkspace workspace;
    TStatTemplate stats;
    TTestTableKind kind;
};
