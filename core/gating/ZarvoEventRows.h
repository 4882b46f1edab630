// A run of consecutive event rows fetched from the repository under one lock, for batch evaluation.
#pragma once

#include "platform/ZarvoExport.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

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

// Ranges of at least this many events are shared by a few threads.
constexpr int kZarvoSharedEventRange = 262144;

// As ZarvoVisitEventRows, but a large range is cut into a few slices of whole runs, each visited by a
// thread of its own: visit(rows, slice) may only write what belongs to the events of rows, and state of
// its slice. The runs are the same as those of ZarvoVisitEventRows, so results are too.
template <typename Visit>
void ZarvoVisitEventRowsShared(CZarvoEventRepository& repository, int first, int last, int slices, Visit visit)
{
    const qint64 chunks = (qint64(last) - first + kZarvoEventChunk) / kZarvoEventChunk;
    slices = static_cast<int>(std::clamp<qint64>(slices, 1, std::max<qint64>(chunks, 1)));
    const auto visitSlice = [&](int slice)
    {
        const qint64 from = first + chunks * slice / slices * kZarvoEventChunk;
        const qint64 to = std::min<qint64>(last, first + chunks * (slice + 1) / slices * kZarvoEventChunk - 1);
        if (from <= to)
            ZarvoVisitEventRows(repository, static_cast<int>(from), static_cast<int>(to),
                                [&](const ZarvoEventRows& rows) { visit(rows, slice); });
    };
    std::vector<std::thread> threads;
    for (int s = 1; s < slices; ++s)
    {
        try
        {
            threads.emplace_back(visitSlice, s);
        }
        catch (const std::system_error&)
        {
            visitSlice(s); // no thread to be had: this one does the slice
        }
    }
    visitSlice(0);
    for (std::thread& thread : threads)
        thread.join();
}

// How many slices ZarvoVisitEventRowsShared is given for a range of events: one below the shared size.
inline int ZarvoEventRowSlices(qint64 events)
{
    if (events < kZarvoSharedEventRange)
        return 1;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The walk reads memory more than it computes: beyond four threads little is gained on a shared machine.
    // A part range counts as a slice, so that a million events take all four rather than three.
    const qint64 ranges = (events + kZarvoSharedEventRange - 1) / kZarvoSharedEventRange;
    return static_cast<int>(std::clamp<qint64>(ranges, 1, std::clamp(cores, 1, 4)));
}
