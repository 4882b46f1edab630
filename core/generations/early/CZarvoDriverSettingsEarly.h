// The instrument keywords of the early plate builds' data sets, in five blocks behind the TEXT: the gains
// of photodiodes 0 to 12 ("$P%dG", 1 for one not in use, 0 when it cannot be read), the voltages (PMT 0
// as parameter 4, PMTs 1 to 7 as parameters 7 to 13, the others 0), "$CYTSN", "$TIMESTEP" and "$BTIM". The
// driver's own reading holds, and the voltages of the PMTs in use come back from where they were written: a
// data set read for analysis shows the voltages it was acquired with, not the calibration voltages the
// engine's reading sets.
#pragma once

#include "drivers/IZarvoDriverSettingsForm.h"

#include <QByteArray>

class ZARVO_EXPORT CZarvoDriverSettingsEarly : public IZarvoDriverSettingsForm
{
public:
    IZarvoDriverSettingsForm* Clone() const override { return new CZarvoDriverSettingsEarly(*this); }
    int ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file) override;
    bool ReadsSettings() const override { return true; }
    bool WritesSettings() const override { return true; }
    // 1 without a run driver or a file, or when the data set's HEADER cannot be read; else the append's.
    int WriteSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file) override;

    // The five blocks as they are appended.
    static QByteArray Keywords(CZarvoInstrumentDriver& driver);
};
