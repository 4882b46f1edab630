// Statistics records of markers, quadrants and plots, and the result-file statistics requests.
#pragma once

#include <QtGlobal>

#include <vector>

// Bits of a CSV statistics selection.
enum ZarvoStatField : quint16
{
    ZarvoStatCount = 0x001,
    ZarvoStatConcentration = 0x002,
    ZarvoStatMean = 0x004,
    ZarvoStatGeometricMean = 0x008,
    ZarvoStatMedian = 0x010,
    ZarvoStatCV = 0x020,
    ZarvoStatPosition = 0x040,
    ZarvoStatPercentTotal = 0x080,
    ZarvoStatPercentGated = 0x100
};

struct ZarvoMarkerStats
{
    float xMean = 0.0f;
    float yMean = 0.0f;
    float xMedian = 0.0f;
    float yMedian = 0.0f;
    float xCV = 0.0f;
    float yCV = 0.0f;
    qint32 count = 0;
    float xGeometricMean = 0.0f;
    float yGeometricMean = 0.0f;
    float percentOfTotal = 0.0f;
    float percentOfGated = 0.0f;
};

// Per quadrant: 0 lower left, 1 lower right, 2 upper left, 3 upper right.
struct ZarvoQuadrantStats
{
    float xMean[4] = {};
    float yMean[4] = {};
    float xMedian[4] = {};
    float yMedian[4] = {};
    float xCV[4] = {};
    float yCV[4] = {};
    qint32 count[4] = {};
    float xGeometricMean[4] = {};
    float yGeometricMean[4] = {};
    float percentOfTotal[4] = {};
    float percentOfGated[4] = {};
};

// What ComputeMarkerStats filled: the quadrant record for a quadrant marker, else the single one.
struct ZarvoMarkerStatsResult
{
    bool quadrants = false;
    ZarvoMarkerStats single;
    ZarvoQuadrantStats quadrant;
};

struct ZarvoCSVMarkerRequest
{
    qint32 slot = 0;
    qint32 markerType = 0;
    quint16 selection = 0;
    bool operator==(const ZarvoCSVMarkerRequest&) const = default;
};

struct ZarvoCSVPlotRequest
{
    qint32 plot = 0;
    qint32 plotType = 0;
    quint16 selection = 0;
    std::vector<ZarvoCSVMarkerRequest> markers;
    bool operator==(const ZarvoCSVPlotRequest&) const = default;
};
