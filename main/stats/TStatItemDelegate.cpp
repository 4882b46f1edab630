/*
 * Draws and edits the cells of a statistics template kept in a QStandardItemModel. Qt asks
 * createEditor whether a cell may be edited and with which widget, setEditorData fills that
 * widget, and setModelData writes the choice back. A stat cell holds its shown text in the display
 * role and the underlying value in kDataRole, and the item's type selects the branch in all three
 * steps. Committing a marker or a metric also adjusts other cells of the same row, so those cells
 * stay consistent. Cells that are not stat items are left to QItemDelegate.
 */
#include "stats/TStatItemDelegate.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatItem.h"
#include "regions/TStatTemplate.h"
#include "stats/TNewExpressionDialog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>

namespace
{
// Enforced by the line edit of a name cell, so it bounds what can be typed there, not names set by
// other code.
const int kStatNameLength = 50;
// Compared with both the template's regionKindAt and a region's own regionKind, so it must match
// the values those two return.
const int kQuadrantRegion = 3;

// Gives null for an invalid index and for a model that is not a QStandardItemModel, such as a
// proxy; callers then fall back to the base delegate.
QStandardItem* itemAt(const QAbstractItemModel* model, const QModelIndex& index)
{
    const auto* standard = qobject_cast<const QStandardItemModel*>(model);
    return standard && index.isValid() ? standard->itemFromIndex(index) : nullptr;
}

QStandardItem* statItemAt(const QModelIndex& index)
{
    QStandardItem* item = itemAt(index.model(), index);
    // itemFromIndex can create a plain item for an empty cell, so a non-null item alone does not
    // prove that this is a stat cell.
    return TStatItem::isStatItem(item) ? item : nullptr;
}

// The cell of the same row in another column, when it is a stat cell.
QStandardItem* rowCell(const QModelIndex& index, int column)
{
    QStandardItem* item = itemAt(index.model(), index.siblingAtColumn(column));
    return TStatItem::isStatItem(item) ? item : nullptr;
}

// Works from any cell of the row by reading the code stored in its metric cell. Without a metric
// cell it returns kCount, so callers need no separate error case.
int rowMetric(const QModelIndex& index)
{
    const QStandardItem* metric = rowCell(index, TStatTemplate::kMetricColumn);
    return metric ? metric->data(TStatItem::kDataRole).toInt() : TStatTemplate::kCount;
}

// The single rule for which metrics need a parameter: createEditor uses it to open the parameter
// cell, setModelData to fill or clear that cell.
bool usesParameter(int metric)
{
    return metric == TStatTemplate::kMean || metric == TStatTemplate::kMedian ||
           metric == TStatTemplate::kPercentCV;
}

// Returns an empty box. setEditorData must fill it before use, and setModelData reads the chosen
// entry back.
QComboBox* newComboBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// When the text is not found the selection stays as it was, which for a freshly filled box is its
// first entry. Case matters, so "cd4" does not select "CD4".
void selectText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}
} // namespace

TStatItemDelegate::TStatItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

bool TStatItemDelegate::isControlHeld() const
{
    // Asks for the present state of the keyboard instead of the modifiers of the last event
    // processed. It is read when setEditorData fills the box, so pressing Control later does not
    // change an open list.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// Left empty so that the base class draws no focus rectangle around the current cell.
void TStatItemDelegate::drawFocus(QPainter*, const QStyleOptionViewItem&, const QRect&) const
{
}

void TStatItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStandardItem* item = statItemAt(index);
    // Row 0, a missing template and cells without a stat item keep the standard look, including
    // its normal selection.
    if (index.row() == 0 || !mTemplate || !item)
    {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    // The selection is drawn as two lines instead of a filled band.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QStyleOptionViewItem plain = option;
    // drawBackground would fill the cell with the highlight colour if the selected state were
    // still set, so the flag is kept aside and removed first.
    plain.state &= ~QStyle::State_Selected;

    painter->save();
    drawBackground(painter, plain, index);
    const QRect textRect = option.rect.adjusted(3, 0, 0, 0);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    if (item->type() == TStatItem::ValueItem)
    {
        const QVariant value = item->data(Qt::DisplayRole);
        const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                            value.typeId() == QMetaType::Float || value.typeId() == QMetaType::LongLong;
        // The scientific form needs both a numeric variant and the cell's concentration format.
        // Text in a value cell goes through variantToText even when that format is set.
        const QString text =
            number && item->data(TStatItem::kNumberFormatRole).toInt() == TStatItem::kConcentrationFormat
                ? formatScientific(value.toDouble())
                : variantToText(value);
        drawNumberText(*painter, textRect, text, 0);
    }
    else
    {
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text());
    }
    painter->restore();

    if (selected)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        QPen pen = painter->pen();
        pen.setColor(QColor::fromHsv(200, 229, 255, 255));
        pen.setWidth(2);
        painter->setPen(pen);
        // Moves the lines half a pixel inside the cell: a cell with top 20 and height 18 gets them
        // at 20.5 and 37.5. Left and right edges stay open, so neighbouring selected cells read as
        // one band.
        const QRectF band = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawLine(band.topLeft(), band.topRight());
        painter->drawLine(band.bottomLeft(), band.bottomRight());
        painter->restore();
    }
}

