#include "GenerationBlueAnswers.h"

const std::map<std::string, std::string>& BlueAnswers()
{
    // The 2011 repository's detector maps (a channel names its linear and logarithmic parameter); the
    // engine base names no channels and keeps no calibration voltages; the baseline stays as set during acquisitions; width is the pulse's length in samples and area its
    // master sum above the baseline, with no clipped widths.
    static const std::map<std::string, std::string> rows = {
        {"generation name", "blue"},
        {"instrument driver's settings from data sets: pairs of configuration 3's channel 0", "no channel pairs"},
        {"keywords of a data set with events: $P1R, ZRV$PARAM1TYPE, ZRV$CHAN0TOPARAM, ZRV$TIMESCALE, $DATE, $ETIM",
         "[10000][0][0,0][60][01-JAN-1970 ]none"},
        {"keywords of a logarithmic height and of its channel", "$P2E 0.0,0.0; ZRV$CHAN7TOPARAM 0,0"},
        {"channel 0 of configuration 7 into 5 and 4 bytes; calibration voltage of PMTs 4, 6 after PMT 4's",
         "1:- 1:- 00"},
        {"channel 3 of configuration 5 into 4 and 3 bytes", "1:- 1:-"},
        {"engine base: reads $P1R, ZRV$SPILLOVERUUID; unknown count gate; append log line; raw header of 9",
         "11 '---' Data File Appended: %1 9"},
        {"master's baseline after a second 500 above it while sampling, while adjusting settings", "200 200"},
        {"width and area of a slow and a fast pulse without an area/width channel",
         "W 13 A 7280; W 3 A 2961; clipped 0"},
        {"width and area of a slow and a fast pulse measured on the master", "W 13 A 7280; W 3 A 2961; clipped 0"},
    };
    return rows;
}
