/*
 * Chooses for each row of a property table between an in-place editor and an expression dialog.
 * createEditor() makes the choice through editsInDialog(); the later steps tell it from the
 * editor's type, so they agree with it even if the item has changed since. Column 0 of a row gives
 * the dialog its title and column 1 holds the value.
 */
#include "report/TItemPropertyDelegate.h"

#include "kit/TDialogRunner.h"
#include "model/TStatItemModel.h"
#include "report/TTemplateLayoutItem.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "stats/TNewExpressionDialog.h"

#include <QTableWidget>

TItemPropertyDelegate::TItemPropertyDelegate(QTableWidget* table) : QItemDelegate(table), mTable(table) {}

void TItemPropertyDelegate::setItem(TTemplateLayoutItem* item)
{
    mItem = item;
}

TTemplateLayoutItem* TItemPropertyDelegate::item() const
{
    return mItem.data();
}

// Any missing link gives null: no item, a workspace of another type, or one without a statistics
// model.
TStatTemplate* TItemPropertyDelegate::statisticsOf(const TTemplateLayoutItem* item)
{
    auto* workspace = item ? qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(item->workspace()) : nullptr;
    TStatItemModel* stats = workspace ? workspace->statModel() : nullptr;
    return stats ? stats->statTemplate() : nullptr;
}

// A checkable value cell is a switch and stays in place. So does everything once the layout item
// is gone, as the guarded pointer is then null.
bool TItemPropertyDelegate::editsInDialog(const QModelIndex& index) const
{
    if (!mItem || !mTable)
        return false;
    const QTableWidgetItem* value = mTable->item(index.row(), 1);
    return value && !(value->flags() & Qt::ItemIsUserCheckable);
}

QWidget* TItemPropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    if (!editsInDialog(index))
        return QItemDelegate::createEditor(parent, option, index);
    // The dialog belongs to the table, not to the parent passed in. Its expression starts blank
    // and is filled by setEditorData().
    auto* dialog = new TNewExpressionDialog(mTable, statisticsOf(mItem), QString(), QString());
    dialog->setNameEditable(false);
    dialog->setMessage(QString());
    dialog->setFocus();
    return dialog;
}

void TItemPropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* dialog = qobject_cast<TNewExpressionDialog*>(editor);
    if (!dialog)
    {
        QItemDelegate::setEditorData(editor, index);
        return;
    }
    const QTableWidgetItem* key = mTable->item(index.row(), 0);
    const QTableWidgetItem* value = mTable->item(index.row(), 1);
    dialog->setWindowTitle(tr("Edit %1").arg(key ? key->text() : QString()));
    dialog->setExpressionText(value ? value->text() : QString());
    // The cast is needed because Qt's delegate methods are const. The dialog is handed over last,
    // with title and text already set.
    TDialogRunner::askAsEditor(const_cast<TItemPropertyDelegate*>(this), dialog);
}

void TItemPropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* dialog = qobject_cast<TNewExpressionDialog*>(editor);
    if (!dialog)
    {
        QItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A blank text never replaces the value, whoever answered the dialog.
    if (dialog->result() != QDialog::Accepted || dialog->expressionText().trimmed().isEmpty())
        return;
    // Trimming serves only the blank test above: " 2 " is stored with its spaces.
    if (QTableWidgetItem* value = mTable->item(index.row(), 1))
        value->setText(dialog->expressionText());
}

void TItemPropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    // The expression dialog is a window of its own, not a cell editor.
    if (qobject_cast<QDialog*>(editor))
        return;
    QItemDelegate::updateEditorGeometry(editor, option, index);
}
