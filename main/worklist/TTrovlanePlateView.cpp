#include "worklist/TTrovlanePlateView.h"

#include <QAction>

TTrovlanePlateView::TTrovlanePlateView(QWidget* parent)
    : QTableView(parent)
{
    mAcquisitionAction = new QAction(tr("Select for Acquisition"), this);
    connect(mAcquisitionAction, &QAction::triggered, this, &TTrovlanePlateView::createGroup);
    addAction(mAcquisitionAction);
    // The tray view switches the menu on when the editor allows it.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TTrovlanePlateView::setMenuText(QString text)
{
    mAcquisitionAction->setText(text);
}

void TTrovlanePlateView::createGroup()
{
    emit signalAcquireClicked();
}
