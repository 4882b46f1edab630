// A generation's own form of how an instrument driver reads its settings back from a data set, and may
// write them. The driver asks its generation's factory for one when it is made; without one (the current
// core) the driver reads and writes them itself.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QList>

class CZarvoFCSFile;
class CZarvoInstrumentDriver;

class ZARVO_EXPORT IZarvoDriverSettingsForm
{
public:
    virtual ~IZarvoDriverSettingsForm() = default;
    // A copy for a copied driver.
    virtual IZarvoDriverSettingsForm* Clone() const = 0;
    virtual int ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file) = 0;
    // Whether the form reads (else the driver's own reading holds) and writes the settings keywords.
    virtual bool ReadsSettings() const { return true; }
    virtual bool WritesSettings() const { return false; }
    virtual int WriteSettingsFCS(CZarvoInstrumentDriver& /*driver*/, CZarvoFCSFile* /*file*/) { return 1; }
    // The $PnG and $PnV values of parameters 1 to count, for a form that keeps the detector maps itself and
    // so knows which parameter carries which detector; false leaves them to the driver's own maps.
    virtual bool ParameterSettings(CZarvoInstrumentDriver& /*driver*/, int /*count*/, QList<QByteArray>& /*gains*/,
                                   QList<QByteArray>& /*voltages*/)
    {
        return false;
    }
};
