// The inner loop of the bottom-up clustering: the nearest cluster to one cluster by Ward's distance.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrowin {

// Weight of PM2 in the squared distance of two rows.
constexpr double kPm2Weight = 0.35;

// Clusters as centres (FS, PM1, PM2) and sizes, in parallel arrays.
struct WardPoints
{
    const double* fs;
    const double* pm1;
    const double* pm2;
    const double* size;
};

struct WardNearest
{
    // Ward's distance of cluster a to the nearest, divided by 2 x size of a.
    double value;
    // Position of the nearest; the lowest position among equals; SIZE_MAX when the range is empty.
    std::size_t position;
};

// Nearest cluster to a (centre and size) among positions [from, to) other than skip. Every position gives
// bit for bit the same value whichever code path or range computes it.
WardNearest FindWardNearest(const WardPoints& points, std::size_t from, std::size_t to, std::size_t skip,
                            const double* centre, double size);

// The earlier of two results: smaller value, then lower position.
WardNearest Nearer(const WardNearest& a, const WardNearest& b);

} // namespace ferrowin
