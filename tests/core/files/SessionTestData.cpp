/*
 * Writes, rewrites and reads samples in an FCS session on behalf of the tests. For writing, the
 * session prepares the file and its position, WriteStart puts down a HEADER and TEXT with empty
 * offsets, and the repository then writes the events from that same position. SetNextData links
 * data sets afterwards by overwriting a fixed-width number. The file position is shared by all
 * these steps, so a helper that moves it has to be followed by a seek back before the next write.
 */
#include "SessionTestData.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"

#include <algorithm>
#include <cstdio>

namespace
{
QByteArray Field(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return QByteArray(text);
}

// Selects which reserved offset keywords TEXT starts with: log and analysis setup for the first
// data set, neither for a later one, and the setup alone for a rewrite.
enum class Beginning
{
    FirstOfFile,
    Later,
    Rewrite
};

// The HEADER and TEXT beginning at the file's position, which stays there.
void WriteStart(CZarvoFCSFile& file, Beginning beginning, const QString& parent, int parameters, int counter)
{
    const qint64 start = file.GetPosition();
    QByteArray text;
    switch (beginning)
    {
    case Beginning::FirstOfFile:
        text = "/ZRV$BEGINLOG/0000000000/ZRV$ENDLOG/0000000000/ZRV$ANALYSISSETUPBEGIN/0000000000/"
               "ZRV$ANALYSISSETUPEND/0000000000/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/$BEGINSTEXT/0/"
               "$ENDSTEXT/0/";
        break;
    case Beginning::Later:
        text = "/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/$BEGINSTEXT/0/$ENDSTEXT/0/";
        break;
    case Beginning::Rewrite:
        text = "/ZRV$ANALYSISSETUPBEGIN/0000000000/ZRV$ANALYSISSETUPEND/0000000000/$BEGINANALYSIS/00000000/"
               "$ENDANALYSIS/00000000/$BEGINSTEXT/0/$ENDSTEXT/0/";
        break;
    }
    QByteArray name = parent.toLatin1();
    // The slash is the delimiter of this TEXT, so one inside the name would end the value early;
    // "a/b" becomes "a\b".
    name.replace('/', '\\');
    // The $NEXTDATA value is 10 characters wide, exactly what SetNextData later writes over it.
    text += "$NEXTDATA/         0/$SYS/Linux test/ZRV$DATASETNAME/" + name + "/$FIL/" + name + "/$PAR/" +
            QByteArray::number(parameters) + "/ZRV$SAMPLECOUNTER/" + QByteArray::number(counter) + "/";
    // TEXT begins at 58 and its end is inclusive, hence 57 plus its size. The DATA and ANALYSIS
    // fields are still 0 because no events have been written yet.
    const QByteArray header = "FCS3.0    " + Field(58, 8) + Field(57 + text.size(), 8) + Field(0, 8) +
                              Field(0, 8) + Field(0, 8) + Field(0, 8);
    file.WriteBlock(header.constData(), quint32(header.size()));
    file.WriteBlock(text.constData(), quint32(text.size()));
    file.Seek(start, 0);
}

// Overwrites the $NEXTDATA value of the data set at offset.
void SetNextData(CZarvoFCSFile& file, qint64 offset, qint64 value)
{
    QByteArray text;
    char delimiter = '/';
    // Leaves the file unchanged when TEXT cannot be read or, below, when it has no $NEXTDATA.
    if (file.GetTextBuffer(offset, text, delimiter) != 0)
        return;
    const qsizetype at = text.indexOf("$NEXTDATA" + QByteArray(1, delimiter));
    if (at < 0)
        return;
    char header[58];
    file.Seek(offset, 0);
    file.ReadBlock(header, sizeof header);
    // The first 8-character offset field follows the 10 bytes of version and spaces.
    const qint64 textBegin = QByteArray(header + 10, 8).trimmed().toLongLong();
    const QByteArray number = Field(value, 10);
    // Index 0 of the buffer is taken as the byte after TEXT's opening delimiter, hence the 1; the
    // 10 skips "$NEXTDATA" and its delimiter. With TEXT at 58 and the keyword at index 100, the
    // value is at offset + 169.
    file.Seek(offset + textBegin + 1 + at + 10, 0);
    file.WriteBlock(number.constData(), quint32(number.size()));
}
} // namespace

