/*
 * Composes the two status texts shown while the capillary is parked.
 */
#include "generations/older/CZarvoLoadDriverTivan96Older.h"

void CZarvoLoadDriverTivan96Older::ParkingTexts(bool tube, int position, QString& trayStatus,
                                                QString& protocolStatus) const
{
    trayStatus = QStringLiteral("Parking the Capillary.");
    // Wells count from 0 along rows of 12: position 0 is A01, 13 is B02 and 95 is H12. Tubes are
    // printed with their own number up to 10; from there 11 becomes w1 and 16 becomes w6.
    if (!tube)
        protocolStatus = QString::asprintf("Parking Capillary in Well %c%02d", 'A' + position / 12, position % 12 + 1);
    else if (position > 10)
        protocolStatus = QStringLiteral("Parking Capillary in Tube no. w%1").arg(position - 10);
    else
        protocolStatus = QStringLiteral("Parking Capillary in Tube no. %1").arg(position);
}
