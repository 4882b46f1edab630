// A run without events for the screens: the named parameters, each "-Log" one the partner of the
// parameter before it, so that dialogs and pickers show descriptions and log buttons.
#pragma once

#include "model/TRunItem.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

class TScreenRun : public TRunItem
{
public:
    explicit TScreenRun(std::initializer_list<std::pair<const char*, const char*>> names)
    {
        for (const auto& [name, shortName] : names)
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.shortName = QString::fromLatin1(shortName);
            info.bytes = 4;
            info.bits = 32;
            info.range = 1024.0;
            const bool log = info.name.endsWith(QLatin1String("Log"));
            info.decades = log ? 4.0 : 0.0;
            info.sourceIndex = int16_t(log ? mParameters.size() - 1 : mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        mRawParameters = mParameters;
        mEventSize = int32_t(4 * mParameters.size());
    }

protected:
    struct TCloud
    {
        float fsc, fscSpread, grn, grnSpread;
    };

    // Events of a run of three parameters, FSC, GRN and GRN's decade: a dim cloud and, every brightEvery-th
    // event, a bright one.
    void fillClouds(int events, int brightEvery, unsigned seed, const TCloud& dim, const TCloud& bright)
    {
        std::mt19937 random(seed);
        std::normal_distribution<float> fsc1(dim.fsc, dim.fscSpread), fsc2(bright.fsc, bright.fscSpread),
            grn1(dim.grn, dim.grnSpread), grn2(bright.grn, bright.grnSpread);
        std::vector<float> data;
        for (int e = 0; e < events; ++e)
        {
            const bool isBright = e % brightEvery == 0;
            const float grn = std::max(1.0f, isBright ? grn2(random) : grn1(random));
            data.push_back(isBright ? fsc2(random) : fsc1(random));
            data.push_back(grn);
            data.push_back(std::log10(grn));
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = events;
    }
};
