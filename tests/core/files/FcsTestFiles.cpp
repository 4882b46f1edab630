/*
 * Assembles FCS files in memory for the tests, and wraps plain file access and a run of the
 * external Python reader. FloatDataset describes a data set as keywords plus float bytes, and
 * BuildFcsFile turns such descriptions into HEADER, TEXT, DATA and ANALYSIS, one after the other.
 * Offsets that depend on the finished TEXT are first written as fixed-width placeholders and then
 * overwritten in place, so no length changes after it has been measured.
 */
#include "FcsTestFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Doubles the delimiter inside a keyword or value, so that with '/' the text "a/b" is written as
// "a//b" and does not end early.
QByteArray Escape(const QByteArray& text, char delimiter)
{
    QByteArray out;
    for (const char c : text)
    {
        out.append(c);
        if (c == delimiter)
            out.append(c);
    }
    return out;
}

// Right-aligns the number with leading spaces. The width is a minimum: a number with more digits
// makes the result longer, which would shift what follows.
QByteArray Field(qint64 value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, (long long)value);
    return QByteArray(text);
}

struct Slot
{
    // Index in TEXT where the value begins, or -1 when the keyword was not written.
    qsizetype at;
    int width;
};
} // namespace

QByteArray BuildFcsFile(const std::vector<FcsTestDataset>& datasets)
{
    QByteArray file;
    std::vector<qsizetype> nextSlots;
    std::vector<qsizetype> sizes;
    for (const FcsTestDataset& ds : datasets)
    {
        const qsizetype start = file.size();
        QByteArray text(1, ds.delimiter);
        Slot begin{-1, 9}, end{-1, 9}, next{-1, 10};
        auto add = [&](const QByteArray& k, const QByteArray& v, Slot* slot)
        {
            text += Escape(k, ds.delimiter) + ds.delimiter;
            // Taken after the keyword and its delimiter, so it points at the value's first byte.
            // It stays valid because TEXT is only appended to until the placeholders are replaced.
            if (slot)
                slot->at = text.size();
            text += Escape(v, ds.delimiter) + ds.delimiter;
        };
        if (ds.offsetKeywords)
            add("$NEXTDATA", Field(0, 10), &next);
        for (const auto& kv : ds.keywords)
            add(kv.first, kv.second, nullptr);
        if (ds.offsetKeywords)
        {
            add("$BEGINDATA", Field(0, 9), &begin);
            add("$ENDDATA", Field(0, 9), &end);
        }
        // Offsets count from the start of the data set, and ends are inclusive. A TEXT of 100
        // bytes covers 58 to 157; 40 bytes of DATA then cover 158 to 197, and ANALYSIS begins at
        // 198. An empty segment gets 0 for both ends.
        const qint64 textEnd = 58 + text.size() - 1;
        const qint64 dataBegin = ds.data.isEmpty() ? 0 : textEnd + 1;
        const qint64 dataEnd = ds.data.isEmpty() ? 0 : dataBegin + ds.data.size() - 1;
        const qint64 analysisBegin = ds.analysis.isEmpty() ? 0 : textEnd + 1 + ds.data.size();
        const qint64 analysisEnd = ds.analysis.isEmpty() ? 0 : analysisBegin + ds.analysis.size() - 1;
        if (begin.at >= 0)
            text.replace(begin.at, 9, Field(dataBegin, 9));
        if (end.at >= 0)
            text.replace(end.at, 9, Field(dataEnd, 9));
        // 99999999 is the largest number that fits in 8 digits; larger offsets are written as 0 so
        // that the HEADER keeps its size.
        auto header = [](qint64 v) { return Field(v > 99999999 ? 0 : v, 8); };
        // A version of 6 characters, 4 spaces and 6 fields of 8 make the 58 bytes that the offsets
        // above assume.
        QByteArray head =
            ds.version + "    " + header(58) + header(textEnd) + header(ds.zeroHeaderData ? 0 : dataBegin) +
            header(ds.zeroHeaderData ? 0 : dataEnd) + header(analysisBegin) + header(analysisEnd);
        file += head + text + ds.data + ds.analysis;
        // Converted to a position in the whole file, because the value is filled in after later
        // data sets have been appended.
        nextSlots.push_back(next.at >= 0 ? start + 58 + next.at : -1);
        sizes.push_back(file.size() - start);
    }
    // Chain every data set to the next one.
    for (size_t i = 0; i + 1 < datasets.size(); ++i)
    {
        // The size of a data set is the distance to the next one's start. The last data set is not
        // visited and keeps 0, which ends the chain.
        if (nextSlots[i] >= 0)
            file.replace(nextSlots[i], 10, Field(sizes[i], 10));
    }
    return file;
}

