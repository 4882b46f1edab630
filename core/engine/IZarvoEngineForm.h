// A generation's own form of a few operations of the engine base. The engine asks its generation's
// factory for one when it is made; without one (the current core) the base's own forms hold.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

#include <utility>
#include <vector>

class CZarvoAssayEngine;
class CZarvoFCSFile;

class ZARVO_EXPORT IZarvoEngineForm
{
public:
    virtual ~IZarvoEngineForm() = default;

    // The operations a form changes; the base's own forms hold for the others.
    enum EOverride : unsigned
    {
        kChannelNames = 1,        // GetChannelName
        kCalibrationVoltages = 2, // PMTVoltageReset, IsHighCalibrationVoltageSet, ReadCalibrationVoltages
        kWrittenKeywords = 4,     // EditWrittenKeywords
        kAll = 7,
    };
    virtual unsigned Overrides() const { return kAll; }
    // After the base filled an event's parameters by their names: a generation whose repository maps each
    // detection channel to its own pair of parameters puts the channels' heights there.
    virtual void MapEventParameters(CZarvoAssayEngine& /*engine*/, const float* /*peaks*/, const float* /*levels*/,
                                    int /*channels*/, float /*peakFactor*/, float* /*values*/) const
    {
    }
    // The compensation keyword of colour pair (first, second), numbered as written.
    virtual QString CompensationKeyword(int first, int second) const
    {
        return QStringLiteral("ZRV$COMPENSATIONPM%1PM%2").arg(first).arg(second);
    }
    virtual int GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const = 0;
    // After the engine set a PMT channel's calibration voltage.
    virtual void PMTVoltageReset(int channel, bool high) = 0;
    virtual bool IsHighCalibrationVoltageSet(int channel) const = 0;

    // The engine base's keywords of a data set, in writing order, as the generation writes them.
    using KeywordPairs = std::vector<std::pair<QString, QString>>;
    virtual void EditWrittenKeywords(CZarvoAssayEngine& engine, KeywordPairs& pairs) const = 0;
    // Restores the PMTs' calibration voltages from a data set being read, in place of the base's keywords.
    virtual void ReadCalibrationVoltages(CZarvoAssayEngine& engine, CZarvoFCSFile* file) = 0;

    // The rest have the current core's answers, so a generation overrides only what it changes.
    // Whether the engine base reads this keyword of a data set back.
    virtual bool ReadsKeyword(const QString& /*keyword*/) const { return true; }
    // The count gate of a result row whose termination count cannot be had.
    virtual QString UnknownCountGate() const { return QStringLiteral("---"); }
    // The log line of a session opened in mode (ZarvoAccessMode), "%1" the path; fresh: created, or an
    // append to a session without data sets.
    virtual QString SessionOpenedLine(int /*mode*/, bool fresh) const
    {
        return fresh ? QStringLiteral("Data File Created: %1") : QStringLiteral("Data File Opened: %1");
    }
    // Whether a raw-data recording starts with a header (else it holds the samples only).
    virtual bool WritesRawHeader() const { return true; }
    // The configuration whose channel names a raw-data recording's header carries.
    virtual int RawHeaderConfiguration(int configuration) const { return configuration; }
    // The engine base's set-up as a generation has it.
    // The instrument and data-set configuration (-1 keeps both) and the PMT mask that a set-up on an
    // instrument with this many channels gives; false where the base's table holds.
    virtual bool ChooseChannels(int /*channels*/, bool /*sideScatter*/, short& /*type*/, int& /*mask*/) const
    {
        return false;
    }
    // Whether the engine follows its run driver's linear scale and its sessions' closing, and opens the
    // control page other processes watch.
    virtual bool ConnectsDriverAndSessions() const { return true; }
    // The generation's reading of the stored-settings image into the engine's block (words) and its
    // application settings; -1 leaves it to the base.
    virtual int ReadEEPROMParams(CZarvoAssayEngine& /*engine*/, short* /*block*/, int /*words*/) const { return -1; }
    virtual int GetApplicationParams(CZarvoAssayEngine& /*engine*/, short* /*settings*/, int /*count*/) const
    {
        return -1;
    }
    // Whether the engine restores only the processed readings and the termination count at the end of
    // reading a data set.
    virtual bool RestoresOnlyCounts() const { return false; }
    // Whether the base writes its own analysis segment and result rows (else both do nothing).
    virtual bool WritesBaseResults() const { return true; }
};
