/*
 * Turns the clusters of one level into a population number for each row. Clusters are ranked along
 * the PM1 - PM2 diagonal, low-FS ones are flagged as debris, and similar ones are linked; the
 * first ranked cluster and its links then become live, and the rest are shared between apoptotic
 * and dead. A first ComputeStatistics pass over the result gives the live centre against which
 * single rows are corrected. A second pass leaves the module scores matching the final
 * populations.
 */
#include "ClusterPopulations.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferrowin {

namespace {
// Tuning of the rules; nothing changes them at run time.
constexpr double kMergeDistance = 0.9;     // largest centre distance for a merge
constexpr double kMergeWidening = 0.1;     // largest merge widening
constexpr double kNearCentres = 0.3;       // centre distance below which the widening does not matter
// Serves three rules: low-FS clusters below it can be debris, merges need both centres below it,
// and a main cluster above it yields no live rows.
constexpr double kPm1Ceiling = 1.65;
constexpr double kFsFromMain = 0.75;
constexpr double kFsFarFromMain = 1.5;
constexpr double kDeadApoptoticGap = 0.75;
constexpr double kHintRadius = 0.2;
constexpr double kDebrisMarginFactor = 50.0; // its log10 is the FS debris margin below the live centre
constexpr double kLivePm1Spread = 0.75;      // live rows brighter than the live centre by more are dead
constexpr float kDiagonal = 0.70710677f;
constexpr int kNone = -1;
} // namespace

