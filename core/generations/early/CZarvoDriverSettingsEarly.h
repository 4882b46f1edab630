// The instrument keywords of the early plate builds' data sets, in five blocks behind the TEXT: the gains
// of photodiodes 0 to 12 ("$P%dG", 1 for one not in use, 0 when it cannot be read), the voltages (PMT 0
// as parameter 4, PMTs 1 to 7 as parameters 7 to 13, the others 0), "$CYTSN", "$TIMESTEP" and "$BTIM". The
// driver's own reading holds.
#pragma once

#include "drivers/IZarvoDriverSettingsForm.h"

#include <QByteArray>

class ZARVO_EXPORT CZarvoDriverSettingsEarly : public IZarvoDriverSettingsForm
{
public:
    IZarvoDriverSettingsForm* Clone() const override { return new CZarvoDriverSettingsEarly(*this); }
    int ReadSettingsFCS(CZarvoInstrumentDriver&, CZarvoFCSFile*) override { return 1; }
    bool ReadsSettings() const override { return false; }
    bool WritesSettings() const override { return true; }
    // 1 without a run driver or a file, or when the data set's HEADER cannot be read; else the append's.
    int WriteSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file) override;

    // The five blocks as they are appended.
    static QByteArray Keywords(CZarvoInstrumentDriver& driver);
};