// Returns 0 or the first error code met; a successful preparation that yields no file counts as
// error 1.
int AppendSample(CZarvoFCSSession& session, CZarvoEventRepository& repository, int counter)
{
    CZarvoFCSFile* file = nullptr;
    const int prepared = session.PrepareToAppend(file);
    if (prepared != 0 || file == nullptr)
        return prepared != 0 ? prepared : 1;
    const qint64 start = file->GetPosition();
    const int count = file->GetNumDatasets();
    // The count already includes the data set being appended, so its predecessor has index count -
    // 2. With the predecessor at 5000 and the new start at 9000, its $NEXTDATA becomes 4000.
    if (count >= 2)
    {
        qint64 previous = 0;
        file->GetDatasetOffset(count - 2, previous);
        SetNextData(*file, previous, start - previous);
        // SetNextData has moved the position into the previous data set; without this seek the new
        // HEADER would overwrite its content.
        file->Seek(start, 0);
    }
    QString parent;
    session.GetParentFileName(parent);
    WriteStart(*file, count == 1 ? Beginning::FirstOfFile : Beginning::Later, parent,
               repository.GetNumParameters(), counter);
    const int written = repository.WriteEventsFCS(file);
    // The session is told that the data set is complete only if the events were written without
    // error.
    return written != 0 ? written : session.DatasetComplete();
}

int RewriteSample(CZarvoFCSSession& session, int index, CZarvoEventRepository& repository, int counter)
{
    CZarvoFCSFile* file = nullptr;
    const int prepared = session.PrepareToUpdate(index, file);
    if (prepared != 0 || file == nullptr)
        return prepared != 0 ? prepared : 1;
    const qint64 start = file->GetPosition();
    QString parent;
    session.GetParentFileName(parent);
    WriteStart(*file, Beginning::Rewrite, parent, repository.GetNumParameters(), counter);
    const int written = repository.WriteEventsFCS(file);
    if (written != 0)
        return written;
    // Done last because the distance to the end of the file is known only once the events are
    // written.
    SetNextData(*file, start, file->GetLength() - start);
    return 0;
}

int ReadSample(CZarvoFCSSession& session, int index, CZarvoEventRepository& repository)
{
    CZarvoFCSFile* file = nullptr;
    const int prepared = session.PrepareToRead(index, file);
    return prepared != 0 ? prepared : repository.ReadEventsFCS(file);
}

void FillRepository(CZarvoEventRepository& repository, const QStringList& names, int events,
                    const std::function<float(int event, int parameter)>& value)
{
    // Keeps the pool at one event or more, even when the repository is to stay empty.
    repository.SetPoolSize(std::max(events, 1));
    repository.Create(int(names.size()), false);
    for (int p = 0; p < names.size(); ++p)
        repository.SetParameterName(p, names[p] + QStringLiteral(" long"), names[p], false, false);
    for (int e = 0; e < events; ++e)
    {
        float* row = nullptr;
        // On an error the filling stops, leaving the events created so far. Otherwise row points
        // at the new event's values, which are set in place.
        if (repository.CreateEventA(row) != 0)
            return;
        for (int p = 0; p < names.size(); ++p)
            row[p] = value(e, p);
    }
}

// Gives -1 both for a missing keyword and for a value that is not an integer.
int SampleCounter(CZarvoFCSSession& session, int index)
{
    QString value;
    if (session.GetKeywordValue(index, QStringLiteral("ZRV$SAMPLECOUNTER"), value) != 0)
        return -1;
    bool ok = false;
    const int counter = value.toInt(&ok);
    return ok ? counter : -1;
}
