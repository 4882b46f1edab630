// The tray's mixing speeds as the mixing log lines name them, shared by the sequencer and the plate
// adjust-settings base.
#pragma once

namespace ZarvoLegacy
{
// "low", "medium" or "high" for 0, 1, 2; empty for any other speed.
inline const char* MixSpeedText(int speed)
{
    switch (speed)
    {
    case 0:
        return "low";
    case 1:
        return "medium";
    case 2:
        return "high";
    default:
        return "";
    }
}
} // namespace ZarvoLegacy
