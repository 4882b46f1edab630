// A block of a plot's events as the engine gives it: the X and Y values, the gate's and back gate's bits and
// the markers' colours, each read with one call a block instead of one call an event.
#pragma once

#include "app/TZarvoCore.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct TEventBlock
{
    static constexpr int32_t kSize = 8192;

    std::vector<float> x, y;
    std::vector<uint8_t> gated, backGated;
    // Per marker asked, in the order asked.
    std::vector<std::vector<int32_t>> colours;
    bool hasGate = false, hasBackGate = false;

    // Events start .. start + count - 1; a parameter, gate or back gate of -1 is not read.
    void Read(ZarvoCoreTable::Functions& core, ZarvoHandle engine, int32_t start, int32_t count, int32_t xParameter,
              int32_t yParameter, int32_t gate, int32_t backGate)
    {
        const size_t n = size_t(std::max(count, 0));
        Fill(x, n, 0.0f, xParameter >= 0, [&](float* out) { core.Zarvo13_GetParamValues(engine, start, count, xParameter, out); });
        Fill(y, n, 0.0f, yParameter >= 0, [&](float* out) { core.Zarvo13_GetParamValues(engine, start, count, yParameter, out); });
        hasGate = gate != -1;
        hasBackGate = backGate != -1;
        Fill(gated, n, uint8_t(0), hasGate, [&](uint8_t* out) { core.Zarvo13_GetGateConditions(engine, start, count, gate, out); });
        Fill(backGated, n, uint8_t(0), hasBackGate,
             [&](uint8_t* out) { core.Zarvo13_GetGateConditions(engine, start, count, backGate, out); });
    }
    void ReadColours(ZarvoCoreTable::Functions& core, ZarvoHandle engine, int32_t plot, int32_t start, int32_t count,
                     const std::vector<const char*>& names)
    {
        colours.resize(names.size());
        for (size_t k = 0; k < names.size(); ++k)
            Fill(colours[k], size_t(std::max(count, 0)), int32_t(-1), true,
                 [&](int32_t* out) { core.ZarvoAssayEngine_EvaluateMarkers(engine, plot, start, count, names[k], out); });
    }
    // Without a gate every event passes.
    bool Passes(int32_t i) const { return !hasGate || gated[size_t(i)]; }
    bool InBackGate(int32_t i) const { return hasBackGate && backGated[size_t(i)]; }

private:
    // A refused call leaves the default values.
    template <class T, class Call> static void Fill(std::vector<T>& values, size_t n, T empty, bool wanted, Call call)
    {
        values.assign(n, empty);
        if (wanted && n > 0)
            call(values.data());
    }
};
