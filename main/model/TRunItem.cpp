#include "model/TRunItem.h"

namespace
{
const Qt::ItemFlags kRunItemFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

TRunItem::TRunItem()
{
    setFlags(kRunItemFlags);
}

// The ID is stored before the name changes: the group items that follow the name compare it with the ID.
void TRunItem::setSampleId(const QString& sampleId)
{
    mSampleId = sampleId;
    setName(0, sampleId);
    setToolTip(0, sampleId);
}
