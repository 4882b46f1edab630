#include "plots/TRegionItemDelegate.h"

#include "kit/TAccessRights.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TDialogRunner.h"
#include "plots/TListNameCheck.h"
#include "plots/TRegionListWidget.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TRegionNameValidator.h"

#include <QLineEdit>
#include <QPainter>

namespace
{
// The swatch of the region's colour; a click opens the picker instead of an editor.
constexpr int kColorColumn = 4;
} // namespace

TRegionManager* TRegionItemDelegate::regionManager() const
{
    auto* table = qobject_cast<TRegionListWidget*>(parent());
    return table ? table->regionManager() : nullptr;
}

TRegion* TRegionItemDelegate::regionAt(const QModelIndex& index) const
{
    TRegionManager* manager = regionManager();
    return manager && index.isValid() ? manager->regionAt(index.row()) : nullptr;
}

void TRegionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TRegion* region = index.column() == kColorColumn ? regionAt(index) : nullptr;
    if (!region)
    {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(region->color(), Qt::SolidPattern));
    painter->drawRect(option.rect.adjusted(3, 3, -4, -4));
    painter->restore();
}

QSize TRegionItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QItemDelegate::sizeHint(option, index);
}

QWidget* TRegionItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    Q_UNUSED(option);
    if (TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Region_Modification")))
        return nullptr;
    TRegion* region = regionAt(index);
    if (!region)
        return nullptr;
    if (index.column() == 0)
    {
        auto* editor = new QLineEdit(parent);
        editor->setValidator(new TRegionNameValidator(editor));
        editor->installEventFilter(const_cast<TRegionItemDelegate*>(this));
        return editor;
    }
    if (index.column() == kColorColumn)
    {
        TColorPickerDialog dialog(parent ? parent->window() : nullptr);
        dialog.setColor(region->color());
        TDialogRunner::Request request;
        request.title = dialog.windowTitle();
        request.buttons = {tr("OK"), tr("Cancel")};
        request.dialog = &dialog;
        if (TDialogRunner::exec(dialog, request) == QDialog::Accepted)
            region->setColor(dialog.color());
    }
    return nullptr;
}

void TRegionItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const TRegion* region = regionAt(index);
    if (line && region && index.column() == 0)
        line->setText(region->name());
}

void TRegionItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    Q_UNUSED(model);
    auto* line = qobject_cast<QLineEdit*>(editor);
    TRegion* region = regionAt(index);
    if (!line || !region || index.column() != 0)
        return;
    TRegionManager* manager = regionManager();
    // The gate manager owns its region manager; gates and regions share one name space.
    const auto* gates = qobject_cast<const TGateManager*>(manager->parent());
    const QString name = TListNameCheck::accepted(line->text(), region->name(), gates, manager, region,
                                                  editor->window(), tr("Region List"));
    if (name != region->name())
        region->setName(name);
}
