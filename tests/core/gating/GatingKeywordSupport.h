// Small FCS data sets on disk for the keyword tests: a HEADER and a TEXT, written and read the way the
// persistence engine calls the gating writers and readers.
#pragma once

#include "GatingTestSupport.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"

#include <QFile>
#include <QTemporaryDir>

namespace gating_test
{
// The TEXT a data set has before the gating writers run: it ends with its delimiter.
inline QByteArray BaseText(const QByteArray& pairs = {}, char delimiter = '/')
{
    QByteArray text = QByteArray(1, delimiter) + "$NEXTDATA" + delimiter + "0" + delimiter;
    text += pairs;
    return text;
}

struct DatasetFile
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("set.fcs"));

    // A HEADER (TEXT from byte 58, no DATA) followed by the TEXT as given.
    void Create(const QByteArray& text, const char* version = "FCS3.0")
    {
        using ZarvoFcsFormat::FormatHeaderField;
        QByteArray bytes = QByteArray(version) + "    " + FormatHeaderField(58) + FormatHeaderField(58 + text.size() - 1);
        for (int i = 0; i < 4; ++i)
            bytes += FormatHeaderField(0);
        SetBytes(bytes + text);
    }

    // A new file each time: truncating one that holds data makes the file system flush it on close.
    void SetBytes(const QByteArray& bytes)
    {
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray Bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint64 TextEnd() const { return Bytes().mid(18, 8).trimmed().toLongLong(); }

    // The TEXT bytes behind offset `end` (a former TEXT end).
    QByteArray TextAfter(qint64 end) const { return Bytes().mid(end + 1, TextEnd() - end); }

    // Runs one writer with the file at the data set's HEADER.
    template <typename Writer> int Write(Writer writer)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoUpdate) != 0)
            return -1;
        file.SeekToBegin();
        return writer(&file);
    }

    int WriteAll(CZarvoRegionGatingEngine& engine, bool overlays = true)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoUpdate) != 0)
            return -1;
        int result = 0;
        file.SeekToBegin();
        result |= engine.WriteRegionsFCS(&file);
        file.SeekToBegin();
        result |= engine.WriteGatesFCS(&file);
        file.SeekToBegin();
        result |= engine.WritePlotsFCS(&file, overlays);
        return result;
    }

    // The readers in the persistence engine's order, each with the data set parsed and the file at its
    // HEADER; the first failure is returned.
    int ReadAll(CZarvoRegionGatingEngine& engine, bool overlays = true)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0 || file.ParseDataset(0) != 0)
            return -1;
        file.SeekToDataset(0);
        if (const int result = engine.ReadRegionsFCS(&file))
            return result;
        file.SeekToDataset(0);
        if (const int result = engine.ReadGatesFCS(&file))
            return result;
        file.SeekToDataset(0);
        return engine.ReadPlotsFCS(&file, overlays);
    }
};

// A second repository with the fixture's parameters, for reading back into an engine of its own.
struct SecondEngine
{
    CZarvoEventRepository repository{false};
    CZarvoRegionGatingEngine engine;

    SecondEngine()
    {
        repository.SetPoolSize(10000);
        repository.Create(kColumns, false);
        repository.SetParameterName(kFsc, "Forward Scatter", "FSC", false, false);
        repository.SetParameterName(kSsc, "Side Scatter", "SSC", false, false);
        repository.SetParameterName(kFl1, "Green Fluorescence", "FL1", false, false);
        repository.SetParameterName(kTime, "Time", "TIME", false, false);
        engine.SetEventRepository(&repository);
    }
};
} // namespace gating_test
