/*
 * Writes an address into mime data as two 64-bit numbers, token then value, and reads it back only
 * where the token matches this process's own.
 */
#include "model/TAnalysisMimeType.h"

#include "model/TDragToken.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

const QString TAnalysisMimeType::kFormat = QStringLiteral("x-zarvo-AnalysisMimeType");

TAnalysisMimeType::TAnalysisMimeType(quint64 value)
    : mValue(value)
{
}

// The address is 64 bits wide; only this process's token makes it readable.
void TAnalysisMimeType::toMimeData(QMimeData* data) const
{
    if (!data)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << dragProcessToken() << mValue;
    data->setData(kFormat, bytes);
}

void TAnalysisMimeType::fromMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kFormat))
        return;
    QDataStream stream(data->data(kFormat));
    quint64 token = 0;
    quint64 value = 0;
    // Read in the order written. A payload shorter than 16 bytes fails the status check, so a
    // half-read value never replaces the one held.
    stream >> token >> value;
    if (stream.status() == QDataStream::Ok && token == dragProcessToken())
        mValue = value;
}
