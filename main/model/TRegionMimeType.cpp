/*
 * Writes the token and then the four values as 64-bit numbers, and reads them back in the same
 * order, so both methods must change together.
 */
#include "model/TRegionMimeType.h"

#include "model/TDragToken.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

const QString TRegionMimeType::kFormat = QStringLiteral("x-zarvo-RegionMimeType");

// The values may be addresses: 64 bits each, and only this process's token makes them readable.
void TRegionMimeType::toMimeData(QMimeData* data) const
{
    if (!data)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << dragProcessToken();
    for (quint64 value : mValues)
        stream << value;
    data->setData(kFormat, bytes);
}

void TRegionMimeType::fromMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kFormat))
        return;
    QDataStream stream(data->data(kFormat));
    quint64 token = 0;
    // Filled apart from mValues, so that a stream cut short after a matching token cannot leave a
    // mix of old and new values.
    std::array<quint64, 4> values {};
    stream >> token;
    for (quint64& value : values)
        stream >> value;
    if (stream.status() == QDataStream::Ok && token == dragProcessToken())
        mValues = values;
}
