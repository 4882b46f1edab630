// The engine's own data set without events made into one of many: its TEXT keeps every keyword the engine
// wrote, with $TOT and the data offsets set anew, and the events a benchmark fills behind it. The window
// benchmarks load it through the engine's own reader.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include "ZarvoCoreExports.h"
#include "ZarvoCoreLoader.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Keywords put into the data set in place of the engine's own, or added: for an engine whose parameters
// come from the instrument, the parameters of its data sets.
using TEngineSampleKeywords = QList<QPair<QByteArray, QByteArray>>;

// fill(event, parameter names, row) writes one event's values (floats, the decades on logarithmic
// parameters); false when the empty data set is not one of floats.
inline bool WriteEngineSample(const QString& empty, const QString& path, int kEvents,
                              const std::function<void(int, const std::vector<QByteArray>&, float*)>& fill,
                              const TEngineSampleKeywords& replaced = {})
{
    QFile in(empty);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray source = in.readAll();
    if (source.size() < 58 || !source.startsWith("FCS"))
        return false;
    const qsizetype textStart = source.mid(10, 8).trimmed().toLongLong();
    const qsizetype textEnd = source.mid(18, 8).trimmed().toLongLong();
    if (textStart <= 0 || textEnd >= source.size() || textEnd <= textStart)
        return false;
    const QByteArray text = source.mid(textStart, textEnd - textStart + 1);
    const char delimiter = text.at(0);
    const QList<QByteArray> words = text.mid(1).split(delimiter);
    QList<QPair<QByteArray, QByteArray>> keywords;
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        keywords.append({words[i], words[i + 1]});
    for (const auto& [key, v] : replaced)
    {
        auto own = std::find_if(keywords.begin(), keywords.end(), [&](const auto& k) { return k.first.toUpper() == key; });
        if (own != keywords.end())
            own->second = v;
        else
            keywords.append({key, v});
    }
    auto value = [&](const QByteArray& key) {
        for (const auto& [k, v] : keywords)
            if (k.toUpper() == key)
                return v;
        return QByteArray();
    };
    const int par = value("$PAR").toInt();
    if (par <= 0 || value("$DATATYPE").toUpper() != "F")
        return false;
    std::vector<QByteArray> names(static_cast<size_t>(par));
    for (int p = 0; p < par; ++p)
        names[size_t(p)] = value("$P" + QByteArray::number(p + 1) + "N");
    QByteArray data(qsizetype(kEvents) * par * 4, '\0');
    float* row = reinterpret_cast<float*>(data.data());
    for (int e = 0; e < kEvents; ++e, row += par)
        fill(e, names, row);
    const bool little = value("$BYTEORD").startsWith("1");
    if (!little)
        for (qsizetype i = 0; i + 3 < data.size(); i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    auto padded = [](qsizetype v) { return QByteArray::number(v).rightJustified(20, '0'); };
    QByteArray out;
    auto build = [&](qsizetype dataStart, qsizetype dataEnd) {
        out = QByteArray(1, delimiter);
        for (const auto& [k, v] : keywords)
        {
            const QByteArray key = k.toUpper();
            QByteArray w = v;
            if (key == "$TOT")
                w = QByteArray::number(kEvents);
            else if (key == "$BEGINDATA")
                w = padded(dataStart);
            else if (key == "$ENDDATA")
                w = padded(dataEnd);
            else if (key == "$NEXTDATA")
                w = "0";
            out += k + delimiter + w + delimiter;
        }
    };
    const qsizetype newTextStart = 58;
    build(0, 0);
    const qsizetype dataStart = newTextStart + out.size();
    build(dataStart, dataStart + data.size() - 1);
    auto field = [](qsizetype v) { return QByteArray::number(v).rightJustified(8, ' '); };
    const QByteArray header = source.left(6) + "    " + field(newTextStart) + field(newTextStart + out.size() - 1) +
                              field(dataStart < 100000000 ? dataStart : 0) +
                              field(dataStart + data.size() - 1 < 100000000 ? dataStart + data.size() - 1 : 0) +
                              field(0) + field(0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    file.write(out);
    file.write(data);
    return file.error() == QFile::NoError;
}

// The engine's data set written empty into the folder, made into one of kEvents events by fill and read
// back by the engine: its open session, 0 with the reason in error.
inline ZarvoHandle ReadEngineSample(ZarvoCoreTable::Functions& t, ZarvoHandle engine, QTemporaryDir& folder,
                                    const QString& extension, int kEvents,
                                    const std::function<void(int, const std::vector<QByteArray>&, float*)>& fill,
                                    std::string& error, const TEngineSampleKeywords& replaced = {})
{
    const QString empty = folder.filePath(QStringLiteral("empty.") + extension);
    const ZarvoHandle out = t.ZarvoAssayEngine_OpenFCSSession(engine, empty.toLocal8Bit().constData(), 0, false, false);
    if (!out || t.ZarvoAssayEngine_AppendFCSDataset(engine, out) != 0)
    {
        error = "the engine wrote no data set";
        return 0;
    }
    t.ZarvoAssayEngine_CloseFCSSession(engine, out, nullptr);
    const QString path = folder.filePath(QStringLiteral("cells.") + extension);
    if (!WriteEngineSample(empty, path, kEvents, fill, replaced))
    {
        error = "no sample file from " + empty.toStdString() + " (the folder holds: " +
                QDir(folder.path()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString() + ")";
        return 0;
    }
    const ZarvoHandle session = t.ZarvoAssayEngine_OpenFCSSession(engine, path.toLocal8Bit().constData(), 2, false, false);
    if (!session)
    {
        error = "the sample file could not be opened";
        return 0;
    }
    if (const int32_t read = t.ZarvoAssayEngine_ReadFCSDataset(engine, session, 0); read != 0)
    {
        error = "the data set could not be read: " + std::to_string(read);
        return 0;
    }
    if (t.Zarvo13_GetNumEvents(engine) != kEvents)
    {
        error = "the data set holds " + std::to_string(t.Zarvo13_GetNumEvents(engine)) + " events";
        return 0;
    }
    return session;
}
