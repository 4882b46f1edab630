// The exported functions of the clustering library.
#include "FerrowinCluster.h"

#include "ClusterCountSteps.h"
#include "ClusterDebris.h"
#include "ClusterModule.h"
#include "ClusterPatterns.h"
#include "ZarvoExport.h"

#include <new>
#include <stdexcept>
#include <vector>

using namespace ferrowin;

namespace {
constexpr int kSparseBinThreshold = 10;
constexpr double kLowEndFraction = 0.1;
constexpr std::size_t kFewestToCluster = 10;

// Removes debris first and clusters only the remaining rows. Labels and quality are written only
// after clustering has succeeded, so a return of -2 leaves both untouched.
int Analyse(float** rows, int* labels, std::size_t n, const ClusterHints& hints, float* quality)
{
    std::vector<int> marks = FindDebries(rows, n, kSparseBinThreshold, kLowEndFraction);
    std::size_t m = 0;
    for (int mark : marks)
        m += mark == kClusterMark ? 1 : 0;
    if (m < kFewestToCluster)
        return -2;

    Trace("Enter CopyPatternsWODebris()");
    std::vector<const float*> compact;
    compact.reserve(m);
    for (std::size_t i = 0; i < n; ++i) {
        if (marks[i] == kClusterMark)
            compact.push_back(rows[i]);
    }
    Trace("Exit CopyPatternsWODebris()");
    const std::vector<float> spread = SpreadCountSteps(compact.data(), m);
    // The pointers now lead into spread instead of the caller's rows, which stay unchanged. spread
    // must therefore outlive every use of compact.
    for (std::size_t i = 0; i < m; ++i)
        compact[i] = &spread[i * kDimensions];

    PartitionPtr partition = ClusterPatterns(compact.data(), m, TargetClusters(m), hints);

    // k counts only clustered rows, because populations has no entry for debris. If the middle one
    // of three rows is debris, the labels are populations[0], kDebrisMark, populations[1].
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
        labels[i] = marks[i] == kClusterMark ? partition->populations[k++] : kDebrisMark;
    if (quality) {
        quality[0] = Module().liveScore;
        quality[1] = Module().compactnessScore;
    }
    compact = {};
    partition.reset();
    marks = {};
    Trace("Exit ClusterFerrowin()");
    return 0;
}
} // namespace

extern "C" {

ZARVO_EXPORT int ClusterGetVersion(uint16_t* major, uint16_t* minor, uint16_t* third, uint16_t* fourth)
{
    if (major)
        *major = 2;
    if (minor)
        *minor = 0;
    if (third)
        *third = 0;
    if (fourth)
        *fourth = 2;
    return 0;
}

ZARVO_EXPORT int ClusterInitialize(void)
{
    return 0;
}

ZARVO_EXPORT int ClusterShutdown(void)
{
    return 0;
}

ZARVO_EXPORT int ClusterFerrowin(float** rows, int* labels, int count, int clusters, intptr_t debrisHint,
                                 intptr_t liveHint, intptr_t hintEntry3, intptr_t hintEntry2, float* quality,
                                 FerrowinClusterProgressCallback progress, FerrowinClusterLogCallback log)
{
    (void)clusters; // callers pass 4; the sample's size decides
    // The callbacks go into module state and replace those of the previous call, even when the
    // arguments are rejected below.
    Module().progress = progress;
    Module().log = log;
    Trace("Enter ClusterFerrowin()");

    // Null arrays are accepted only with a count of 0.
    if (count < 0 || (count > 0 && (!rows || !labels)))
        return -1;
    std::size_t n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        if (!rows[i])
            return -1;
    }
    ClusterHints hints;
    // The entry 3 parameter comes before the entry 2 parameter. All four have the same type, so
    // the compiler would not notice a swap here.
    hints.entries[0] = debrisHint;
    hints.entries[1] = liveHint;
    hints.entries[2] = hintEntry2;
    hints.entries[3] = hintEntry3;

    // No exception may leave through the C interface, so each one ends as a log message and -1.
    try {
        return Analyse(rows, labels, n, hints, quality);
    } catch (const std::bad_alloc&) {
        LogError("Out of memory");
    } catch (const std::length_error&) {
        LogError("Out of memory");
    } catch (const ClusterCancelled&) {
        LogError("Clustering cancelled");
    } catch (...) {
        LogError("Out of memory");
    }
    return -1;
}

} // extern "C"
