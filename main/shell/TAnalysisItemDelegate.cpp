/*
 * Supplies the editors of the analysis tree: a stats row gets a combo box of metrics, other rows
 * get the base class's editor. A picked metric is applied at once through slotStatComboActivated,
 * while a typed name is stored by setModelData after a check for duplicates. The const editor
 * methods share mMethod, set when a combo is created and cleared when data is committed.
 */
#include "shell/TAnalysisItemDelegate.h"

#include "kit/TMessageBox.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TStatsItem.h"

#include <QComboBox>
#include <QLineEdit>

namespace
{
// Yields null for an index of another model, for an invalid index and for a row of another type,
// so callers use the result to tell the kinds of row apart.
template <typename T>
T* itemOf(const QModelIndex& index)
{
    auto* model = qobject_cast<const TAnalysisTreeModel*>(index.model());
    return model ? qobject_cast<T*>(model->itemFromIndex(index)) : nullptr;
}
} // namespace

const QList<int>& TAnalysisItemDelegate::comboMetrics()
{
    // Positions matter: setEditorData adds entries in this order and the slot maps them back, so
    // entry 2 sets kConcentration.
    static const QList<int> metrics = {TAnalysisMethod::kPercent,        TAnalysisMethod::kCount,
                                       TAnalysisMethod::kConcentration,  TAnalysisMethod::kArithmeticMean,
                                       TAnalysisMethod::kArithmeticMeanRatio, TAnalysisMethod::kMedian};
    return metrics;
}

QWidget* TAnalysisItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    if (auto* stats = itemOf<TStatsItem>(index))
    {
        mMethod = stats->method();
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    return QItemDelegate::createEditor(parent, option, index);
}

// The metric applies as soon as an entry is picked, through the activation slot.
void TAnalysisItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* stats = itemOf<TStatsItem>(index);
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!stats || !combo)
    {
        QItemDelegate::setEditorData(editor, index);
        return;
    }
    combo->clear();
    for (int metric : comboMetrics())
        combo->addItem(TAnalysisMethod::metricDisplayName(metric));
    const int metric = stats->method() ? stats->method()->metric() : TAnalysisMethod::kNone;
    // A metric missing from the list gives index -1, which leaves the combo without a selected
    // entry.
    combo->setCurrentIndex(int(comboMetrics().indexOf(metric)));
    // The view may refill an open editor, and the unique connection keeps one pick from setting
    // the metric twice.
    connect(combo, &QComboBox::activated, this, &TAnalysisItemDelegate::slotStatComboActivated,
            Qt::UniqueConnection);
}

void TAnalysisItemDelegate::slotStatComboActivated(int comboIndex)
{
    if (!mMethod || comboIndex < 0 || comboIndex >= comboMetrics().size())
        return;
    mMethod->setMetric(comboMetrics().at(comboIndex));
}

void TAnalysisItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                         const QModelIndex& index) const
{
    mMethod = nullptr;
    // The slot has already stored the metric, so the combo's text must not reach the base class.
    if (itemOf<TStatsItem>(index))
        return;
    auto* method = itemOf<TAnalysisMethod>(index);
    auto* treeModel = qobject_cast<TAnalysisTreeModel*>(model);
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!method || !treeModel || !lineEdit)
    {
        QItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = lineEdit->text();
    TAnalysisMethod* found = treeModel->findMethodByName(text);
    // Finding the method itself means its name is unchanged, which is allowed.
    if (found && found != method)
    {
        TMessageBox::warning(editor, tr("Duplicate Method Name"),
                             tr("The name \"%1\" is already used by another analysis method.").arg(text));
        return;
    }
    method->setName(0, text);
}
