// What the two dye assays' result rows (cytotoxicity, dye tracking) ask of an engine, so that the blue-laser
// builds and the oldest library write them with one writer: counts and statistics by gate number, the
// gating rectangle and the marker lines, the driver's settings and the row's texts. Each engine answers by
// its own rules (parameter names, date form, text cleaning).
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

namespace ZarvoDyeResultRow
{
struct Statistics
{
    double mean = 0.0;
    double median = 0.0;
    double stdev = 0.0;
};

struct Rectangle
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // x is held as it is (a linear height), not in decades.
    bool xLinear = false;
};

// A marker line: its X intercept, its angle in degrees and the tangent of that angle by the engine's rule.
struct Line
{
    double intercept = 0.0;
    double angle = 0.0;
    double tangent = 0.0;
};

class ZARVO_EXPORT CSource
{
public:
    virtual ~CSource() = default;
    // The gate of that number exists and is on.
    virtual bool GateOn(int gate) = 0;
    // Its events; -1 counts all events.
    virtual double GateCount(int gate) = 0;
    // The events of the list.
    virtual double TotalEvents() = 0;
    // One parameter, named by its FCS short name ("FL1-P", "FS-P"), over a gate's events.
    virtual Statistics GateStatistics(const char* shortName, int gate) = 0;
    // The rectangle of that region number; false without one.
    virtual bool GatingRectangle(int region, Rectangle& rect) = 0;
    // The marker line of that region number; false without one (the row then takes 0s).
    virtual bool MarkerLine(int region, Line& line) = 0;
    virtual double FlowVolume() = 0;
    virtual double FlowRate() = 0;
    virtual double FlowDurationMs() = 0;
    virtual QString AcquisitionDate() = 0;
    virtual QString AcquisitionTime() = 0;
    virtual QString AnalysisDate() = 0;
    virtual QString AnalysisTime() = 0;
    virtual long long HighVoltage(int pmt) = 0;
    virtual long long FscGain() = 0;
    virtual long long MasterThreshold() = 0;
    virtual double ColorCorrection(int row, int column) = 0;
    virtual long long SampleCounter() = 0;
    // Texts cleaned for their cell.
    virtual QString SampleID() = 0;
    virtual QString UserLogin() = 0;
    virtual QString UserFullName() = 0;
    virtual QString Worklist() = 0;
};
} // namespace ZarvoDyeResultRow

namespace ZarvoBlueResultText
{
class CRow;
}

namespace ZarvoDyeResultRow
{
// Pieces both rows end with.
// X1, Y1, X2, Y2 of the gating rectangle (X in decades unless linear, Y in decades); four dashes without one.
ZARVO_EXPORT void GatingCorners(ZarvoBlueResultText::CRow& row, CSource& source, int region, bool on);
// X, Y of the two marker lines' crossing (10^x, an exact half rounded down) and their angles cut to whole
// degrees.
ZARVO_EXPORT void MarkerCross(ZarvoBlueResultText::CRow& row, CSource& source, int first, int second);
// Total and gated cells per uL (a dash without gating), volume, acquisition time, the acquisition's and the
// analysis's date and time.
ZARVO_EXPORT void TimesAndVolume(ZarvoBlueResultText::CRow& row, CSource& source, const double* gatedCount);
// The user's login and full name, the worklist file name and the line end.
ZARVO_EXPORT void UsersAndWorklist(ZarvoBlueResultText::CRow& row, CSource& source);
} // namespace ZarvoDyeResultRow
