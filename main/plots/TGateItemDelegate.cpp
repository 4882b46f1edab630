/*
 * Connects the cells of the gate table to the gates themselves. The row picks the gate through the
 * parent table's manager, and the column picks what is edited: 0 the name, 1 the definition, 2 the
 * colour-gate box, 3 the colour. Text goes from the gate into a line editor and back into the
 * gate, bypassing the table's model, while the colour is set from a dialog before any editor
 * exists. The modification right is checked when an editor is requested and when the box is
 * operated.
 */
#include "plots/TGateItemDelegate.h"

#include "kit/TAccessRights.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TDialogRunner.h"
#include "plots/TGateListWidget.h"
#include "plots/TListNameCheck.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TGateNameValidator.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace
{
bool modificationDisabled()
{
    return TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Gate_Modification"));
}
} // namespace

// The delegate keeps no manager of its own, so it follows the table when that switches to another
// one. With any other kind of parent the result is null and gateAt() finds no gate.
TGateManager* TGateItemDelegate::gateManager() const
{
    auto* table = qobject_cast<TGateListWidget*>(parent());
    return table ? table->gateManager() : nullptr;
}

TGate* TGateItemDelegate::gateAt(const QModelIndex& index) const
{
    TGateManager* manager = gateManager();
    // A valid index has no negative row, so only the upper end needs a test.
    if (!manager || !index.isValid() || index.row() >= TGateManager::kGateCount)
        return nullptr;
    return manager->gate(index.row());
}

void TGateItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TGate* gate = index.column() == 3 ? gateAt(index) : nullptr;
    if (!gate)
    {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(gate->color(), Qt::SolidPattern));
    // The outline adds a pixel to the right and bottom, hence 4 there against 3: in a cell of 40
    // by 20 the rectangle is 33 by 13, drawn as 34 by 14, with 3 pixels free on each side.
    painter->drawRect(option.rect.adjusted(3, 3, -4, -4));
    painter->restore();
}

QSize TGateItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QItemDelegate::sizeHint(option, index);
}

QWidget* TGateItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    Q_UNUSED(option);
    // Without an editor the view leaves the cell as it is, so this one test covers name,
    // definition and colour.
    if (modificationDisabled())
        return nullptr;
    TGate* gate = gateAt(index);
    if (!gate)
        return nullptr;
    switch (index.column())
    {
    case 0:
    {
        auto* editor = new QLineEdit(parent);
        editor->setValidator(new TGateNameValidator(editor));
        // The delegate's event filter is what makes Enter, Tab and Escape commit or cancel the
        // edit. The cast is needed because createEditor() is const.
        editor->installEventFilter(const_cast<TGateItemDelegate*>(this));
        return editor;
    }
    case 1:
    {
        auto* editor = new QLineEdit(parent);
        editor->installEventFilter(const_cast<TGateItemDelegate*>(this));
        return editor;
    }
    case 3:
    {
        TColorPickerDialog dialog(parent ? parent->window() : nullptr);
        dialog.setColor(gate->color());
        TDialogRunner::Request request;
        request.title = dialog.windowTitle();
        request.buttons = {tr("OK"), tr("Cancel")};
        request.dialog = &dialog;
        if (TDialogRunner::exec(dialog, request) == QDialog::Accepted)
            gate->setColor(dialog.color());
        // The colour is already in the gate, or was cancelled. Returning null keeps an editor out
        // of the cell, so setModelData() does not run for this column.
        return nullptr;
    }
    default:
        return nullptr;
    }
}

void TGateItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The text is read from the gate, not from the cell, so editing starts from the gate's present
    // value.
    const TGate* gate = gateAt(index);
    if (!line || !gate)
        return;
    if (index.column() == 0)
        line->setText(gate->name());
    else if (index.column() == 1)
        line->setText(gate->definition());
}

void TGateItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    Q_UNUSED(model);
    auto* line = qobject_cast<QLineEdit*>(editor);
    TGate* gate = gateAt(index);
    if (!line || !gate)
        return;
    if (index.column() == 0)
    {
        // Cannot be null here: gateAt() found the gate through this same manager.
        TGateManager* manager = gateManager();
        const QString name =
            TListNameCheck::accepted(line->text(), gate->name(), manager, manager->regionManager(), gate,
                                     editor->window(), tr("Gate List"));
        // The check may hand back the old name, and then the gate is not touched.
        if (name != gate->name())
            gate->setName(name);
    }
    else if (index.column() == 1)
    {
        gate->setDefinition(line->text());
    }
}

// The colour-gate box is a gate change like any other.
bool TGateItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (index.column() == 2 && modificationDisabled())
    {
        const QEvent::Type type = event->type();
        // These are the events by which the base class would toggle or react to the box. Returning
        // true marks them as handled, so the tick does not change; other events pass on.
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress)
            return true;
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}
