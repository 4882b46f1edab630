// One finished instrument check as the history file records it: the measured values, their averages and
// CVs, the row text, and its appending to the history file.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class CZarvoCheckCSVFile;

struct ZarvoCheckChannelResult
{
    std::array<float, 3> mfi{};      // mean height per replicate
    std::array<int32_t, 3> count{};  // events in the replicate's channel gate
    float gain = 0.0f;               // as a factor, see CZarvoCheckResult::GainFactor
    float gainMultiplier = 0.0f;
    std::array<int32_t, 3> dcLevel{};
    // Absent voltages are written as blank cells.
    std::optional<int16_t> highVoltage;
    std::optional<int16_t> lowVoltage;
    float threshold = 0.0f;          // lower bound of the channel's "Events" region, 0 without one
};

class ZARVO_EXPORT CZarvoCheckResult
{
public:
    qint64 timeStamp = 0;  // seconds since 1970, shown in local time
    QString beadLot;
    QString beadExpirationDate;
    QString serialNumber;
    QString softwareName;
    bool automationMode = false;
    QString version;
    int32_t totalEvents = 0;
    int32_t sampleCounter = 0;
    int32_t expectedParticles = 0;
    std::array<float, 3> particles{};  // particles/mL per replicate
    // In the history's channel order (CZarvoCheckHistoryFormat::Channel).
    std::array<ZarvoCheckChannelResult, 12> channels{};
    QString userLoginName;

    // (events × 1000) / ((upper − lower) × flow rate), 0 when that volume is not positive.
    static float ParticlesPerMl(int32_t events, double lower, double upper, double flowRate);
    // 2 to the power (index × 0.0625).
    static float GainFactor(int index);
    // Average of three values and their CV in percent (0 when the average is 0), in float precision.
    static float Average(const std::array<float, 3>& values);
    static float CoefficientOfVariation(const std::array<float, 3>& values);

    // The data row for the channels in mask, ending in CR LF.
    QByteArray FormatRow(int mask) const;
    // Appends the row for mask, after heading rows for the same mask when the file is empty, in one write.
    // A failed write cuts the file back to its old length and rethrows CZarvoFileException.
    void AppendTo(CZarvoCheckCSVFile& file, int mask) const;
};
