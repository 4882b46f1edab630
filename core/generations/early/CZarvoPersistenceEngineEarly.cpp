#include "generations/early/CZarvoPersistenceEngineEarly.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"

using namespace ZarvoFcsFormat;

namespace
{
// A value as these builds write it: the delimiter doubled, a single blank for an empty text. A value
// that would begin with the delimiter (a path from the root) gets a blank in front: a reader cannot tell a
// doubled delimiter right behind the keyword's from the end of the keyword.
QByteArray Value(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty())
        return QByteArray(" ");
    return (bytes.startsWith('/') ? QByteArray(" ") : QByteArray()) + EscapeDelimiter(bytes, '/');
}
} // namespace

void CZarvoPersistenceEngineEarly::GetOSInfo(QString& /*text*/)
{
}

QByteArray CZarvoPersistenceEngineEarly::FixedTextStart(const QString& fileName)
{
    QString os;
    GetOSInfo(os);
    return "/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/$SYS/" + Value(os) +
           "/ZRV$DataSetName/" + Value(fileName) + "/$FIL/" + Value(fileName) + "/";
}

void CZarvoPersistenceEngineEarly::BeginDataset(CZarvoFCSFile* file, qint64 start, const char* version,
                                                const char* /*beginning*/, const QString& fileName)
{
    const QByteArray text = FixedTextStart(fileName);
    QByteArray header = QByteArray(version).leftJustified(10, ' ', true) + FormatHeaderField(kHeaderSize) +
                        FormatHeaderField(kHeaderSize - 1 + text.size());
    for (int i = 0; i < 4; ++i)
        header += FormatHeaderField(0);
    file->Seek(start, 0);
    file->WriteBlock(header.constData(), quint32(header.size()));
    file->WriteBlock(text.constData(), quint32(text.size()));
}
