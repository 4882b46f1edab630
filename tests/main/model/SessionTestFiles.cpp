/*
 * Builds small FCS files in memory, with offsets that agree with the bytes, and the log texts that
 * can follow the data sets. buildWith measures each data set with zeros for its numbers, then
 * writes it with the real ones; this works because the numbers that differ between the passes have
 * a fixed width. build and offsets both go through it, so the reported positions match the bytes
 * for equal input. The log block comes last, and its position is stored in the first data set's
 * TEXT.
 */
#include "SessionTestFiles.h"

#include <QFile>

#include <cstring>

namespace SessionTestFiles
{
namespace
{
// First and last byte, both inclusive, counted from the start of the data set and not of the file.
struct Segment
{
    qint64 begin = 0;
    qint64 end = 0;
};

// Ten bytes of version and six fields of eight make 58, the offset at which TEXT starts. Padding
// never cuts, so an offset above 99999999 would widen the header and shift everything behind it.
QByteArray header(const QByteArray& version, qint64 textBegin, qint64 textEnd, Segment data, Segment analysis)
{
    QByteArray bytes = version.leftJustified(10, ' ');
    for (qint64 value : {textBegin, textEnd, data.begin, data.end, analysis.begin, analysis.end})
        bytes += QByteArray::number(value).rightJustified(8, ' ');
    return bytes;
}

// Zeros only fill up: a value with more digits than width keeps them all and lengthens the TEXT.
QByteArray digits(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

// The TEXT from its delimiter through its final delimiter; numbers have fixed widths so that the length
// does not depend on them.
QByteArray text(const DataSet& set, bool first, const LogBlock& log, qint64 logBegin, qint64 logEnd,
                Segment data, Segment analysis, qint64 next)
{
    // Nothing is escaped, so a key or value containing '/' would be split in two and shift the
    // pairs after it.
    QByteArray t = "/";
    auto add = [&t](const QByteArray& key, const QByteArray& value) { t += key + '/' + value + '/'; };
    if (first && log.keys)
    {
        // The padding pair pushes the log keys back by keyPadding + 13 bytes: eleven for its name
        // and two delimiters.
        if (log.keyPadding > 0)
            add("ZRV$PADDING", QByteArray(log.keyPadding, 'x'));
        // The shifts change only the stored numbers; the log itself stays where it is.
        add("ZRV$BEGINLOG", digits(logBegin + log.beginShift, 10));
        add("ZRV$ENDLOG", digits(logEnd + log.endShift, 10));
    }
    add("$BEGINANALYSIS", digits(analysis.begin, 12));
    add("$ENDANALYSIS", digits(analysis.end, 12));
    add("$BEGINSTEXT", "0");
    add("$ENDSTEXT", "0");
    add("$BEGINDATA", digits(data.begin, 12));
    add("$ENDDATA", digits(data.end, 12));
    add("$BYTEORD", "1,2,3,4");
    add("$DATATYPE", "F");
    add("$MODE", "L");
    add("$NEXTDATA", digits(next, 12));
    add("$PAR", QByteArray::number(set.parameters.size()));
    // Counts the event vectors. Each must hold one value per parameter, or DATA will not have the
    // size that $TOT and $PAR imply.
    add("$TOT", QByteArray::number(qsizetype(set.events.size())));
    for (int p = 0; p < set.parameters.size(); ++p)
    {
        const QByteArray n = "$P" + QByteArray::number(p + 1);
        add(n + "B", "32");
        add(n + "E", "0,0");
        add(n + "N", set.parameters.at(p).toLatin1());
        add(n + "R", "1024");
    }
    add("ZRV$SAMPLEID", set.sampleId);
    if (!set.well.isEmpty())
        add("ZRV$WELL", set.well);
    // Appended, not merged: a key already written above would then occur twice.
    for (const auto& [key, value] : set.keywords)
        add(key, value);
    return t;
}

QByteArray events(const DataSet& set)
{
    QByteArray bytes;
    // The floats are copied as they lie in memory, which matches the $BYTEORD 1,2,3,4 above on a
    // little-endian host.
    for (const std::vector<float>& event : set.events)
        bytes.append(reinterpret_cast<const char*>(event.data()), qsizetype(event.size() * sizeof(float)));
    return bytes;
}

// An empty segment is 0 to 0.
Segment segment(qint64 begin, qint64 size)
{
    // For example, 16 bytes from 458 give 458 to 473.
    return size == 0 ? Segment{} : Segment{begin, begin + size - 1};
}

QByteArray buildWith(const QList<DataSet>& dataSets, const LogBlock& log, QList<qint64>* offsets)
{
    // The sizes first, with the numbers still zero; then the same with the numbers.
    QList<qint64> sizes;
    QList<qint64> textLengths;
    qint64 total = 0;
    for (int i = 0; i < dataSets.size(); ++i)
    {
        const DataSet& set = dataSets[i];
        const qint64 textLength = text(set, i == 0, log, 0, 0, {}, {}, 0).size();
        textLengths.append(textLength);
        const qint64 size = 58 + textLength + events(set).size() + set.analysis.size();
        if (offsets)
            offsets->append(total);
        sizes.append(size);
        total += size;
    }
    // Unlike the segments, the log is located from the start of the file, and logEnd is the
    // position just behind its last byte: 200 bytes of log after 1000 bytes of data sets give 1000
    // and 1200.
    const qint64 logBegin = total;
    const qint64 logEnd = total + log.text.size();
    QByteArray file;
    for (int i = 0; i < dataSets.size(); ++i)
    {
        const DataSet& set = dataSets[i];
        const QByteArray data = events(set);
        const Segment dataSegment = segment(58 + textLengths[i], data.size());
        const Segment analysisSegment = segment(58 + textLengths[i] + data.size(), set.analysis.size());
        // Relative to this data set's start, so the distance to the next one is simply its own
        // size.
        const qint64 next = i + 1 < dataSets.size() ? sizes[i] : 0;
        file += header(set.version, 58, 58 + textLengths[i] - 1, dataSegment, analysisSegment);
        file += text(set, i == 0, log, logBegin, logEnd, dataSegment, analysisSegment, next);
        file += data;
        file += set.analysis;
    }
    file += log.text;
    return file;
}
} // namespace

QByteArray build(const QList<DataSet>& dataSets, const LogBlock& log)
{
    return buildWith(dataSets, log, nullptr);
}

QList<qint64> offsets(const QList<DataSet>& dataSets, const LogBlock& log)
{
    QList<qint64> list;
    buildWith(dataSets, log, &list);
    return list;
}

QByteArray sample(const QByteArray& position, int number, const QByteArray& completion)
{
    QByteArray text = "12:00:00 STATUS : Loading " + position + "\r\n";
    text += "12:00:05 STATUS : Sampling Protocol Started for Sample #" + QByteArray::number(number) + "\r\n";
    text += "12:00:06 INFO : Acquiring\r\n";
    if (!completion.isEmpty())
        text += "12:00:40 " + completion + "\r\n";
    return text;
}

QByteArray samples(const QList<QByteArray>& positions)
{
    QByteArray text;
    for (int i = 0; i < positions.size(); ++i)
        text += sample(positions[i], i + 1);
    return text;
}

QString write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // An existing file of that name is replaced. The local QFile closes on return, so the bytes
    // are written out before the caller opens the path.
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}
} // namespace SessionTestFiles
