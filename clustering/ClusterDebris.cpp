/*
 * Marks rows in passes over the forward scatter: one finds the bounds, one fills a histogram of
 * tenths of a decade, and the last compares each row with the sparse run found from the low end.
 * Rows with a non-finite value are skipped in all of them and keep the debris mark set at the
 * start.
 */
#include "ClusterDebris.h"

#include "ClusterModule.h"

#include <cmath>
#include <new>

namespace ferrowin {

namespace {
constexpr float kBinsPerDecade = 10.0f;
constexpr float kRunDebrisLimit = 2.0f;   // the sparse run makes debris only below this FS
constexpr float kAbsoluteDebrisLimit = 1.25f;
} // namespace

bool RowIsFinite(const float* row)
{
    return std::isfinite(row[0]) && std::isfinite(row[1]) && std::isfinite(row[2]);
}

std::vector<int> FindDebries(const float* const* rows, std::size_t n, int threshold, double fraction)
{
    Trace("Enter FindDebries()");
    // A negative threshold selects 10. Zero is kept and stops the run at once, since no count is
    // below it.
    if (threshold < 0)
        threshold = 10;
    if (threshold > 100)
        threshold = 100;
    if (fraction > 1.0)
        fraction = 1.0;

    std::vector<int> marks(n, kDebrisMark);
    bool any = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        if (!RowIsFinite(rows[i]))
            continue;
        float fs = rows[i][0];
        if (!any || fs < minimum)
            minimum = fs;
        if (!any || fs > maximum)
            maximum = fs;
        any = true;
    }
    if (any) {
        float span = (maximum - minimum) * kBinsPerDecade;
        // Checked before the cast and the allocation, as an overlarge or infinite span could not
        // be turned into a bin number.
        if (!(span < static_cast<float>(kMaxHistogramBins)))
            throw std::bad_alloc();
        std::size_t lastBin = static_cast<std::size_t>(span);
        std::size_t allowance = fraction > 0.0 ? static_cast<std::size_t>(fraction * static_cast<double>(n)) : 0;

        std::vector<std::size_t> counts(lastBin + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (RowIsFinite(rows[i]))
                ++counts[static_cast<std::size_t>((rows[i][0] - minimum) * kBinsPerDecade)];
        }
        // The run starts at bin 1 and never reaches the bin of the maximum; the allowance is checked
        // before a bin's count is added.
        std::size_t run = 0;
        std::size_t inRun = 0;
        // With threshold 10, allowance 10 and counts 4, 5, 3 in bins 1 to 3, the run takes all
        // three and ends at 12, past the allowance; bin 4 is refused.
        for (std::size_t k = 1; k < lastBin; ++k) {
            if (!(counts[k] < static_cast<std::size_t>(threshold) && inRun < allowance))
                break;
            run = k;
            inRun += counts[k];
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!RowIsFinite(rows[i]))
                continue;
            float fs = rows[i][0];
            std::size_t bin = static_cast<std::size_t>((fs - minimum) * kBinsPerDecade);
            // Bin 0 counts as part of the run even when the loop stops at once.
            bool debris = (fs < kRunDebrisLimit && bin <= run) || fs < kAbsoluteDebrisLimit;
            marks[i] = debris ? kDebrisMark : kClusterMark;
        }
    }
    Trace("Exit FindDebries()");
    return marks;
}

} // namespace ferrowin
