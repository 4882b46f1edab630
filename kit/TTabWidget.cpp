/*
 * Clears the tab bar's focus policy, so neither clicking nor tabbing focuses it.
 */
#include "kit/TTabWidget.h"

#include <QTabBar>

TTabWidget::TTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    tabBar()->setFocusPolicy(Qt::NoFocus);
}
