// Adjust settings of the main program: on the plate instrument the adjust-settings position is prepared on
// the tray first; then steady flow, thresholds, and acquisition until the host moves on (next step).
#pragma once

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

class CPlenwickAdjustSettingsProtocol : public CZarvoAdjustSettingsProtocolTivan96
{
    Q_OBJECT
public:
    CPlenwickAdjustSettingsProtocol();
    ~CPlenwickAdjustSettingsProtocol() override;

    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    int OnComplete() override;
};
