/*
 * Passes orientation and parent to QHeaderView and adds no behaviour.
 */
#include "kit/THeaderView.h"

THeaderView::THeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}
