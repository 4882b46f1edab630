// What the two-dye engines (cytotoxicity, dye tracking) share beside their tables: the display-update
// call-back the host registers, the dot-plot axis keyword, the capillary speed their adjust settings
// follows, PM3's default voltage, and the way back to the connected instrument's layout after a data set
// of another instrument type.
#pragma once

#include "engine/CZarvoAssayEngine.h"

#include <cstdint>

class ZARVO_EXPORT CZarvoBlueDyeAssayEngine : public CZarvoAssayEngine
{
public:
    // The host's device-form pointer and the instrument type.
    using DisplayUpdateCallback = void (*)(void* form, uint16_t type);

    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    void ResetAssayParams() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    // Returns the call-back stored.
    DisplayUpdateCallback RegisterDisplayUpdateCallback(DisplayUpdateCallback callback);
    // The layout back to the connected instrument's type, which is returned; nothing when they agree.
    short ResetToInstrumentType();

protected:
    // The parameters, detectors and regions of the data instrument type.
    virtual void FollowDataInstrumentType() = 0;
    void CallDisplayUpdate(short type);
    // "ZRV$SOLVANEDOTPLOTAXIS" of a data set: 0 (or no number) activates the first gating region, any other
    // value the second. 0 when done or absent, 3 when a region is missing.
    int ChooseGatingRegion(CZarvoFCSFile* file, const char* first, const char* second);

    static bool Keyword(CZarvoFCSFile* file, const char* keyword, QString& value);
    // 0 when the text is no number.
    static int Decimal(const QString& text);

private:
    DisplayUpdateCallback m_pfnDisplayUpdate = nullptr;
};
