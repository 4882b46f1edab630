/*
 * Gives a tree item its starting flags; editing is not among them.
 */
#include "regions/TAnalysisItem.h"

TAnalysisItem::TAnalysisItem(QObject* parent)
    : TObjectItem(parent)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
}
