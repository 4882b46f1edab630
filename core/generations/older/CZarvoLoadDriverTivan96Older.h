// The plate load driver of the quantitation and five-parameter builds: it parks the capillary in tubes 0
// to 16 too, telling the tray status "Parking the Capillary." and the protocol status which tube ("w1" to
// "w6" for 11 to 16) or well.
#pragma once

#include "drivers/plate/CZarvoLoadDriverTivan96.h"

class ZARVO_EXPORT CZarvoLoadDriverTivan96Older : public CZarvoLoadDriverTivan96
{
    Q_OBJECT
protected:
    int LowestParkingTube() const override { return 0; }
    void ParkingTexts(bool tube, int position, QString& trayStatus, QString& protocolStatus) const override;
};
