// How the instruments of the blue-laser builds read their settings back from a data set: photodiode gains
// and PMT high voltages from the parameter keywords of the parameters they are mapped to when the data set
// numbers its parameters after the trigger's ("$TR" names one of "$P1N" to "$P11N"), else from "$P1G",
// "$P4V" and "$P7V"; the raw-data rate from "$TIMESTEP" and the serial number from "$CYTSN".
#pragma once

#include "drivers/IZarvoDriverSettingsForm.h"

#include <QString>

#include <functional>

class ZARVO_EXPORT CZarvoDriverSettingsBlue : public IZarvoDriverSettingsForm
{
public:
    // A keyword's value; false when the data set lacks it.
    using KeywordLookup = std::function<bool(const QString& keyword, QString& value)>;

    IZarvoDriverSettingsForm* Clone() const override { return new CZarvoDriverSettingsBlue(*this); }
    // 1 without a file or a run driver; otherwise 0, whatever keywords were missing.
    int ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file) override;
    int ReadSettings(CZarvoInstrumentDriver& driver, const KeywordLookup& keyword) const;
};
