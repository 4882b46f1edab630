// Small FCS files built byte by byte for the run reader's tests, and a session that reads from any device.
#pragma once

#include "model/TRunItem.h"
#include "model/TSession.h"

#include <QBuffer>
#include <QFile>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace fcstest
{
using Pairs = QList<QPair<QByteArray, QByteArray>>;

struct DataSet
{
    QByteArray version = "FCS3.0";
    char delimiter = '/';
    Pairs keywords;
    QByteArray data;
    QByteArray analysis;
};

// Data set with offsets computed: a placeholder pass, then the real numbers in fixed twelve digits. next is
// the $NEXTDATA value (relative to the data set), or -1 to leave the keyword out.
inline QByteArray buildDataSet(const DataSet& set, qint64 next)
{
    auto text = [&](qint64 dataBegin, qint64 dataEnd, qint64 analysisBegin, qint64 analysisEnd, qint64 nextData) {
        QByteArray t(1, set.delimiter);
        auto add = [&](const QByteArray& key, const QByteArray& value) {
            t += key + set.delimiter + value + set.delimiter;
        };
        auto number = [](qint64 v) { return QByteArray::number(v).rightJustified(12, '0'); };
        add("$BEGINDATA", number(dataBegin));
        add("$ENDDATA", number(dataEnd));
        add("$BEGINANALYSIS", number(analysisBegin));
        add("$ENDANALYSIS", number(analysisEnd));
        add("$BEGINSTEXT", number(0));
        add("$ENDSTEXT", number(0));
        if (next >= 0)
            add("$NEXTDATA", number(nextData));
        for (const auto& [key, value] : set.keywords)
            add(key, value);
        return t;
    };
    const qint64 length = text(0, 0, 0, 0, 0).size();
    const qint64 dataBegin = set.data.isEmpty() ? 0 : 58 + length;
    const qint64 dataEnd = set.data.isEmpty() ? 0 : 58 + length + set.data.size() - 1;
    const qint64 analysisBegin = set.analysis.isEmpty() ? 0 : 58 + length + set.data.size();
    const qint64 analysisEnd = set.analysis.isEmpty() ? 0 : analysisBegin + set.analysis.size() - 1;
    const QByteArray body = text(dataBegin, dataEnd, analysisBegin, analysisEnd, next);
    QByteArray header = set.version.leftJustified(10, ' ');
    for (qint64 v : {qint64(58), qint64(57 + body.size()), dataBegin, dataEnd, analysisBegin, analysisEnd})
        header += QByteArray::number(v).rightJustified(8, ' ');
    return header + body + set.data + set.analysis;
}

// Data sets chained by $NEXTDATA.
inline QByteArray buildFile(const QList<DataSet>& sets)
{
    QByteArray file;
    for (int i = 0; i < sets.size(); ++i)
    {
        const qint64 size = buildDataSet(sets[i], 0).size();
        file += buildDataSet(sets[i], i + 1 < sets.size() ? size : 0);
    }
    return file;
}

inline QByteArray floats(const std::vector<float>& values, bool bigEndian = false)
{
    QByteArray bytes(qsizetype(values.size() * 4), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (bigEndian)
            qToBigEndian(values[i], bytes.data() + i * 4);
        else
            qToLittleEndian(values[i], bytes.data() + i * 4);
    }
    return bytes;
}

// A float data set of these parameter names and events (values row by row).
inline DataSet floatDataSet(const QList<QByteArray>& names, const std::vector<float>& values, const Pairs& extra = {})
{
    DataSet set;
    const int count = int(names.size());
    set.keywords = {{"$PAR", QByteArray::number(count)},
                    {"$TOT", QByteArray::number(qint64(values.size()) / count)},
                    {"$MODE", "L"},
                    {"$DATATYPE", "F"},
                    {"$BYTEORD", "1,2,3,4"}};
    for (int i = 0; i < count; ++i)
    {
        const QByteArray n = QByteArray::number(i + 1);
        set.keywords.append(qMakePair("$P" + n + "B", QByteArray("32")));
        set.keywords.append(qMakePair("$P" + n + "R", QByteArray("1024")));
        set.keywords.append(qMakePair("$P" + n + "N", QByteArray(names[i])));
        set.keywords.append(qMakePair("$P" + n + "S", QByteArray(names[i] + " short")));
        set.keywords.append(qMakePair("$P" + n + "E", QByteArray("0,0")));
    }
    set.keywords += extra;
    set.data = floats(values);
    return set;
}

// Replaces (or appends) a keyword's value.
inline void setKeyword(DataSet& set, const QByteArray& key, const QByteArray& value)
{
    for (auto& pair : set.keywords)
    {
        if (pair.first == key)
        {
            pair.second = value;
            return;
        }
    }
    set.keywords.append(qMakePair(key, value));
}

// Reads from a buffer the test fills.
class BufferSession : public TSession
{
public:
    explicit BufferSession(const QByteArray& bytes)
    {
        mBuffer.setData(bytes);
        mBuffer.open(QIODevice::ReadOnly);
    }
    QIODevice* currentDevice() const override { return const_cast<QBuffer*>(&mBuffer); }

private:
    QBuffer mBuffer;
};

// Reads the file at path, as the open file of a session does.
class FileSession : public TSession
{
public:
    explicit FileSession(const QString& path) : mFile(path) { mFile.open(QIODevice::ReadOnly); }
    QIODevice* currentDevice() const override { return const_cast<QFile*>(&mFile); }

private:
    QFile mFile;
};
} // namespace fcstest
