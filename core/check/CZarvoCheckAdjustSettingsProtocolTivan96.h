// The instrument check's adjust settings on the plate instrument: the bead tube prepared on the tray, then
// priming, baseline and waste cycles as XML steps.
#pragma once

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

class ZARVO_EXPORT CZarvoCheckAdjustSettingsProtocolTivan96 : public CZarvoAdjustSettingsProtocolTivan96
{
    Q_OBJECT
public:
    CZarvoCheckAdjustSettingsProtocolTivan96();
    ~CZarvoCheckAdjustSettingsProtocolTivan96() override;

    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    int OnComplete() override;

protected:
    bool GetCheckEnginePosition(int& row, int& column) override;
};
