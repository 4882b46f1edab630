#include "generations/early/CZarvoPersistenceEngineEarly.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoKeywordWriter.h"

using namespace ZarvoFcsFormat;

void CZarvoPersistenceEngineEarly::GetOSInfo(QString& /*text*/)
{
}

QByteArray CZarvoPersistenceEngineEarly::FixedTextStart(const QString& fileName)
{
    QString os;
    GetOSInfo(os);
    // The keyword writer's values: "/" doubled, a blank for an empty text and before one that begins with "/"
    // (a path from the root), which a reader could not tell from the end of the keyword.
    CZarvoKeywordWriter text('/');
    for (const char* keyword : {"$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT"})
        text.Add(keyword, QByteArrayView("0"));
    text.Add("$NEXTDATA", QByteArrayView("         0"));
    text.Add("$SYS", os);
    text.Add("ZRV$DataSetName", fileName);
    text.Add("$FIL", fileName);
    return "/" + text.Text();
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
