#include "model/TGroupModel.h"

TGroupModel::TGroupModel(QObject* parent)
    : TObjectTreeModel(parent)
{
}