// Needs c of at least 2, because the debris rules read the second ranked cluster. In the returned
// record labels still hold cluster numbers, while populations holds the result.
PartitionPtr GetPartition(std::size_t m, int dimensions, const float* const* rows, int c, const int32_t* ring,
                          const int32_t* tenNearest, const ClusterHints& hints)
{
    Trace("Enter GetPartition()");
    PartitionPtr part = AllocatePartition(m, dimensions, c);
    Partition& p = *part;
    ComputerClusterCenters(m, dimensions, rows, c, ring, p);
    ComputeISim(p, rows);
    // Labels do not change after this point, so one table serves all the pair lookups below.
    const std::vector<int> mutual = MutualNeighbourCounts(p, tenNearest);
    auto FS = [&p](int k) { return static_cast<double>(p.centres[k][0]); };
    auto PM1 = [&p](int k) { return static_cast<double>(p.centres[k][1]); };
    auto PM2 = [&p](int k) { return static_cast<double>(p.centres[k][2]); };

    // Ranking by the projection on the PM1 - PM2 diagonal, sorted by exchange.
    std::vector<float> ycomp(c);
    // Low PM1 with high PM2 ranks first: a centre at PM1 0.5, PM2 2.5 projects to about -1.41, one
    // at 2.0, 1.0 to about 0.71.
    for (int k = 0; k < c; ++k) {
        ycomp[k] = kDiagonal * p.centres[k][1] - kDiagonal * p.centres[k][2];
        p.ranking[k] = k;
    }
    for (int i = 0; i < c; ++i) {
        for (int j = i + 1; j < c; ++j) {
            if (ycomp[i] > ycomp[j]) {
                std::swap(ycomp[i], ycomp[j]);
                std::swap(p.ranking[i], p.ranking[j]);
            }
        }
    }

    std::vector<int> dcflag(c, 0);
    if (const float* hint = hints.Debris()) {
        for (int k = 0; k < c; ++k) {
            if (HintDistance(p.centres[k], hint) < kHintRadius)
                dcflag[k] = 1;
        }
    }
    {
        int main = p.ranking[0];
        int second = p.ranking[1];
        for (int k = 0; k < c; ++k) {
            double dLive = FS(main) - FS(k);
            double dSecond = FS(second) - FS(k);
            double dPm1 = PM1(main) - PM1(k);
            bool dim = PM1(k) < kPm1Ceiling;
            // FS gaps are taken from both the first and the second ranked cluster, so even the
            // first can be flagged. Between 0.6 and 0.75 a gap needs support from a wide spread
            // or, against the first, a lower PM1: FS 3.3 against 4.0 counts if PM1 is 0.5 against
            // 0.8. Gaps above 1.5 count at any PM1.
            if (((dLive > kFsFromMain || FS(k) < 2.0 || (dLive > 0.6 && (p.isim[k] > 0.3 || dPm1 > 0))) && dim) ||
                dLive > kFsFarFromMain ||
                ((dSecond > kFsFromMain || FS(k) < 2.0 || (dSecond > 0.6 && p.isim[k] > 0.3)) && dim) ||
                dSecond > kFsFarFromMain)
                dcflag[k] = 1;
        }
        // The live search needs a main cluster that is not debris, so the next unflagged one in
        // rank order takes its place; if all are flagged, the first stays.
        if (dcflag[main]) {
            for (int j = 0; j < c; ++j) {
                if (p.ranking[j] != main && !dcflag[p.ranking[j]]) {
                    std::swap(p.ranking[0], p.ranking[j]);
                    break;
                }
            }
        }
    }
    std::vector<double> invycomp(c);
    for (int i = 0; i < c; ++i)
        invycomp[p.ranking[i]] = ycomp[i];

    const float planeWeights[3] = {1.0f, 1.0f, 0.0f};
    auto Link = [&p](int a, int b) {
        p.links[a][b] = 1;
        p.links[b][a] = 1;
    };
    for (int i = 0; i < c; ++i) {
        if (dcflag[i])
            continue;
        for (int j = i + 1; j < c; ++j) {
            // The weights make D a distance in the FS/PM1 plane, whereas the neighbour counts and
            // the widening are taken in the PM1/PM2 plane.
            double D = EuclideanDistance(i, j, dimensions, p.centres, planeWeights);
            int knn = ComputeMergeKNNMetric(i, j, p, mutual);
            double ydiff = std::fabs(invycomp[i] - invycomp[j]);
            double fscdiff = std::fabs(FS(i) - FS(j));
            double pm2diff = std::fabs(PM2(i) - PM2(j));
            double maxpm1 = std::max(PM1(i), PM1(j));
            double minpm1 = std::min(PM1(i), PM1(j));
            double minfs = std::min(FS(i), FS(j));
            // The PM1 ceiling also drops empty clusters, whose centres are at 1e9, before the
            // sizes below are used as divisors.
            if (dcflag[j] || !(D < kMergeDistance) || !(maxpm1 < kPm1Ceiling))
                continue;
            double widening = ComputeMergeISim(i, j, p, rows);
            int high = PM1(j) > PM1(i) ? j : i;
            int low = high == i ? j : i;
            // Equal FS would divide by zero, so the pair counts as very steep.
            double slope = fscdiff == 0.0 ? 10000.0 : (PM1(i) - PM1(j)) / (FS(i) - FS(j));
            double sizeratio = static_cast<double>(p.sizes[high]) / static_cast<double>(p.sizes[low]);
            // Pairs within 0.25 pass whatever their slope; for moderately negative slopes the
            // brighter cluster must also hold more than 0.4 times the rows of the dimmer one.
            bool slopecond = (slope > 0 && D > 0.25) || (slope < -10 && D > 0.25) ||
                             (slope < -2.5 && sizeratio > 0.4 && D < 0.75) ||
                             (slope < -1 && sizeratio > 0.4 && knn > 75 && D < 0.45) || D <= 0.25 ||
                             ydiff < 0.05 || knn > 300;
            // The halving is in integers, so the stricter neighbour limit starts at 202 rows
            // together.
            bool knnOk = ((p.sizes[high] + p.sizes[low]) / 2 > 100 && maxpm1 > 1.0) ? knn > 10 : knn > 3;
            double spreadRatio = p.isim[low] == 0.0f ? 0.0 : static_cast<double>(p.isim[high]) / p.isim[low];
            bool spreadOk = !(spreadRatio >= 3.0 && D > 0.45 && minpm1 > 0.5 && ydiff > 0.15);
            bool brightOk = minpm1 > 0.75 ? (D < 0.65 || ydiff < 0.05) : true;
            bool separateOk = !(ydiff > 0.4 && fscdiff > 0.6 && pm2diff > 0.5);
            if (separateOk && brightOk && minfs > 2.0 && knnOk && slopecond && spreadOk &&
                (widening < kMergeWidening || D < kNearCentres)) {
                Link(i, j);
                // Partners that either cluster already had are linked to the other: with 0 and 2
                // linked, joining 2 and 3 also links 0 and 3.
                for (int k = 0; k < c; ++k) {
                    if (k != i && p.links[k][i])
                        Link(k, j);
                    else if (k != j && p.links[k][j])
                        Link(k, i);
                }
                // Counts accepted pairs, not the clusters that disappear.
                ++p.mergeCount;
            }
        }
    }

    const int main = p.ranking[0];
    double minFS = FS(main);
    double minPM1 = PM1(main);
    for (int k = 0; k < c; ++k) {
        if (p.links[main][k]) {
            minFS = std::min(minFS, FS(k));
            minPM1 = std::min(minPM1, PM1(k));
        }
    }
    // One unlinked cluster may still count as live: the first whose FS is within 0.6 of the lowest
    // in the live group and whose PM1 is below all of that group.
    int extraLive = kNone;
    for (int k = 0; k < c; ++k) {
        if (k != main && !p.links[main][k] && std::fabs(FS(k) - minFS) <= 0.6 && PM1(k) < minPM1) {
            extraLive = k;
            break;
        }
    }
    const bool liveWithheld = PM1(main) > kPm1Ceiling;

    // Indexed by rank, not by cluster number.
    std::vector<int> struck(c, 0);
    int struckCount = 0;
    for (int i = 0; i < c; ++i) {
        int k = p.ranking[i];
        if (i == 0 || p.links[k][main] || dcflag[k]) {
            struck[i] = 1;
            ++struckCount;
        }
    }
    int apoptotic = kNone;
    int dead = kNone;
    // With 6 clusters, 3 struck and 1 merge, 2 remain and are shared out; with 2 struck and no
    // merge, 4 remain, nothing is picked and their rows fall through to dead unless extraLive
    // claims them.
    if (c - struckCount - p.mergeCount < 3) {
        for (int i = 0; i < c; ++i) {
            if (struck[i])
                continue;
            int k = p.ranking[i];
            if (apoptotic == kNone)
                apoptotic = k;
            else if (dead == kNone && !p.links[k][apoptotic])
                dead = k;
        }
        // A single remaining group is taken as dead, not apoptotic.
        if (dead == kNone) {
            dead = apoptotic;
            apoptotic = kNone;
        }
    }
    if (apoptotic != kNone && dead != kNone && PM1(apoptotic) > PM1(dead))
        std::swap(apoptotic, dead);
    // An apoptotic pick at FS 1.9 beside a dead one at 2.8 has a gap of 0.9 and becomes debris.
    if (apoptotic != kNone && dead != kNone && FS(dead) - FS(apoptotic) > kDeadApoptoticGap && FS(apoptotic) < 2.0 &&
        FS(apoptotic) < FS(dead)) {
        dcflag[apoptotic] = 1;
        apoptotic = kNone;
    }
    // These links come after the picks, so they change the row assignment below but not which
    // clusters were chosen.
    if (const float* hint = hints.Live()) {
        for (int k = 0; k < c; ++k) {
            if (k != main && HintDistance(p.centres[k], hint) < kHintRadius)
                Link(k, main);
        }
    }

    std::vector<int> populations(m);
    for (std::size_t r = 0; r < m; ++r) {
        int k = p.labels[r];
        int population;
        // The order decides overlaps: debris beats live, and live beats apoptotic, so a hinted
        // cluster that was picked as apoptotic still becomes live. Everything left over is dead.
        if (dcflag[k])
            population = kDebris;
        else if ((k == main || k == extraLive) && !liveWithheld)
            population = kLive;
        else if (p.links[k][main] && !liveWithheld)
            population = kLive;
        else if (apoptotic != kNone && (k == apoptotic || p.links[k][apoptotic]))
            population = kApoptotic;
        else
            population = kDead;
        populations[r] = population;
    }

    // Single rows against the live centre.
    {
        PartitionPtr first = ComputeStatistics(m, dimensions, rows, 4, populations.data());
        const double liveFS = first->centres[kLive][0];
        const double livePM1 = first->centres[kLive][1];
        // The margin is about 1.70, so a live centre at FS 4.0 puts the limit near 2.30.
        const double debrisLimit = liveFS - std::log10(kDebrisMarginFactor);
        for (std::size_t r = 0; r < m; ++r) {
            double fs = rows[r][0];
            if (populations[r] == kLive && rows[r][1] > livePM1 + kLivePm1Spread)
                populations[r] = kDead;
            // This test hits every population, including rows just turned dead, while the next one
            // hits only rows still live: with the live centre at 4.0, a live row at FS 3.1 becomes
            // debris and a dead one stays dead.
            if (fs < debrisLimit)
                populations[r] = kDebris;
            if (populations[r] == kLive && (fs < liveFS - kFsFromMain || fs < 2.0))
                populations[r] = kDebris;
        }
    }
    // Run only for the module scores, which the first pass set from the uncorrected populations;
    // the record itself is dropped.
    ComputeStatistics(m, dimensions, rows, 4, populations.data()).reset();
    p.populations = std::move(populations);
    Trace("Exit GetPartition()");
    return part;
}

} // namespace ferrowin
