// A workspace with the real table kind over a small statistics template of three statistics.
#pragma once

#include "regions/TStatTemplate.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"
#include "stats/THeaderEditor.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QHeaderView>
#include <QImage>

#include <memory>

// The kind reads the template the test gives instead of the bound group's.
class TTestTableKind : public TWidgetCreatorTable
{
public:
    using TWidgetCreatorTable::TWidgetCreatorTable;
    // The same template serves every item. It is null until the fixture sets it, which it does
    // before registering the kind.
    TStatTemplate* statTemplate(TTemplateLayoutItem*) const override { return stats; }
    TStatTemplate* stats = nullptr;
};

// Bound to a well with statistics of its own once the test names the well.
class TBoundWorkspace : public TTemplateWorkspaceForAnalyzedGroup
{
public:
    QString baseWell() const override { return well; }
    // Another well, or a statistic without an entry, yields an invalid QVariant and not zero.
    QVariant statValue(const QString& w, const QString& stat) const override
    {
        return w == well ? values.value(stat) : QVariant();
    }
    QString well;
    QMap<QString, QVariant> values;
};

// The kind is given the workspace's address, so the workspace is declared before it. Keep that
// order when adding members.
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
        // The values are typed in directly, so the table has numbers to show without any run or
        // events. Each statistic must have been added before its value is set.
        setValue(QStringLiteral("Count"), 1234);
        setValue(QStringLiteral("%Gated"), 12.5);
        setValue(QStringLiteral("Mean"), 0.0005);
        kind.stats = &stats;
        workspace.addWidgetCreator(&kind);
        workspace.resize(800, 600);
    }

    // Looks up the row by name and writes the display value into the template's value column. The
    // name must be one that addStat was given.
    void setValue(const QString& stat, const QVariant& value)
    {
        stats.setData(stats.index(stats.findStat(stat), TStatTemplate::kValueColumn), value, Qt::DisplayRole);
    }

    TTemplateLayoutItem* create(const TPropertyMap& properties = {})
    {
        return workspace.createItem(QStringLiteral("QTable"), properties);
    }

    // Gives null for an item whose widget is not a table, so use it only on items of the table
    // kind.
    static TTableWidgetWithEditableHeaders* table(TTemplateLayoutItem* item)
    {
        return qobject_cast<TTableWidgetWithEditableHeaders*>(item->widget());
    }

    static QStringList horizontalLabels(QTableWidget* table)
    {
        QStringList labels;
        // A column without a header item contributes an empty string, which keeps each label at
        // its column's index.
        for (int c = 0; c < table->columnCount(); ++c)
            labels << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
        return labels;
    }

    TBoundWorkspace workspace;
    TStatTemplate stats;
    TTestTableKind kind;
};

// The table with the picture and text box kinds beside it.
struct AllKinds : TableFixture
{
    // The base struct is built first, so the workspace exists and the table kind is already
    // registered when these two are added.
    AllKinds() : picture(&workspace, "Picture"), text(&workspace, "Text Box")
    {
        workspace.addWidgetCreator(&picture);
        workspace.addWidgetCreator(&text);
    }

    // The slot returns the document through its reference argument.
    QString exported()
    {
        QString xml;
        workspace.slotExportToXml(xml);
        return xml;
    }

    TWidgetCreatorImage picture;
    TWidgetCreatorTextEdit text;
};

// A layout of one table, one picture and one text box with keys of every kind, as the workspace exports it.
inline QString SampleLayout()
{
    AllKinds f;
    // List values are joined by two bars, a line break and two bars. Two listed statistics and one
    // extra make three rows. Entry i of StatOrder is the position at which row i is shown: with 2,
    // 0, 1 the Count row comes third, Mean first and the extra Note row second.
    TTemplateLayoutItem* table = f.create({{"StatList", "Count||\n||Mean"},
                                           {"PropertyList", "StatName||\n||Value"},
                                           {"ExtraStatCount", "1"},
                                           {"ExtraStatName_1", "Note"},
                                           {"StatOrder", "2||\n||0||\n||1"},
                                           {"ColumnWidthsPercent", "40||\n||60"},
                                           {"CustomPropertyName_Value", "Result %2"}});
    // The extra row has no computed value, so its cell holds typed text. The line break and the
    // markup characters must survive being written as XML.
    TWidgetCreatorTable::setCellValue(table, "ExtraStatName_1", "Value", "by hand\n<b>&</b>");
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Picture and text box follow the table, which fixes their indexes as 1 and 2 for the tests
    // that import this layout.
    f.picture.setItemImage(f.workspace.createItem("QImage", {}), image);
    f.workspace.createItem("QTextEdit", {{"HTMLText", "<p>Well [[{WELL}]] <b>[[Count]]</b></p>"}});
    return f.exported();
}
