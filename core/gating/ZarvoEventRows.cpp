#include "gating/ZarvoEventRows.h"

#include "events/CZarvoEventRepository.h"

#include <climits>

// One GetEvent call takes the repository's lock once for the whole run: it checks that the last event
// is stored, and the matrix is one block, so every earlier row of the run sits before it.
bool ZarvoFetchEventRows(CZarvoEventRepository& repository, int first, int count, ZarvoEventRows& rows)
{
    rows = ZarvoEventRows();
    if (first < 0 || count < 1 || first > INT_MAX - (count - 1))
        return false;
    float* last = nullptr;
    if (repository.GetEvent(first + count - 1, last) != 0 || !last)
        return false;
    const int stride = repository.GetNumParameters();
    rows.rows = last - static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(stride);
    rows.stride = stride;
    rows.first = first;
    rows.count = count;
    return true;
}
