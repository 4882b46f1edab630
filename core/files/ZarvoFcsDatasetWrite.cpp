#include "files/ZarvoFcsDatasetWrite.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"

#include <vector>

using namespace ZarvoFcsFormat;

namespace ZarvoFcsDatasetWrite
{
// A path's "/" would end the value early: the name is written with "\" between its folders, as this format's
// data set names are; in UTF-8, as FCS 3.1 gives keyword values, so that every letter of a folder is kept.
QByteArray DatasetName(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text.toUtf8();
}

void WriteBeginning(CZarvoFCSFile* file, qint64 start, const char* version, const char* beginning,
                    const QByteArray& name, const QString& os)
{
    QByteArray text = beginning;
    text += "$NEXTDATA/         0/$SYS/" + EscapeDelimiter(os.toLatin1(), '/') + "/ZRV$DATASETNAME/" +
            EscapeDelimiter(name, '/') + "/$FIL/" + EscapeDelimiter(name, '/') + "/";
    QByteArray header = QByteArray(version).leftJustified(10, ' ', true);
    header += FormatHeaderField(kHeaderSize);
    header += FormatHeaderField(kHeaderSize - 1 + text.size());
    for (int i = 0; i < 4; ++i)
        header += FormatHeaderField(0);
    file->Seek(start, 0);
    file->WriteBlock(header.constData(), quint32(header.size()));
    file->WriteBlock(text.constData(), quint32(text.size()));
}

bool FindValueSlot(CZarvoFCSFile* file, qint64 start, QByteArrayView keyword, qint64& at, int& width)
{
    QByteArray bytes(kHeaderSize, Qt::Uninitialized);
    file->Seek(start, 0);
    file->ReadBlock(bytes.data(), quint32(bytes.size()));
    Header header;
    QString reason;
    if (ParseHeader(bytes, ReadOptions(), header, reason) != 0 || start + header.textEnd >= file->GetLength())
        return false;
    QByteArray text(int(header.textEnd - header.textBegin + 1), Qt::Uninitialized);
    file->Seek(start + header.textBegin, 0);
    file->ReadBlock(text.data(), quint32(text.size()));
    std::vector<TextPair> pairs;
    if (!SplitText(text.mid(1), text[0], true, pairs))
        return false;
    const TextPair* pair = FindPair(pairs, keyword);
    if (!pair)
        return false;
    at = start + header.textBegin + 1 + pair->value.begin;
    width = pair->value.end - pair->value.begin;
    return true;
}

int RunFromStart(CZarvoFCSFile* file, qint64 start, std::span<const std::function<int()>> steps)
{
    for (const auto& step : steps)
    {
        file->Seek(start, 0);
        if (const int result = step())
            return result;
    }
    return 0;
}

bool PatchValue(CZarvoFCSFile* file, qint64 at, int width, qint64 value)
{
    QByteArray text;
    if (!FormatFixedWidth(value, width, text))
        return false;
    file->Seek(at, 0);
    file->WriteBlock(text.constData(), quint32(text.size()));
    return true;
}

bool Rollback(CZarvoFCSFile* file, qint64 start, const QByteArray& original, qint64 patchAt, int expectedCount)
{
    bool ok = true;
    if (patchAt >= 0)
    {
        try
        {
            file->Seek(patchAt, 0);
            file->WriteBlock(original.constData(), quint32(original.size()));
        }
        catch (...)
        {
            ok = false;
        }
    }
    if (!file->isOpen() || !file->SetLength(start))
        return false;
    // Reading the chain again drops the failed data set from the index; the update file's last data set
    // points behind itself, which the walk reports as a broken link after indexing it.
    const QString name = file->fileName();
    const int opened = file->Open(name, ZarvoAppend, file->isSettingsFile());
    return ok && (opened == 0 || opened == 1) && file->isOpen() && file->GetNumDatasets() == expectedCount;
}
} // namespace ZarvoFcsDatasetWrite
