// Seeded viability samples with known populations, and rows shaped into given clusters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace ferrowin_test {

// The rows point into values, so PointRows must run again after values is resized, and on a copy,
// whose rows still point into the original. Size() follows truth, which therefore needs one entry
// per event.
struct Sample
{
    std::vector<float> values;        // six floats per event
    std::vector<int> truth;           // generating population: 0 debris, 1 live, 2 apoptotic, 3 dead
    std::vector<float*> rows;

    std::size_t Size() const { return truth.size(); }
    float** Rows() { return rows.data(); }
};

inline void PointRows(Sample& s)
{
    s.rows.resize(s.truth.size());
    for (std::size_t i = 0; i < s.truth.size(); ++i)
        s.rows[i] = &s.values[i * 6];
}

// Debris below FS 1.25, live lowest on PM1 - PM2, apoptotic and dead brighter on PM1.
inline Sample GenerateSample(std::size_t n, uint32_t seed)
{
    struct Shape
    {
        int population;
        // The shares are fractions of all events: 0.55, 0.15 and 0.20 add up to 1 with the 0.10 of
        // debris.
        double share, fs, fsSd, pm1, pm1Sd, pm2, pm2Sd;
    };
    static const Shape shapes[] = {
        {1, 0.55, 3.0, 0.14, 0.4, 0.14, 1.8, 0.14},
        {2, 0.15, 2.8, 0.09, 1.25, 0.09, 1.8, 0.09},
        {3, 0.20, 2.6, 0.09, 2.2, 0.09, 1.2, 0.09},
    };
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    Sample s;
    s.values.assign(n * 6, 0.0f);
    s.truth.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        float* row = &s.values[i * 6];
        double pick = uniform(rng);
        if (pick < 0.10) {
            // Gives FS from 0.3 up to 1.2, under the debris limit of 1.25.
            row[0] = static_cast<float>(0.3 + 0.9 * uniform(rng));
            row[1] = static_cast<float>(std::normal_distribution<double>(0.3, 0.3)(rng));
            row[2] = static_cast<float>(std::normal_distribution<double>(0.5, 0.3)(rng));
        } else {
            // Picks below 0.10 went to debris, so the running bounds are 0.65, 0.80 and 1.00; a
            // pick of 0.70 is apoptotic.
            double at = 0.10;
            // The last shape is the fallback if rounding leaves the final bound just below the
            // pick.
            const Shape* shape = &shapes[2];
            for (const Shape& candidate : shapes) {
                at += candidate.share;
                if (pick < at) {
                    shape = &candidate;
                    break;
                }
            }
            s.truth[i] = shape->population;
            row[0] = static_cast<float>(std::normal_distribution<double>(shape->fs, shape->fsSd)(rng));
            row[1] = static_cast<float>(std::normal_distribution<double>(shape->pm1, shape->pm1Sd)(rng));
            row[2] = static_cast<float>(std::normal_distribution<double>(shape->pm2, shape->pm2Sd)(rng));
        }
        // The remaining three columns are noise from 0 to 4, unrelated to the population.
        for (int k = 3; k < 6; ++k)
            row[k] = static_cast<float>(4.0 * uniform(rng));
    }
    PointRows(s);
    return s;
}

} // namespace ferrowin_test
