/*
 * Finds the cluster nearest to a given centre by scanning parallel arrays of centres and sizes.
 * FindWardNearest cuts the skipped position out of the range, Scan picks the AVX2 or the scalar
 * loop for each piece, and Nearer joins the partial results. Both loops do the same arithmetic in
 * the same order and break ties towards the lower position, so the answer does not depend on how a
 * range is split. No state is shared except the cached processor check.
 */
#include "ClusterSearch.h"

#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#define FERROWIN_HAVE_AVX2 1
#endif

namespace ferrowin {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Value of one candidate: (squared weighted distance x its size) / (size of a + its size), in this order of
// operations in every code path.
inline double Value(const WardPoints& p, std::size_t b, const double* c, double na)
{
    double dx = p.fs[b] - c[0];
    double dy = p.pm1[b] - c[1];
    double dz = p.pm2[b] - c[2];
    double d2 = dx * dx + dy * dy;
    d2 = d2 + kPm2Weight * (dz * dz);
    double nb = p.size[b];
    // With a distance of 3 along FS only, na = 1 and nb = 2, this gives 9 * 2 / 3 = 6.
    return (d2 * nb) / (na + nb);
}

WardNearest ScanScalar(const WardPoints& p, std::size_t from, std::size_t to, const double* c, double na)
{
    WardNearest best{std::numeric_limits<double>::infinity(), kNone};
    for (std::size_t b = from; b < to; ++b) {
        double v = Value(p, b, c, na);
        // The strict comparison keeps the first, and so lowest, position among equal values.
        if (v < best.value) {
            best.value = v;
            best.position = b;
        }
    }
    return best;
}

#ifdef FERROWIN_HAVE_AVX2
// The target attribute allows AVX2 instructions in this function alone, so it may be called only
// after HasAvx2 has returned true.
__attribute__((target("avx2"))) WardNearest ScanAvx2(const WardPoints& p, std::size_t from, std::size_t to,
                                                     const double* c, double na)
{
    WardNearest best{std::numeric_limits<double>::infinity(), kNone};
    std::size_t b = from;
    if (to - from >= 4) {
        const __m256d cx = _mm256_set1_pd(c[0]);
        const __m256d cy = _mm256_set1_pd(c[1]);
        const __m256d cz = _mm256_set1_pd(c[2]);
        const __m256d vna = _mm256_set1_pd(na);
        const __m256d weight = _mm256_set1_pd(kPm2Weight);
        const __m256d four = _mm256_set1_pd(4.0);
        __m256d bestValue = _mm256_set1_pd(std::numeric_limits<double>::infinity());
        // Positions travel as doubles beside their values, exact up to 2^53; -1 marks a lane that
        // has found nothing yet.
        __m256d bestPosition = _mm256_set1_pd(-1.0);
        __m256d position = _mm256_setr_pd(double(b), double(b + 1), double(b + 2), double(b + 3));
        // For [10, 17) one pass covers 10 to 13; 14 + 4 exceeds 17, so 14 to 16 are left to the
        // scalar scan at the end.
        for (; b + 4 <= to; b += 4) {
            __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(p.fs + b), cx);
            __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(p.pm1 + b), cy);
            __m256d dz = _mm256_sub_pd(_mm256_loadu_pd(p.pm2 + b), cz);
            // Multiply and add stay separate steps, as in Value; a fused operation would round
            // differently and could break ties between the two paths.
            __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
            d2 = _mm256_add_pd(d2, _mm256_mul_pd(weight, _mm256_mul_pd(dz, dz)));
            __m256d nb = _mm256_loadu_pd(p.size + b);
            __m256d v = _mm256_div_pd(_mm256_mul_pd(d2, nb), _mm256_add_pd(vna, nb));
            __m256d less = _mm256_cmp_pd(v, bestValue, _CMP_LT_OQ);
            bestValue = _mm256_blendv_pd(bestValue, v, less);
            bestPosition = _mm256_blendv_pd(bestPosition, position, less);
            position = _mm256_add_pd(position, four);
        }
        alignas(32) double values[4];
        alignas(32) double positions[4];
        _mm256_store_pd(values, bestValue);
        _mm256_store_pd(positions, bestPosition);
        // Each lane holds its own first minimum, so equal values in different lanes are settled
        // here by position.
        for (int lane = 0; lane < 4; ++lane) {
            if (positions[lane] < 0.0)
                continue;
            WardNearest candidate{values[lane], static_cast<std::size_t>(positions[lane])};
            best = Nearer(best, candidate);
        }
    }
    return Nearer(best, ScanScalar(p, b, to, c, na));
}

bool HasAvx2()
{
    // Initialised once, on the first call, even when several threads arrive together.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

WardNearest Scan(const WardPoints& p, std::size_t from, std::size_t to, const double* c, double na)
{
    if (from >= to)
        return {std::numeric_limits<double>::infinity(), kNone};
#ifdef FERROWIN_HAVE_AVX2
    if (HasAvx2())
        return ScanAvx2(p, from, to, c, na);
#endif
    return ScanScalar(p, from, to, c, na);
}

} // namespace

WardNearest Nearer(const WardNearest& a, const WardNearest& b)
{
    // An empty side yields to the other; two empty sides give an empty result. Otherwise (2.0, 7)
    // against (2.0, 3) gives position 3.
    if (b.position == kNone)
        return a;
    if (a.position == kNone)
        return b;
    if (b.value < a.value || (b.value == a.value && b.position < a.position))
        return b;
    return a;
}

WardNearest FindWardNearest(const WardPoints& points, std::size_t from, std::size_t to, std::size_t skip,
                            const double* centre, double size)
{
    if (skip < from || skip >= to)
        return Scan(points, from, to, centre, size);
    // Either piece may be empty, for example the first when skip equals from; Scan then returns
    // kNone and Nearer takes the other piece.
    return Nearer(Scan(points, from, skip, centre, size), Scan(points, skip + 1, to, centre, size));
}

} // namespace ferrowin
