/*
 * Carries a group by pointer, under a format without bytes.
 */
#include "model/TGroupMimeData.h"

#include "model/TGroup.h"

const QString TGroupMimeData::kFormat = QStringLiteral("x-zarvo-GroupMimeType");

TGroupMimeData::TGroupMimeData()
{
    setData(kFormat, QByteArray());
}
