// What the legacy engines' tests share: a result row's cells, a protocol's first step as the host sees it,
// and a row appended to a result file as the host appends it.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/runner/CZarvoProtocol.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZarvoLegacyTest
{
// The cells of a row split at every comma, blanks around each cell dropped; a row ending in a comma has an
// empty last cell.
inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;)
    {
        const size_t comma = line.find(',', at);
        std::string field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        while (!field.empty() && field.front() == ' ')
            field.erase(0, 1);
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        fields.push_back(field);
        if (comma == std::string::npos)
            return fields;
        at = comma + 1;
    }
}

// The description of a protocol's first step, as the host sees it on the first tick of a run; the protocol
// is back in its state before the run afterwards.
inline std::string FirstStep(ZarvoLegacy::CZarvoProtocol* p)
{
    std::string description;
    if (!p || p->OnStart() != 0)
        return "(no start)";
    p->OnService();
    p->GetStepDescription(description);
    p->OnAbort();
    p->ReinitializeProtocolState();
    return description;
}

// Appends the engine's row to the file through its persistence engine, as the host does; the append's result.
inline int AppendRow(ZarvoLegacy::CZarvoAssayEngine& engine, const QString& path)
{
    ZarvoLegacy::CZarvoCSVFile* csv = nullptr;
    EXPECT_EQ(engine.GetPersistenceEngine()->OpenCSVFile(path.toStdString(), QFile::exists(path) ? 2 : 1, csv), 0);
    const int result = engine.GetPersistenceEngine()->AppendCSVDataset(csv);
    engine.GetPersistenceEngine()->CloseCSVFile(csv);
    return result;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's lines without their CR LF; every line must end so.
inline std::vector<std::string> CrLfLines(const QString& path)
{
    const std::string text = FileBytes(path).toStdString();
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "a line without CR LF";
    return lines;
}
} // namespace ZarvoLegacyTest
