// A run of generated events for the benchmarks of analysed runs and their statistics.
#pragma once

#include "model/TRunItem.h"

#include <cmath>
#include <random>
#include <vector>

// Fourteen float parameters: seven detectors, linear and logarithmic.
class TBenchRun : public TRunItem
{
public:
    TBenchRun(int events, unsigned seed)
    {
        const char* detectors[] = {"FSC", "SSC", "GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R"};
        for (int log = 0; log < 2; ++log)
        {
            for (int d = 0; d < 7; ++d)
            {
                TParamInfo info;
                info.name = QString::fromLatin1(detectors[d]) + (log ? "-HLog" : "-HLin");
                info.bytes = 4;
                info.bits = 32;
                info.range = 100000.0;
                info.decades = log ? 5.0 : 0.0;
                info.sourceIndex = int16_t(d);
                info.byteOffset = int16_t(4 * mParameters.size());
                mParameters.append(info);
            }
        }
        mEventSize = 4 * 14;
        std::mt19937 random(seed);
        std::lognormal_distribution<float> brightness(6.0f, 1.2f);
        std::vector<float> data(size_t(events) * 14);
        for (int e = 0; e < events; ++e)
        {
            for (int d = 0; d < 7; ++d)
            {
                const float v = brightness(random);
                data[size_t(e) * 14 + d] = v;
                data[size_t(e) * 14 + 7 + d] = std::log10(v);
            }
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mEventCount = events;
        mAcquiredVolume = 20.0;
    }
};

// Two float parameters of range 1024, the events given as (x, y) pairs.
class TPairBenchRun : public TRunItem
{
public:
    TPairBenchRun(const char* x, const char* y, const std::vector<float>& xy)
    {
        for (const char* name : {x, y})
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.bytes = 4;
            info.bits = 32;
            info.range = 1024.0;
            info.sourceIndex = int16_t(mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        mEventSize = 8;
        mEvents = QByteArray(reinterpret_cast<const char*>(xy.data()), qsizetype(xy.size() * sizeof(float)));
        mEventCount = int(xy.size() / 2);
    }
};

// Pairs spread evenly over 0 .. 1000.
inline std::vector<float> uniformPairs(int events, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> spread(0.0f, 1000.0f);
    std::vector<float> data(size_t(events) * 2);
    for (float& v : data)
        v = spread(random);
    return data;
}
