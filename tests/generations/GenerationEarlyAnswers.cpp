#include "GenerationEarlyAnswers.h"

const std::map<std::string, std::string>& EarlyAnswers()
{
    static const std::map<std::string, std::string> answers = {
        {"generation name", "early"},
        {"engine base: reads $P1R, ZRV$SPILLOVERUUID; unknown count gate; append log line; raw header of 9",
         "11 '---' Data File Appended: %1 9"},
        // Only the cut-offs 10 and 15 exist.
        {"peak search of cut-off presets 0, 5, 6, 7, 11, 12", "6:10 6:10 6:10 6:10 6:10 6:10"},
        {"up-sampling switch of a new detection, after a block", "off off"},
        // The nineteen engine keywords of the early builds only.
        {"engine keywords: $CYT of the Tivan(tm) form, high-gain, laser mask and PMT high-voltage keywords", "1000"},
        // The early form writes the instrument keywords; it reads no channel pairs.
        {"instrument driver's settings from data sets: pairs of configuration 3's channel 0", "reads"},
        // Raw scan: the width is the pulse's samples above the trigger level, no area.
        {"width and area of a slow and a fast pulse without an area/width channel", "W 13 A 0; W 3 A 0; clipped 0"},
        {"width and area of a slow and a fast pulse measured on the master", "W 13 A 0; W 3 A 0; clipped 0"},
        // The baseline is measured only when asked (ComputeBaseline, the baseline phase).
        {"master's baseline after a second 500 above it while sampling, while adjusting settings", "200 200"},
        {"16-bit master threshold stored/read back: 100 and 5000, then 100 at linear scale 10000",
         "800/100 32767/4095 800/100"},
        // The early repository writes its own parameter keywords, with the trailing blanks of $DATE and $ETIM.
        {"keywords of a data set with events: $P1R, ZRV$PARAM1TYPE, ZRV$CHAN0TOPARAM, ZRV$TIMESCALE, $DATE, $ETIM",
         "[4096]nonenonenone[01-JAN-1970 ][00:00:00 ]"},
        // The mitochondrial-potential build writes the compensation keywords in mixed case.
        {"compensation keyword of colours 0 and 1 of a five-channel detection", "ZRV$CompensationPM3PM2/0.0000"},
    };
    return answers;
}
