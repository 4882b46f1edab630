// The compensation matrix as data-set keywords: "ZRV$CompensationPM%dPM%d" for every off-diagonal element of
// the first n colours, the channels numbered from the end (element (0, 1) of three colours is PM3PM2). The
// blue layout and the legacy engines write and read the same set through this one loop.
#pragma once

#include <string>

namespace ZarvoCompensationKeywords
{
inline std::string Keyword(int n, int i, int j)
{
    return "ZRV$CompensationPM" + std::to_string(n - i) + "PM" + std::to_string(n - j);
}

// visit(i, j, keyword) row by row; a visit answering false ends the walk, and the walk answers false then.
template <class Visit> bool ForEach(int n, Visit&& visit)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && !visit(i, j, Keyword(n, i, j)))
                return false;
    return true;
}
} // namespace ZarvoCompensationKeywords
