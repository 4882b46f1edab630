/*
 * Gives table cells a line edit whose validator is created once and owned by the delegate, and
 * moves the text between editor and model under the display role in both directions.
 */
#include "stats/TQtyDelegate.h"

#include <QDoubleValidator>
#include <QLineEdit>

TQtyDelegate::TQtyDelegate(QObject* parent)
    : QItemDelegate(parent)
    , mValidator(new QDoubleValidator(1e-300, 1e300, 4, this))
{
    mValidator->setNotation(QDoubleValidator::ScientificNotation);
}

TQtyDelegate::~TQtyDelegate() = default;

QWidget* TQtyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return new QLineEdit(parent);
}

void TQtyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // The validator limits typing only; text set from the model is shown even if it would not
    // pass.
    line->setValidator(mValidator);
    line->setText(index.data(Qt::DisplayRole).toString());
}

void TQtyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The model receives the typed text as a string and under DisplayRole, not the usual EditRole,
    // so its setData() has to accept that.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::DisplayRole);
}
