// What the result files of the blue-laser builds share: Latin-1 text with CR LF line ends, fields of
// " value," written with printf formats, dashes for what does not apply, "," in the engine's and the host's
// texts turned into ";", the header block (with or without its date line), rounding with an exact half
// going down, 10^x of stored decades, the forward-scatter gain 2^(setting - 1) and the crossing of two
// dot-plot marker lines.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

class CZarvoAssayEngine;
class CZarvoCSVFile;
class CZarvoDotPlotMarker;
class CZarvoGate;
class CZarvoRegion;

namespace ZarvoBlueResultText
{
// One result line being built: each field is a blank, the value and a comma.
class ZARVO_EXPORT CRow
{
public:
    CRow& Int(long long value);
    // printf's "%.Nf".
    CRow& Fixed(double value, int decimals);
    CRow& Text(const QString& text);
    // count fields of dash (e.g. "---" or "-").
    CRow& Dashes(int count, const char* dash);
    // Written as it is, without blank or comma.
    CRow& Raw(const QString& text);
    const QString& Line() const { return m_text; }

private:
    QString m_text;
};

struct HeaderForm
{
    // "Date - dd-MMM-yyyy" as the first line.
    bool dateLine;
    // The software name and version lines begin with a blank.
    bool indentLines;
    // What the date line begins with.
    const char* dateLabel = "Date - ";
};

// "," becomes ";".
ZARVO_EXPORT QString Clean(QString text);
// The serial number, software name (with the automation suffix), version, the plate barcode in
// automation mode, and the empty line.
ZARVO_EXPORT QString HeaderBlock(CZarvoAssayEngine& engine, const HeaderForm& form);
// The instrument driver's serial number; empty without a driver.
ZARVO_EXPORT QString SerialNumber(CZarvoAssayEngine& engine);
// The active worklist's file name, else the one the engine keeps.
ZARVO_EXPORT QString WorklistName(CZarvoAssayEngine& engine);
// "dd-MMM-yyyy" in capitals and "hh:mm:ss", local time.
ZARVO_EXPORT QString DateText(qint64 seconds);
ZARVO_EXPORT QString TimeText(qint64 seconds);
// The events' acquisition time stamp of the active repository, 0 without one.
ZARVO_EXPORT qint64 AcquisitionStamp(CZarvoAssayEngine& engine);

// A fraction above one half goes up, one half and below down; held to the int range.
ZARVO_EXPORT long long RoundHalfDown(double value);
// 10 to the stored value, or the value itself on a linear axis.
ZARVO_EXPORT double Decades(double stored, bool linear);
// 2^(setting - 1) in whole numbers; 0 for a setting below 1.
ZARVO_EXPORT long FscGain(int setting);
// numerator * scale / denominator, 0 when the denominator is 0.
ZARVO_EXPORT double Ratio(double numerator, double denominator, double scale = 1.0);

// Where the lines x = p1 + tan(a1) y and y = p2 + tan(a2) x cross (angles in degrees); at parallel lines
// (a zero denominator) y is 0. A degree factor other than 0 takes the tangents and the crossing in single
// precision with that factor, as an engine that fixed its own constant for pi/180 did.
struct Crossing
{
    double x;
    double y;
};
ZARVO_EXPORT Crossing MarkerCrossing(double p1, double a1, double p2, double a2, float degreeFactor = 0.0f);

// Standard deviation over mean times 100; 0 when the mean is 0.
ZARVO_EXPORT double PercentCV(double mean, double stdev);

// The instrument settings of a row, 0 where the driver or detection is missing: a PMT's high voltage, the
// forward-scatter gain (photodiode 0) and the master threshold.
ZARVO_EXPORT int HighVoltage(CZarvoAssayEngine& engine, int pmt);
ZARVO_EXPORT long ForwardScatterGain(CZarvoAssayEngine& engine);
ZARVO_EXPORT long MasterThreshold(CZarvoAssayEngine& engine);

// Pieces of the quadrant rows.
// X1, Y1, X2, Y2 of a gating rectangle: X in decades unless its parameter is linear, Y in decades; four
// dashes without a rectangle.
ZARVO_EXPORT void GatingCorners(CRow& row, CZarvoAssayEngine& engine, CZarvoRegion* rectangle);
// X, Y of the two marker lines' crossing (10^x, rounded with an exact half going down) and their angles.
enum class AngleRule
{
    Truncate,
    RoundHalfDown,
};
ZARVO_EXPORT void MarkerCross(CRow& row, const CZarvoDotPlotMarker* first, const CZarvoDotPlotMarker* second,
                              AngleRule angles);
// Total and gated cells per uL (a dash without gated count), volume, acquisition time, the acquisition's and
// the analysis's date and time.
ZARVO_EXPORT void TimesAndVolume(CRow& row, CZarvoAssayEngine& engine, const double* gatedCount);
// The user's login and full name, the worklist file name and the line end.
ZARVO_EXPORT void UsersAndWorklist(CRow& row, CZarvoAssayEngine& engine, const QString& worklist);
} // namespace ZarvoBlueResultText
