#include "worklist/TTrovlaneTubeView.h"

#include <QAction>

TTrovlaneTubeView::TTrovlaneTubeView(QWidget* parent)
    : QTableView(parent)
{
    mAcquisitionAction = new QAction(tr("Select for Acquisition"), this);
    connect(mAcquisitionAction, &QAction::triggered, this, &TTrovlaneTubeView::createGroup);
    addAction(mAcquisitionAction);
    // The tray view switches the menu on when the editor allows it.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TTrovlaneTubeView::setMenuText(QString text)
{
    mAcquisitionAction->setText(text);
}

void TTrovlaneTubeView::createGroup()
{
    emit signalAcquireClicked();
}
