#include "model/TStatMimeType.h"

#include "model/TDragToken.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

const QString TStatMimeType::kFormat = QStringLiteral("x-zarvo-StatMimeType");

// The value may be an address: 64 bits wide, and only this process's token makes it readable.
void TStatMimeType::toMimeData(QMimeData* data) const
{
    if (!data)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << dragProcessToken() << mText << mValue;
    data->setData(kFormat, bytes);
}

void TStatMimeType::fromMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kFormat))
        return;
    QDataStream stream(data->data(kFormat));
    quint64 token = 0;
    QString text;
    quint64 value = 0;
    stream >> token >> text >> value;
    if (stream.status() == QDataStream::Ok && token == dragProcessToken())
    {
        mText = text;
        mValue = value;
    }
}
