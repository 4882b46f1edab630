// The check build's exported functions: the check engine, its history file and the backup-name call-back.
#include "Merivolta.h"

#include "ZarvoMerivoltaHistory.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckAssayEngineTables.h"
#include "drivers/playback/ZarvoDetachedSettings.h"
#include "base/CZarvoHandleRegistry.h"
#include "exports/ZarvoExports.h"
#include "worklist/CZarvoWorklist.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

static_assert(sizeof(CheckRunStatistics) == 392);
static_assert(offsetof(CheckRunStatistics, slot) == 304);
static_assert(offsetof(CheckRunStatistics, expectedParticles) == 388);

using namespace ZarvoExports;
namespace History = ZarvoMerivoltaHistory;

namespace
{
CZarvoCheckAssayEngine* CheckEngine(ZarvoHandle handle)
{
    CZarvoAssayEngine* engine = Engine(handle);
    return engine ? engine->GetInstrumentCheckEngine() : nullptr;
}

// The host's buffers take the text only whole, with its terminator.
bool FitsIn(const QString& text, int32_t size)
{
    return size > 0 && text.toLatin1().size() < size;
}
} // namespace

extern "C" {

// A history file that could not be made ready is not a failure: Initialize reports 0 for it.
ZARVO_EXPORT ZarvoHandle CreateZarvoCheckAssayEngine(ZarvoHandle driver)
{
    std::unique_ptr<CZarvoAssayEngine> engine(new (std::nothrow) CZarvoCheckAssayEngine());
    return AdoptInitialisedEngine(std::move(engine), driver);
}

ZARVO_EXPORT ZarvoHandle ZarvoCheckAssayEngine_GetHistoryCSVFile(ZarvoHandle engine, bool* refused)
{
    CZarvoCheckAssayEngine* check = CheckEngine(engine);
    if (!check)
        return 0;
    bool flag = false;
    CZarvoCheckCSVFile* file = check->GetHistoryCSVFile(flag);
    if (refused)
        *refused = flag;
    return CZarvoHandleRegistry::Instance().Share(file, CZarvoHandleRegistry::Kind::HistoryFile, engine);
}

ZARVO_EXPORT int32_t ZarvoCheckAssayEngine_CloseHistoryCSVFile(ZarvoHandle engine, ZarvoHandle csvFile)
{
    CZarvoCheckAssayEngine* check = CheckEngine(engine);
    if (!check)
        return 1;
    // Only the engine's own file is closed; any other value is treated as none.
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    if (file && CZarvoHandleRegistry::Instance().Owner(csvFile) != engine)
        file = nullptr;
    if (file)
        CZarvoHandleRegistry::Instance().Remove(csvFile, CZarvoHandleRegistry::Kind::HistoryFile);
    return check->CloseHistoryCSVFile(file);
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetNumRuns(ZarvoHandle csvFile)
{
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    return file ? History::NumRuns(file) : -1;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetRunInfo(ZarvoHandle csvFile, int32_t run, char* date, int32_t dateSize,
                                                 char* beadLot, int32_t beadLotSize)
{
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    if (!file)
        return -1;
    QString runDate, lot;
    if (const int32_t result = History::RunInfo(file, run, runDate, lot); result != 0)
        return result;
    if (!date || !beadLot || !FitsIn(runDate, dateSize) || !FitsIn(lot, beadLotSize))
        return 1;
    CopyOut(runDate, date, dateSize);
    CopyOut(lot, beadLot, beadLotSize);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetRunStatistics(ZarvoHandle csvFile, int32_t run,
                                                       CheckRunStatistics* statistics, char* expirationDate,
                                                       int32_t size)
{
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    if (!file)
        return -1;
    if (!statistics)
        return 1;
    CheckRunStatistics record{};
    QString expiry;
    if (const int32_t result = History::RunStatistics(file, run, &record, expiry); result != 0)
        return result;
    *statistics = record;
    if (!expirationDate || !FitsIn(expiry, size))
        return 1;
    CopyOut(expiry, expirationDate, size);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_PopulateHistoryList(ZarvoHandle csvFile, intptr_t hostValue,
                                                          ZarvoCheckHistoryListCallback callback)
{
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    if (!file)
        return -1;
    const int32_t runs = History::NumRuns(file);
    for (int32_t run = 0; run < runs && callback; ++run)
    {
        QString date, lot;
        History::RunInfo(file, run, date, lot);
        const QByteArray dateText = date.toLatin1(), lotText = lot.toLatin1();
        callback(hostValue, dateText.constData(), lotText.constData());
    }
    return runs;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetTrendGraphInfo(ZarvoHandle csvFile, int32_t run, int32_t* expected,
                                                        int32_t* replicate1, int32_t* replicate2,
                                                        int32_t* replicate3)
{
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    if (!file)
        return -1;
    if (!expected || !replicate1 || !replicate2 || !replicate3)
        return 1;
    return History::TrendGraphInfo(file, run, expected, replicate1, replicate2, replicate3);
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_Copy(ZarvoHandle csvFile, const char* destination)
{
    CZarvoCheckCSVFile* file = History::Find(csvFile);
    if (!file)
        return -1;
    const QString target = FromC(destination);
    return target.isEmpty() ? 1 : History::Copy(file, target);
}

// The value is kept by the interface only; nothing reads it.
ZARVO_EXPORT ZarvoGetCSVBackupFileNameCallback
ZarvoCheck_RegisterGetCSVBackupFileNameCallback(ZarvoGetCSVBackupFileNameCallback callback, int32_t)
{
    CZarvoCheckAssayEngine::SetBackupNameCallback(callback);
    return callback;
}

ZARVO_EXPORT int32_t ZarvoWorklist_UpdateCheckProperties(ZarvoHandle worklist, ZarvoHandle engine)
{
    CZarvoWorklist* list = Worklist(worklist);
    CZarvoCheckAssayEngine* check = CheckEngine(engine);
    if (!list || !check)
        return -1;
    QString lot, expiry;
    int particles = 0;
    list->GetBeadlotNumber(lot);
    list->GetExpirationDate(expiry);
    list->GetExpectedParticles(particles);
    check->SetBeadLotNumber(lot);
    check->SetBeadExpirationDate(expiry);
    check->SetExpectedParticles(particles);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoCheckAssayEngine_GetHistoryFilePath(ZarvoHandle engine, char* buffer, int32_t size)
{
    CZarvoCheckAssayEngine* check = CheckEngine(engine);
    if (!check || !buffer)
        return -1;
    return CopyOutLength(check->GetHistoryFilePath(), buffer, size);
}

// The playback instrument's settings with its low calibration voltages set a tenth of the gain below the
// high ones: the check's third replicate, at ten times the gain, then sees the beads as bright as the others.
ZARVO_EXPORT int32_t ZarvoCheck_WritePlaybackSettings(const char* path)
{
    if (!path)
        return -1;
    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    ZarvoDetachedSettings::CalibrateLowVoltages(image);
    ZarvoDetachedSettings::Seal(image);
    const QByteArray text = ZarvoDetachedSettings::FormatText(image);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return 1;
    return file.flush() ? 0 : 1;
}

// The pulse height, in raw counts of a 16-bit stream, that puts a bead in the middle of each channel's
// "Events" marker under the settings of the playback instrument (its settings file, else its default):
// heights[raw index] for the fourteen raw channels, 0 where the check has no marker.
ZARVO_EXPORT int32_t ZarvoCheck_GetBeadHeights(const char* settingsPath, float* heights, int32_t count)
{
    if (!heights || count < 14)
        return -1;
    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    QFile settings(settingsPath ? QString::fromLocal8Bit(settingsPath) : QString());
    if (settings.size() <= ZarvoDetachedSettings::kMaxTextBytes && settings.open(QIODevice::ReadOnly))
        ZarvoDetachedSettings::ParseText(settings.readAll(), image);
    auto word = [&](int w) {
        return static_cast<qint16>(static_cast<quint8>(image[2 * w]) | (static_cast<quint8>(image[2 * w + 1]) << 8));
    };
    std::fill(heights, heights + count, 0.0f);
    for (const ZarvoCheckTables::Channel& channel : ZarvoCheckTables::kChannels)
    {
        // The markers run from the threshold to ten times it on the linear scale of 10000 (4096 units of the
        // 13-bit scale, eight raw counts each on a 16-bit stream); the beads sit at the geometric middle.
        const double lower = std::max<double>(word(channel.thresholdWord), 50.0);
        const double upper = std::max<double>(std::min<double>(10.0 * lower, channel.upperBoundCeiling), lower);
        if (channel.raw14 >= 0 && channel.raw14 < count)
            heights[channel.raw14] = static_cast<float>(std::sqrt(lower * upper) * 4096.0 / 10000.0 * 8.0);
    }
    return 0;
}
}
