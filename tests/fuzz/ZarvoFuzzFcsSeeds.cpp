/*
 * Writes the FCS seeds, each assembled in memory and passed to WriteSeed. Timed() makes the
 * floating-point data sets, all alike except for their length and the time of event 2. The integer
 * data set is spelled out by hand, so its keywords and data bytes must be changed together.
 */
#include "ZarvoFuzzFcsSeeds.h"

#include "FcsTestFiles.h"
#include "ZarvoFuzz.h"

#include <limits>

namespace
{
// Carries Timed()'s argument into the generator lambda, which captures nothing; it must be set
// before FloatDataset is called.
float gOdd = 0.0f;

FcsTestDataset Timed(int events, float odd)
{
    gOdd = odd;
    FcsTestDataset ds = FloatDataset({"FSC-HLin", "SSC-HLin", "TIME"}, events,
                                     [](int event, int parameter)
                                     {
                                         // With odd at 200 this event gets the time it would have
                                         // had anyway (2 * 100), so those data sets have evenly
                                         // rising times.
                                         if (event == 2 && parameter == 2)
                                             return gOdd;
                                         return parameter == 2 ? float(event * 100) : float(40 + event % 7);
                                     });
    ds.keywords.push_back({"$TIMESTEP", "0.00005"});
    ds.keywords.push_back({"$CYT", "Zarvo"});
    return ds;
}
} // namespace

// A data set of our own kind, two chained (one in FCS 2.0), integer data with log amplification, a
// compensation matrix, and the times the FCS 2.0 export must refuse.
void WriteFcsSeeds()
{
    const float inf = std::numeric_limits<float>::infinity();
    ZarvoFuzz::WriteSeed(QStringLiteral("one.fcs"), BuildFcsFile({Timed(20, 200.0f)}));
    FcsTestDataset old = Timed(8, 200.0f);
    old.version = "FCS2.0";
    ZarvoFuzz::WriteSeed(QStringLiteral("chain.fcs"), BuildFcsFile({Timed(12, 200.0f), old}));
    for (const auto& [name, value] : {std::pair{"inf", inf}, std::pair{"large", 1e30f},
                                      std::pair{"nan", std::numeric_limits<float>::quiet_NaN()}})
        ZarvoFuzz::WriteSeed(QStringLiteral("time_%1.fcs").arg(QLatin1String(name)),
                             BuildFcsFile({Timed(6, value)}));

    FcsTestDataset integers;
    integers.keywords = {{"$BYTEORD", "4,3,2,1"}, {"$DATATYPE", "I"}, {"$MODE", "L"}, {"$PAR", "2"},
                         {"$P1B", "16"},          {"$P2B", "16"},     {"$P1R", "1024"}, {"$P2R", "1024"},
                         {"$P1N", "FL1"},         {"$P2N", "FL2"},    {"$P1E", "4,1"},  {"$P2E", "0,0"},
                         {"$TOT", "4"},           {"$SPILLOVER", "2,FL1,FL2,1,0.1,0.2,1"}};
    // Four events of two 16-bit values, high byte first as $BYTEORD says: (1,2), (3,4), (5,6),
    // (7,65535). The last value lies far above its $P2R of 1024.
    integers.data = QByteArray::fromHex("0001000200030004000500060007ffff");
    ZarvoFuzz::WriteSeed(QStringLiteral("integers.fcs"), BuildFcsFile({integers}));
}
