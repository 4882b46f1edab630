// A run without events for the screens: the named parameters, each "-Log" one the partner of the
// parameter before it, so that dialogs and pickers show descriptions and log buttons.
#pragma once

#include "model/TRunItem.h"

#include <initializer_list>
#include <utility>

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
};
