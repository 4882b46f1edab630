// What the legacy engines' tests share: an engine set up on the playback instrument, a result row's cells, a
// protocol's first step as the host sees it, and a row appended to a result file as the host appends it.
#pragma once

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"
#include "files/CZarvoFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZarvoLegacyTest
{
// The engine's instrument as an adjustment leaves it: its baselines known (at 0, the instrument's resting
// level in these tests). A sampling refuses to start before that.
inline void MarkAdjusted(ZarvoLegacy::CZarvoAssayEngine& engine)
{
    if (ZarvoLegacy::CZarvoEventDetection* detection = engine.GetEventDetectionEngine())
        for (int channel = 0; channel < detection->GetNumChannels(); ++channel)
            detection->SetBaselineValue(channel, 0);
}

// One event in the engine's sample: a host's sample without events is refused, as a data set and as a row.
inline void GiveOneEvent(ZarvoLegacy::CZarvoAssayEngine& engine)
{
    ZarvoLegacy::CZarvoEvent* event = nullptr;
    ASSERT_EQ(engine.GetActiveEventRepository()->CreateEventA(event), 0);
}

// One engine initialised on the playback instrument in a library folder of its own, and everything it left
// behind (a fault hook, the raw-data file, the library's state) cleared after the test.
template <class Engine> class CEngineTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ZarvoLegacy::CZarvoInstrumentDriverDetached instrument;
    Engine engine;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        QCoreApplication::setApplicationVersion("3.0.0.0");
        ASSERT_EQ(engine.Initialize(&instrument), 0);
    }
    void TearDown() override
    {
        CZarvoFile::SetFaultHook(nullptr);
        engine.Shutdown();
        ZarvoLegacy::CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }
    ZarvoLegacy::CZarvoRegionGatingEngine& Gating() { return *engine.GetRegionGatingEngine(); }
};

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

// Cells first to first + count joined by "|".
inline std::string Slice(const std::vector<std::string>& row, size_t first, size_t count)
{
    std::string text;
    for (size_t i = first; i < first + count && i < row.size(); ++i)
        text += (i == first ? "" : "|") + row[i];
    return text;
}

// The lines of a file's text without their CR LF; whole is false when the text does not end in one.
inline std::vector<std::string> CrlfLines(const std::string& text, bool& whole)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    whole = at == text.size();
    return lines;
}

// An engine with the user names a test chooses, and its protocol list in order.
template <class Engine> class CListedEngine : public Engine
{
public:
    void SetUsers(const std::string& login, const std::string& full)
    {
        this->m_strUserLoginName = login;
        this->m_strUserFullName = full;
    }
    std::string Login() const { return this->m_strUserLoginName; }
    const std::vector<ZarvoLegacy::CZarvoProtocol*>& Protocols() const { return this->m_Protocols; }
};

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

// A sample's result row appended as the host does (the file opened, made when missing, through the engine's
// persistence engine); the append's result.
inline int AppendRow(ZarvoLegacy::CZarvoAssayEngine& engine, const QString& path)
{
    ZarvoLegacy::CZarvoCSVFile* csv = nullptr;
    if (engine.GetPersistenceEngine()->OpenCSVFile(path.toStdString(), QFile::exists(path) ? 2 : 1, csv) != 0)
        return -1;
    const int result = engine.GetPersistenceEngine()->AppendCSVDataset(csv);
    engine.GetPersistenceEngine()->CloseCSVFile(csv);
    return result;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a text without their CR LF; whole is false when the text does not end with one.
inline std::vector<std::string> CrlfLines(const QByteArray& bytes, bool& whole)
{
    const std::string text = bytes.toStdString();
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    whole = at == text.size();
    return lines;
}
} // namespace ZarvoLegacyTest
