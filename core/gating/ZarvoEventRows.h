// A run of consecutive event rows fetched from the repository under one lock, for batch evaluation.
#pragma once

#include "platform/ZarvoExport.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>

class CZarvoEventRepository;

struct ZarvoEventRows
{
    const float* rows = nullptr; // row of event `first`
    int stride = 0;              // values per row
    int first = 0;
    int count = 0;

    const float* Row(int i) const { return rows + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride); }
};

// Events first .. first + count - 1; false (rows left empty) when any of them is not stored.
ZARVO_EXPORT bool ZarvoFetchEventRows(CZarvoEventRepository& repository, int first, int count,
                                      ZarvoEventRows& rows);

// Events are visited in runs of this many, each fetched under one lock.
constexpr int kZarvoEventChunk = 4096;

// Hands the events of first..last to visit() a run at a time; stops at the first run that is not stored.
template <typename Visit>
void ZarvoVisitEventRows(CZarvoEventRepository& repository, int first, int last, Visit visit)
{
    for (qint64 chunkStart = first; chunkStart <= last; chunkStart += kZarvoEventChunk)
    {
        const int start = static_cast<int>(chunkStart);
        const int count = static_cast<int>(std::min<qint64>(kZarvoEventChunk, qint64(last) - start + 1));
        ZarvoEventRows rows;
        if (!ZarvoFetchEventRows(repository, start, count, rows))
            return;
        visit(rows);
    }
}
