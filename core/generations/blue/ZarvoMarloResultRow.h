// The DNA-fragmentation result row, one writer for the blue-laser build and the oldest library: the three
// PM1 markers' shares, concentrations and statistics, ungated or inside the events-of-interest rectangle,
// the positions, volume, time and detector settings. Each engine answers through a small source; texts
// come cleaned by the engine's own rule.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

namespace ZarvoMarloResultRow
{
enum class EChannel
{
    ForwardScatter,
    Pm1,
};

struct Statistics
{
    double mean = 0.0;
    double median = 0.0;
    double stdev = 0.0;
};

struct Rectangle
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // x is stored linear, not in decades.
    bool xLinear = true;
};

class ZARVO_EXPORT CSource
{
public:
    virtual ~CSource() = default;
    // The gate of that name exists and is active.
    virtual bool GateOn(const char* gate) = 0;
    // Its events; 0 for a gate that does not exist.
    virtual double GateCount(const char* gate) = 0;
    virtual Statistics GateStatistics(EChannel channel, const char* gate) = 0;
    // "Events of Interest"; false without it.
    virtual bool EventsOfInterest(Rectangle& rect) = 0;
    // The bounds of marker 0, 1 or 2; false without it.
    virtual bool MarkerBounds(int marker, double& lower, double& upper) = 0;
    virtual double TotalEvents() = 0;
    // The flow volume of the flow duration (µL), the volume and seconds of the processed readings.
    virtual double FlowVolume() = 0;
    virtual double AcquiredVolume() = 0;
    virtual double AcquisitionSeconds() = 0;
    virtual double FlowDurationMs() = 0;
    virtual double FlowRate() = 0;
    virtual long long SampleCounter() = 0;
    // "DATE  TIME" of the acquisition and of the analysis.
    virtual QString AcquisitionWhen() = 0;
    virtual QString AnalysisWhen() = 0;
    virtual long long Pm1Voltage() = 0;
    virtual long long FscGain() = 0;
    virtual long long MasterThreshold() = 0;
    // Cleaned texts.
    virtual QString SampleID() = 0;
    virtual QString UserLogin() = 0;
    virtual QString UserFullName() = 0;
    virtual QString Worklist() = 0;
};

// The group line and the column line, each with CR LF; "WorkList" last when a worklist is named.
ZARVO_EXPORT QString ColumnLines(const QString& worklist);
// One row with its CR LF.
ZARVO_EXPORT QString Row(CSource& source);
} // namespace ZarvoMarloResultRow
