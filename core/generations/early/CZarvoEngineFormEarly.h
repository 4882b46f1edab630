// The engine base's operations as the early builds have them: the base's channel names and calibration
// voltages hold; the engine's keywords of a data set are the early builds' nineteen, in their order; an
// append to a file that holds data sets is logged as "Data File Appended".
#pragma once

#include "engine/IZarvoEngineForm.h"

class ZARVO_EXPORT CZarvoEngineFormEarly : public IZarvoEngineForm
{
public:
    unsigned Overrides() const override { return kWrittenKeywords; }
    // In the mixed case these builds write.
    QString CompensationKeyword(int first, int second) const override
    {
        return QStringLiteral("ZRV$CompensationPM%1PM%2").arg(first).arg(second);
    }
    // Not asked: the base's forms hold (Overrides).
    int GetChannelName(const CZarvoAssayEngine&, int, char*, int) const override { return 1; }
    void PMTVoltageReset(int, bool) override {}
    bool IsHighCalibrationVoltageSet(int) const override { return false; }
    void EditWrittenKeywords(CZarvoAssayEngine& engine, KeywordPairs& pairs) const override;
    // "$TR": the master channel's name by the engine's name, a comma and the threshold; empty for a
    // channel outside the engine's row.
    static QString Trigger(const QString& engineName, int master, long threshold);
    void ReadCalibrationVoltages(CZarvoAssayEngine&, CZarvoFCSFile*) override {}

    QString SessionOpenedLine(int mode, bool fresh) const override;
};
