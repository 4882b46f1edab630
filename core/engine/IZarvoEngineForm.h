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
    virtual int GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const = 0;
    // After the engine set a PMT channel's calibration voltage.
    virtual void PMTVoltageReset(int channel, bool high) = 0;
    virtual bool IsHighCalibrationVoltageSet(int channel) const = 0;

    // The engine base's keywords of a data set, in writing order, as the generation writes them.
    using KeywordPairs = std::vector<std::pair<QString, QString>>;
    virtual void EditWrittenKeywords(CZarvoAssayEngine& engine, KeywordPairs& pairs) const = 0;
    // Restores the PMTs' calibration voltages from a data set being read, in place of the base's keywords.
    virtual void ReadCalibrationVoltages(CZarvoAssayEngine& engine, CZarvoFCSFile* file) = 0;
};
