// A run of consecutive event rows fetched from the repository under one lock, for batch evaluation.
#pragma once

#include "platform/ZarvoExport.h"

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
