// CZarvoCheckCSVFile: the instrument-check history file, loaded as a list of runs, and its readers.
#pragma once

#include "files/CZarvoCSVFile.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// Filled for the host: 392 bytes of little-endian 4-byte values, per-channel values by slot code.
struct CheckRunStatistics
{
    float replicate1Particles;
    float replicate1Mfi[12];
    float replicate2Particles;
    float replicate2Mfi[12];
    float replicate3Particles;
    float replicate3Mfi[12];
    float averageParticles;
    float averageMfi[12];
    float cvParticles;
    float cvMfi[12];
    float gain[11];
    // RED-V's gain and FSC's voltage slot share these bytes; FSC never has a voltage.
    union {
        float gainRedV;
        int32_t highVoltage[9];
    };
    int32_t threshold[12];
    int32_t expectedParticles;
};
static_assert(sizeof(float) == 4 && sizeof(CheckRunStatistics) == 392);
static_assert(offsetof(CheckRunStatistics, replicate2Particles) == 52);
static_assert(offsetof(CheckRunStatistics, replicate3Particles) == 104);
static_assert(offsetof(CheckRunStatistics, averageParticles) == 156);
static_assert(offsetof(CheckRunStatistics, cvParticles) == 208);
static_assert(offsetof(CheckRunStatistics, gain) == 260);
static_assert(offsetof(CheckRunStatistics, highVoltage) == 304);
static_assert(offsetof(CheckRunStatistics, threshold) == 340);
static_assert(offsetof(CheckRunStatistics, expectedParticles) == 388);

struct CheckRunInfo
{
    QString date;
    QString time;
    QString beadLot;
    QString beadExpirationDate;
    QString serialNumber;
    QString softwareName;
    QString version;
    int32_t totalEvents = 0;
    int32_t sampleNumber = 0;
    QString userLoginName;
};

class ZARVO_EXPORT CZarvoCheckCSVFile : public CZarvoCSVFile
{
public:
    explicit CZarvoCheckCSVFile(int32_t channelMask);
    ~CZarvoCheckCSVFile() override;

    // CZarvoFile::Open's result when not 0, else Load's.
    int32_t Open(const QString& path, ZarvoAccessMode mode);
    // 0 loaded, 1 not open or too large to hold in memory.
    int32_t Load();
    // Writes the bytes; each completed line becomes a run once the heading rows are dropped.
    void Write(const char* text, qint64 length);
    void Write(const QByteArray& text) { Write(text.constData(), text.size()); }
    bool HeaderContains(const QByteArray& text, bool captionRow) const;

    int32_t GetNumRuns() const { return static_cast<int32_t>(m_runs.size()); }
    const QByteArray& GetRun(int32_t index) const { return m_runs.at(index); }
    int32_t GetChannelMask() const { return m_nChannelMask; }
    int32_t GetRunInfo(int32_t index, QString& date, QString& beadLot) const;
    int32_t GetTrendGraphInfo(int32_t index, int32_t* expected, int32_t* replicate1, int32_t* replicate2,
                              int32_t* replicate3) const;
    // 0, 1 the row is too short for the channel mask, 6 bad index; the records are only filled on 0.
    int32_t GetRunStatistics(int32_t index, CheckRunStatistics& statistics, CheckRunInfo& info) const;
    // 0, 1 destination exists or cannot be written, 4 empty history.
    int32_t Copy(const QString& destination);

    // Largest history file Load takes into memory.
    static constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

private:
    QList<QByteArray> m_runs;
    int32_t m_nHeadingRowsToSkip = 2;
    int32_t m_nChannelMask;
    QByteArray m_currentLine;
    QByteArray m_captionRow;
    QByteArray m_titleRow;
};
