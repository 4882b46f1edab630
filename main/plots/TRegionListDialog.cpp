#include "plots/TRegionListDialog.h"

#include "kit/TAccessRights.h"
#include "kit/TZoomEvent.h"
#include "plots/TGateListDialog.h"
#include "plots/TRegionListWidget.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

TRegionListDialog::TRegionListDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TRegionListDialogClass"));
    resize(380, 250);
    setMinimumSize(380, 250);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(tr("Region List"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    mListWidget = new TRegionListWidget(this);
    mListWidget->setObjectName(QStringLiteral("listWidget"));
    mListWidget->setRowCount(32);
    mListWidget->setColumnCount(5);
    mListWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mListWidget->setAlternatingRowColors(true);
    layout->addWidget(mListWidget);
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("widget"));
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* buttons = new QVBoxLayout(side);
    buttons->setSpacing(5);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [side, buttons](const char* name, const QString& text)
    {
        auto* button = new QPushButton(text, side);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
        return button;
    };
    mBtnNew = makeButton("btnNew", tr("New"));
    mBtnDelete = makeButton("btnDelete", tr("Delete"));
    mBtnHelp = makeButton("btnHelp", tr("Help"));
    mBtnClose = makeButton("btnClose", tr("Close"));
    mBtnResize = makeButton("btnResize", tr("Resize"));
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(side);
    mBtnNew->hide();
    mBtnHelp->hide();
    mBtnDelete->setVisible(!TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Region_Deletion")));
    connect(mBtnNew, &QPushButton::clicked, this, &TRegionListDialog::newRegion);
    connect(mBtnDelete, &QPushButton::clicked, this, &TRegionListDialog::deleteRegion);
    connect(mBtnHelp, &QPushButton::clicked, this, &TRegionListDialog::helpDialog);
    connect(mBtnClose, &QPushButton::clicked, this, &TRegionListDialog::closeDialog);
    connect(mBtnResize, &QPushButton::clicked, this, &TRegionListDialog::resizeDialog);
}

void TRegionListDialog::setRegionManager(TRegionManager* manager)
{
    if (TRegionManager* previous = mListWidget->regionManager())
        disconnect(previous, nullptr, this, nullptr);
    mListWidget->setRegionManager(manager);
    if (manager)
    {
        connect(manager, &TRegionManager::signalRegionManagerChanged, this,
                &TRegionListDialog::regionManagerChanged);
        connect(manager, &TRegionManager::signalNameChanged, this, &TRegionListDialog::regionManagerChanged);
        // The swatches repaint; a refill would lose the current cell.
        connect(manager, &TRegionManager::signalColorChanged, this, [this] { mListWidget->viewport()->update(); });
    }
    regionManagerChanged();
}

void TRegionListDialog::regionManagerChanged()
{
    mListWidget->refill();
    mListWidget->resizeColumnsToContents();
}

void TRegionListDialog::newRegion(bool)
{
    TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Region_Creation"));
}

void TRegionListDialog::deleteRegion(bool)
{
    if (TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Region_Deletion")))
        return;
    const int row = mListWidget->currentRow();
    TRegionManager* manager = mListWidget->regionManager();
    const TRegion* region = manager ? manager->regionAt(row) : nullptr;
    if (!region)
        return;
    if (!TGateListDialog::askDelete(
            this, tr("Delete Region"),
            tr("Are you sure you want to delete region %1? This cannot be undone.").arg(region->name())))
        return;
    manager->removeRegion(row);
}

void TRegionListDialog::helpDialog(bool)
{
}

void TRegionListDialog::closeDialog(bool)
{
    close();
}

void TRegionListDialog::resizeDialog(bool)
{
    mListWidget->resizeColumnsToContents();
    adjustSize();
    resize(width() + 2, height() + 2);
}

void TRegionListDialog::toggleVisible()
{
    if (isVisible())
    {
        hide();
        return;
    }
    show();
    activateWindow();
    raise();
    resizeDialog(false);
}

// The window is fitted to its table instead of being maximised.
bool TRegionListDialog::event(QEvent* event)
{
    if (event->type() == TZoomEvent::kType)
    {
        static_cast<TZoomEvent*>(event)->handled = true;
        resizeDialog(false);
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Polish)
        polished();
    return QDialog::event(event);
}
