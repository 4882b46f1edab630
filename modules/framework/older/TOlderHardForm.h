// The older build's hard form: both laser lamps (the panel's and the status bar's) follow the power and
// the laser line, with status panel 2 and the bar lamp's hint saying which.
#pragma once

#include <QString>

class TAHardForm;

namespace OlderFramework
{
// "Laser Powered On" or "Laser Off".
QString LaserText(bool on);
// Both lamps lit or out, the text in status panel 2 and the bar lamp's hint.
void ShowLaserLamps(TAHardForm& form, bool on);
// Laser line 0 as the run driver reads it; the lamps stay as they are when it cannot be read.
void ShowLaserLineState(TAHardForm& form);
} // namespace OlderFramework
