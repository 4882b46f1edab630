/*
 * Announces the format with an empty payload; the group itself travels as a member pointer.
 */
#include "model/TAnalysedGroupMimeData.h"

#include "model/TAnalysedGroup.h"

const QString TAnalysedGroupMimeData::kFormat = QStringLiteral("x-zarvo-AnalysedGroupMimeType");

TAnalysedGroupMimeData::TAnalysedGroupMimeData()
{
    setData(kFormat, QByteArray());
}