QByteArray FloatData(const std::vector<float>& values)
{
    QByteArray bytes(qsizetype(values.size() * 4), '\0');
    // Stores the bytes in little-endian order on every host, matching the $BYTEORD that
    // FloatDataset declares.
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<float>(values[i], bytes.data() + 4 * i);
    return bytes;
}

QByteArray FloatData(int events, int parameters, float (*value)(int event, int parameter))
{
    std::vector<float> values;
    // All parameters of one event lie together: with 3 parameters, event 1, parameter 2 is value 5
    // and starts at byte 20.
    for (int e = 0; e < events; ++e)
    {
        for (int p = 0; p < parameters; ++p)
            values.push_back(value(e, p));
    }
    return FloatData(values);
}

FcsTestDataset FloatDataset(const QStringList& names, int events, float (*value)(int event, int parameter),
                            int range)
{
    FcsTestDataset ds;
    ds.keywords = {{"$BYTEORD", "1,2,3,4"},
                   {"$DATATYPE", "F"},
                   {"$MODE", "L"},
                   {"$PAR", QByteArray::number(names.size())}};
    for (int n = 1; n <= names.size(); ++n)
        ds.keywords.push_back({"$P" + QByteArray::number(n) + "B", "32"});
    for (int n = 1; n <= names.size(); ++n)
        ds.keywords.push_back({"$P" + QByteArray::number(n) + "R", QByteArray::number(range)});
    for (int n = 1; n <= names.size(); ++n)
    {
        ds.keywords.push_back({"$P" + QByteArray::number(n) + "S", names[n - 1].toLatin1() + " long"});
        ds.keywords.push_back({"$P" + QByteArray::number(n) + "N", names[n - 1].toLatin1()});
        ds.keywords.push_back({"$P" + QByteArray::number(n) + "E", "0.0,0.0"});
        // Cycles through the types 1, 2, 3, 0, so four or more parameters cover all four values.
        ds.keywords.push_back({"ZRV$PARAM" + QByteArray::number(n) + "TYPE", QByteArray::number(n % 4)});
    }
    ds.keywords.push_back({"$TOT", QByteArray::number(events)});
    ds.data = FloatData(events, int(names.size()), value);
    return ds;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FcsReaderAvailable()
{
#ifdef ZARVO_PYTHON3
    // Decided when the tests are built, by whether the interpreter's path was defined.
    return true;
#else
    return false;
#endif
}

QJsonObject RunFcsReader(const QString& path, const QStringList& arguments)
{
#ifdef ZARVO_PYTHON3
    QProcess process;
    process.start(QStringLiteral(ZARVO_PYTHON3),
                  QStringList{QStringLiteral(ZARVO_FCS_READER), path, QStringLiteral("--json")} + arguments);
    // Also false when the process could not be started, not just after 60 seconds. The failure is
    // recorded and the caller gets an empty object.
    if (!process.waitForFinished(60000))
    {
        ADD_FAILURE() << "fcs_reader.py did not finish";
        return {};
    }
    const QByteArray out = process.readAllStandardOutput();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    if (!doc.isObject())
        ADD_FAILURE() << "fcs_reader.py output is not JSON: " << process.readAllStandardError().toStdString();
    return doc.object();
#else
    (void)path;
    (void)arguments;
    return {};
#endif
}