QSize TStatItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStandardItem* item = statItemAt(index);
    if (!mTemplate || !item)
        return QItemDelegate::sizeHint(option, index);
    // Value cells are measured with a fixed sample, so their width does not jump as results
    // change. The 6 extra pixels cover the 3 pixel indent used in paint and leave 3 on the right.
    const QString sample = item->type() == TStatItem::ValueItem ? QStringLiteral("000000.00E+00") : item->text();
    return QFontMetrics(option.font).boundingRect(sample).size() + QSize(6, 0);
}

QWidget* TStatItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const QStandardItem* item = statItemAt(index);
    if (!mTemplate || !item)
        return QItemDelegate::createEditor(parent, option, index);
    const bool expressionRow = rowMetric(index) == TStatTemplate::kCustomExpression;
    // Returning null tells the view to open no editor. In an expression row just the name and the
    // expression can change; marker, gate, metric and the rest do not apply.
    if (expressionRow && index.column() != TStatTemplate::kStatNameColumn &&
        index.column() != TStatTemplate::kExpressionColumn)
        return nullptr;
    // The kind of row picks the restriction that is looked up: the name cell of an expression row
    // follows the expression setting, the name cell of an ordinary stat the stat setting.
    if (TAccessRights::appliesToCurrentUser(QString::fromLatin1(
            expressionRow ? TConstants::kDisableExpressionModification : TConstants::kDisableStatModification)))
        return nullptr;

    switch (item->type())
    {
    case TStatItem::StatNameItem:
    {
        QWidget* editor = QItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(kStatNameLength);
        return editor;
    }
    case TStatItem::MarkerItem:
    case TStatItem::GateItem:
    case TStatItem::MetricItem:
        return expressionRow ? nullptr : newComboBox(parent);
    case TStatItem::QuadItem:
        // Quadrants can be chosen only while the row's marker is a quadrant region; the template
        // is asked anew each time an editor opens.
        return mTemplate->regionKindAt(index.row()) == kQuadrantRegion ? newComboBox(parent) : nullptr;
    case TStatItem::ParameterItem:
        return usesParameter(rowMetric(index)) ? newComboBox(parent) : nullptr;
    case TStatItem::ExpressionItem:
    {
        if (!expressionRow)
            return nullptr;
        const TGroupItem* groupItem = mTemplate->groupItem();
        const TAnalysisMethod* method = groupItem ? groupItem->analysisMethod() : nullptr;
        // The dialog gets the statistics template of the group's analysis method, or null without
        // a method. Name and expression start empty and are set in setEditorData.
        auto* dialog = new TNewExpressionDialog(parent, method ? method->statTemplate() : nullptr, QString(),
                                                QString());
        // Renaming goes through the name cell, where setModelData checks for duplicates; this
        // dialog hands back the expression alone.
        dialog->setNameEnabled(false);
        dialog->setWindowTitle(tr("Edit Expression"));
        return dialog;
    }
    default:
        return QItemDelegate::createEditor(parent, option, index);
    }
}

void TStatItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QStandardItem* item = statItemAt(index);
    const TGroupItem* groupItem = mTemplate ? mTemplate->groupItem() : nullptr;
    const TRunItem* run = groupItem ? groupItem->runItem() : nullptr;
    // The lists below come from the group item and its run, so without either the base class
    // handles the editor.
    if (!item || !run)
    {
        QItemDelegate::setEditorData(editor, index);
        return;
    }
    auto* box = qobject_cast<QComboBox*>(editor);
    switch (item->type())
    {
    case TStatItem::MarkerItem:
        if (const TRegionManager* regions = groupItem->regionManager(); regions && box)
        {
            box->clear();
            // The 0 stored here is not an object pointer, so setModelData reads it back as a null
            // region, meaning no marker. The "Ungated" entry works the same way for gates.
            box->addItem(tr("All Events"), 0);
            for (int slot = 0; slot < regions->count(); ++slot)
            {
                TRegion* region = regions->regionAt(slot);
                // Regions without a name are left out, since an entry is shown and later found
                // again by its text.
                if (region && !region->name().isEmpty())
                    box->addItem(region->name(), QVariant::fromValue<QObject*>(region));
            }
            selectText(box, item->text());
            return;
        }
        break;
    case TStatItem::QuadItem:
        if (box)
        {
            box->clear();
            // Each quadrant is one bit, and the box offers single quadrants, not combinations such
            // as 3.
            for (int bit : {1, 2, 4, 8})
                box->addItem(TStatTemplate::quadrantText(bit), bit);
        }
        // The box is filled but not yet positioned; the base call after the switch selects the
        // entry that matches the cell's text.
        break;
    case TStatItem::ParameterItem:
        if (box)
        {
            const QString xParameter = item->data(TStatItem::kItemRole).toString();
            const QString yParameter = item->data(TStatItem::kYParameterRole).toString();
            const QString current = item->data(TStatItem::kDataRole).toString();
            box->clear();
            // Normally the list is limited to the parameters of the row's marker. With x "FL1-H",
            // y "FL2-H" and current "FSC-H" it holds FSC-H, FL1-H, FL2-H; with current "FL1-H"
            // just the last two. Control, or a marker without parameters, lists the whole run.
            if (!isControlHeld() && (!xParameter.isEmpty() || !yParameter.isEmpty()))
            {
                if (current != xParameter && current != yParameter)
                    box->addItem(current);
                if (!xParameter.isEmpty())
                    box->addItem(xParameter);
                if (!yParameter.isEmpty())
                    box->addItem(yParameter);
            }
            else
            {
                for (int i = 0; i < run->parameterCount(); ++i)
                    box->addItem(run->parameterName(i));
            }
            selectText(box, current);
            return;
        }
        break;
    case TStatItem::GateItem:
        if (const TGateManager* gates = groupItem->gateManager(); gates && box)
        {
            box->clear();
            box->addItem(QStringLiteral("Ungated"), 0);
            for (int slot = 0; slot < gates->gateCount(); ++slot)
            {
                TGate* gate = gates->gate(slot);
                if (gate && !gate->name().isEmpty())
                    box->addItem(gate->name(), QVariant::fromValue<QObject*>(gate));
            }
            selectText(box, item->text());
            return;
        }
        break;
    case TStatItem::MetricItem:
        if (box)
        {
            box->clear();
            const QStringList names = TStatTemplate::statMetricNames();
            // Stops before kCustomExpression, so an ordinary stat cannot be turned into an
            // expression row here. The code is stored with each entry and used as the index into
            // the names.
            for (int code = 0; code < TStatTemplate::kCustomExpression; ++code)
                box->addItem(names.at(code), code);
            selectText(box, item->text());
            return;
        }
        break;
    case TStatItem::ExpressionItem:
        if (auto* dialog = qobject_cast<TNewExpressionDialog*>(editor))
        {
            const QStandardItem* nameCell = rowCell(index, TStatTemplate::kStatNameColumn);
            dialog->setName(nameCell ? nameCell->text() : QString());
            dialog->setExpressionText(item->data(TStatItem::kDataRole).toString());
            // The name and expression must be in place before the dialog is run. The cast is
            // needed because this override is const while the runner is given a non-const
            // delegate.
            TDialogRunner::askAsEditor(const_cast<TStatItemDelegate*>(this), dialog);
            return;
        }
        break;
    default:
        break;
    }
    QItemDelegate::setEditorData(editor, index);
}

void TStatItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QStandardItem* item = statItemAt(index);
    const TGroupItem* groupItem = mTemplate ? mTemplate->groupItem() : nullptr;
    const TRunItem* run = groupItem ? groupItem->runItem() : nullptr;
    if (!item || !run)
    {
        QItemDelegate::setModelData(editor, model, index);
        return;
    }
    auto* box = qobject_cast<QComboBox*>(editor);
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    switch (item->type())
    {
    case TStatItem::StatNameItem:
        if (auto* line = qobject_cast<QLineEdit*>(editor))
        {
            const QString name = line->text();
            // The check ignores case and finds the stat itself: renaming only in case is refused too.
            if (name != item->text() && mTemplate->hasStat(name))
            {
                TMessageBox::critical(editor, tr("Current Run Stats Setup"),
                                      tr("The name\n\n%1\n\n is already used by another stat.\n"
                                         "Please choose a different name.")
                                          .arg(name));
                return;
            }
            item->setData(name, Qt::DisplayRole);
            return;
        }
        break;
    case TStatItem::MarkerItem:
        if (box)
        {
            // Yields null for "All Events"; the code below then treats the row as having no
            // quadrants and no marker parameters.
            auto* region = qobject_cast<TRegion*>(box->currentData().value<QObject*>());
            item->setData(box->currentText(), Qt::DisplayRole);
            item->setData(TStatItem::objectValue(region), TStatItem::kDataRole);
            const bool quadrant = region && region->regionKind() == kQuadrantRegion;
            if (QStandardItem* quad = rowCell(index, TStatTemplate::kQuadColumn))
            {
                // Without the enabled and editable flags the quadrant cell is greyed out and opens
                // no editor.
                quad->setFlags(quadrant ? editable : Qt::ItemIsSelectable);
                const int bits = quad->data(TStatItem::kDataRole).toInt();
                // Keeps the quadrant bits in step with the marker. Changing from a quadrant marker
                // with bits 4 to another kind clears them to 0, and changing back starts at 1.
                // Between two quadrant markers the 4 stays.
                if (bits >= 1 && !quadrant)
                {
                    quad->setData(QString(), Qt::DisplayRole);
                    quad->setData(0, TStatItem::kDataRole);
                }
                else if (bits == 0 && quadrant)
                {
                    quad->setData(TStatTemplate::quadrantText(1), Qt::DisplayRole);
                    quad->setData(1, TStatItem::kDataRole);
                }
            }
            if (QStandardItem* parameter = rowCell(index, TStatTemplate::kParameterColumn))
            {
                // Updates only the choices offered for the parameter. The parameter already chosen
                // stays, and setEditorData lists it first if the new marker does not use it.
                parameter->setData(region ? region->xParameter() : QString(), TStatItem::kItemRole);
                parameter->setData(region ? region->yParameter() : QString(), TStatItem::kYParameterRole);
            }
            return;
        }
        break;
    case TStatItem::QuadItem:
        if (box)
        {
            item->setData(box->currentText(), Qt::DisplayRole);
            item->setData(box->currentData().toInt(), TStatItem::kDataRole);
            return;
        }
        break;
    case TStatItem::ParameterItem:
        if (box)
        {
            item->setData(box->currentText(), Qt::DisplayRole);
            item->setData(box->currentText(), TStatItem::kDataRole);
            return;
        }
        break;
    case TStatItem::GateItem:
        if (box)
        {
            auto* gate = qobject_cast<TGate*>(box->currentData().value<QObject*>());
            item->setData(box->currentText(), Qt::DisplayRole);
            item->setData(TStatItem::objectValue(gate), TStatItem::kDataRole);
            return;
        }
        break;
    case TStatItem::MetricItem:
        if (box)
        {
            const int code = box->currentData().toInt();
            item->setData(box->currentText(), Qt::DisplayRole);
            item->setData(code, TStatItem::kDataRole);
            if (QStandardItem* parameter = rowCell(index, TStatTemplate::kParameterColumn))
            {
                if (usesParameter(code))
                {
                    // A parameter already present survives a change such as mean to median. An
                    // empty one takes the marker's x parameter, or the run's first parameter when
                    // the marker has none.
                    if (parameter->text().isEmpty())
                    {
                        QString name = parameter->data(TStatItem::kItemRole).toString();
                        if (name.isEmpty())
                            name = run->parameterName(0);
                        parameter->setData(name, Qt::DisplayRole);
                        parameter->setData(name, TStatItem::kDataRole);
                    }
                    parameter->setFlags(editable);
                }
                else
                {
                    // Clears text and value together, so a later return to a metric with a
                    // parameter finds the cell empty and picks the default again.
                    parameter->setData(QString(), Qt::DisplayRole);
                    parameter->setData(QString(), TStatItem::kDataRole);
                    parameter->setFlags(Qt::ItemIsSelectable);
                }
            }
            return;
        }
        break;
    case TStatItem::ExpressionItem:
        if (auto* dialog = qobject_cast<TNewExpressionDialog*>(editor))
        {
            // A cancelled dialog leaves the expression untouched, but still returns so that the
            // base class writes nothing either.
            if (dialog->result() == QDialog::Accepted)
            {
                item->setData(dialog->expressionText(), Qt::DisplayRole);
                item->setData(dialog->expressionText(), TStatItem::kDataRole);
            }
            return;
        }
        break;
    default:
        break;
    }
    // Reached when the editor is not the widget expected for the cell, or the type has no branch
    // of its own; the base class then copies the editor's value into the model.
    QItemDelegate::setModelData(editor, model, index);
}

void TStatItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    // The expression dialog is a window of its own, not a cell editor.
    if (qobject_cast<QDialog*>(editor))
        return;
    QItemDelegate::updateEditorGeometry(editor, option, index);
}
