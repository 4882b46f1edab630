// The engine base's operations as the early builds have them: the base's channel names, calibration
// voltages and keywords hold; an append to a file that holds data sets is logged as "Data File Appended".
#pragma once

#include "engine/IZarvoEngineForm.h"

class ZARVO_EXPORT CZarvoEngineFormEarly : public IZarvoEngineForm
{
public:
    unsigned Overrides() const override { return 0; }
    // Not asked: the base's forms hold (Overrides).
    int GetChannelName(const CZarvoAssayEngine&, int, char*, int) const override { return 1; }
    void PMTVoltageReset(int, bool) override {}
    bool IsHighCalibrationVoltageSet(int) const override { return false; }
    void EditWrittenKeywords(CZarvoAssayEngine&, KeywordPairs&) const override {}
    void ReadCalibrationVoltages(CZarvoAssayEngine&, CZarvoFCSFile*) override {}

    QString SessionOpenedLine(int mode, bool fresh) const override;
};
