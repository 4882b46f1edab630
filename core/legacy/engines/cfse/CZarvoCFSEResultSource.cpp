/*
 * Supplies the values of a CFSE result row by asking an assay engine, its gating engine and its
 * event repository when a value is wanted. Those three are held by reference and must outlive the
 * object, while the worklist name and the analysis date and time are its own strings. Complete has
 * to come first, because the getters answer a missing gate or region with zero, empty statistics
 * or false. The row is then built through the CSource interface, HeaderBlock goes in front of the
 * column names, and Write stores both.
 */
#include "legacy/engines/cfse/CZarvoCFSEResultSource.h"

#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/cfse/CZarvoCFSEAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <cmath>
#include <ctime>

namespace ZarvoLegacy
{
namespace
{
// Cleans the text first and then takes each byte as one Latin-1 character, so no byte can fail to
// convert.
QString Cell(const std::string& text)
{
    return QString::fromLatin1(ZarvoLegacyText::CleanCell(text));
}

// Uses localtime_r with a buffer of its own, so another thread's time conversion cannot overwrite
// the result.
std::tm Local(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}
} // namespace

CZarvoCFSEResultSource::CZarvoCFSEResultSource(const CZarvoAssayEngine& engine, const CZarvoRegionGatingEngine& gating,
                                               const CZarvoEventRepository& repository, std::string worklist,
                                               std::string analysisDate, std::string analysisTime)
    : m_engine(engine), m_gating(gating), m_repository(repository), m_worklist(std::move(worklist)),
      m_analysisDate(std::move(analysisDate)), m_analysisTime(std::move(analysisTime))
{
}

// Without this check a missing gate would enter the row as a count of 0, which looks like a
// measured result.
bool CZarvoCFSEResultSource::Complete(int gates) const
{
    CZarvoGate* gate = nullptr;
    for (int g = 0; g < gates; ++g)
        if (m_gating.GetGate(g, gate) != 0 || !gate)
            return false;
    CZarvoRegion* regions[3] = {};
    return ZarvoLegacyAssayLayout::RegionsByIndex(&m_gating, 3, regions);
}

// A negative number means no gate here, so it is never on; GateCount and GateStatistics accept it
// and ask the engine with a null gate.
bool CZarvoCFSEResultSource::GateOn(int gate)
{
    CZarvoGate* found = nullptr;
    return gate >= 0 && m_gating.GetGate(gate, found) == 0 && ZarvoLegacyAssayLayout::On(found);
}

// A negative number skips the lookup and leaves the pointer null. A number from 0 up that finds no
// gate gives 0 and does not fall through to that ungated call.
double CZarvoCFSEResultSource::GateCount(int gate)
{
    CZarvoGate* found = nullptr;
    if (gate >= 0 && (m_gating.GetGate(gate, found) != 0 || !found))
        return 0.0;
    return m_engine.GetEventCount(found);
}

double CZarvoCFSEResultSource::TotalEvents()
{
    return m_repository.GetNumEvents();
}

// The row names a parameter by its short name, and LongName turns it into the name the engine
// calculates with. An unknown gate or a failed calculation gives empty statistics.
ZarvoDyeResultRow::Statistics CZarvoCFSEResultSource::GateStatistics(const char* shortName, int gate)
{
    CZarvoGate* found = nullptr;
    if (gate >= 0 && (m_gating.GetGate(gate, found) != 0 || !found))
        return {};
    float mean = 0.0f, median = 0.0f, stdev = 0.0f;
    if (!m_engine.CalculateStatistics(CZarvoCFSEAssayEngine::LongName(shortName), found, mean, median, stdev))
        return {};
    return {mean, median, stdev};
}

// Fails for a missing region and for one that is not a rectangle, and leaves the output untouched
// then. The last field depends on the x parameter alone: "FSCMax" gives true, "FSCLogMax" gives
// false.
bool CZarvoCFSEResultSource::GatingRectangle(int region, ZarvoDyeResultRow::Rectangle& out)
{
    CZarvoRegion* found = nullptr;
    auto* rect = m_gating.GetRegion(region, found) == 0 ? dynamic_cast<CZarvoRectRegion*>(found) : nullptr;
    if (!rect)
        return false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rect->GetRect(x1, y1, x2, y2);
    std::string x, y;
    rect->GetParamNames(x, y);
    out = {x1, y1, x2, y2, x.find("Log") == std::string::npos};
    return true;
}

// The marker's rotation is in degrees and is converted to radians for the tangent: 45 degrees
// gives a slope of about 1. The line is filled only when the region is a dot-plot marker.
bool CZarvoCFSEResultSource::MarkerLine(int region, ZarvoDyeResultRow::Line& line)
{
    CZarvoRegion* found = nullptr;
    auto* marker = m_gating.GetRegion(region, found) == 0 ? dynamic_cast<CZarvoDotPlotMarker*>(found) : nullptr;
    if (!marker)
        return false;
    line.intercept = marker->GetXIntercept();
    line.angle = marker->GetRotation();
    // The marker's own slope rule, so the crossing is where the gating draws the lines.
    line.tangent = std::tan(double(marker->GetRotation()) * M_PI / 180.0);
    return true;
}

double CZarvoCFSEResultSource::FlowVolume()
{
    return m_engine.CalculateFlowVolume();
}

double CZarvoCFSEResultSource::FlowRate()
{
    return m_engine.CalculateFlowRate();
}

double CZarvoCFSEResultSource::FlowDurationMs()
{
    return static_cast<double>(m_engine.CalculateFlowDuration());
}

// Acquisition date and time come from the repository's time stamp, in local time; the analysis
// date and time are the texts given at construction.
QString CZarvoCFSEResultSource::AcquisitionDate()
{
    return QString::fromLatin1(ZarvoLegacyText::UpperDate(Local(m_repository.GetTimeStamp())));
}

QString CZarvoCFSEResultSource::AcquisitionTime()
{
    // The clock text takes 8 characters and a terminating zero, so the 16 bytes are enough.
    const std::tm local = Local(m_repository.GetTimeStamp());
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    return QString::fromLatin1(clock);
}

QString CZarvoCFSEResultSource::AnalysisDate()
{
    return Cell(m_analysisDate).toUpper();
}

QString CZarvoCFSEResultSource::AnalysisTime()
{
    return Cell(m_analysisTime).toUpper();
}

// Gives 0 without a run driver or when the driver cannot be read, so the row is still written.
long long CZarvoCFSEResultSource::HighVoltage(int pmt)
{
    int volts = 0;
    CZarvoRunDriver* run = m_engine.GetRunDriver();
    if (!run || run->GetPMHighVoltage(pmt, volts) != 0)
        return 0;
    return volts;
}

// The gain doubles with each step of the setting: 1 gives 1, 2 gives 2, 4 gives 8. A setting below
// 1 gives 0 instead of a fraction.
long long CZarvoCFSEResultSource::FscGain()
{
    int setting = 0;
    CZarvoRunDriver* run = m_engine.GetRunDriver();
    if (!run || run->GetPDGain(0, setting) != 0 || setting < 1)
        return 0;
    return static_cast<long long>(std::pow(2.0, double(setting - 1)));
}

long long CZarvoCFSEResultSource::MasterThreshold()
{
    CZarvoEventDetection* detection = m_engine.GetEventDetectionEngine();
    return detection ? detection->GetMasterThreshold() : 0;
}

double CZarvoCFSEResultSource::ColorCorrection(int row, int column)
{
    CZarvoEventDetection* detection = m_engine.GetEventDetectionEngine();
    return detection ? detection->GetColorCorrectionMatrixElement(row, column) : 0.0;
}

long long CZarvoCFSEResultSource::SampleCounter()
{
    return m_engine.GetSampleCounter();
}

// The text starts empty and the call's result is not looked at, so an ID the engine does not fill
// in becomes an empty cell. The two user names work the same way.
QString CZarvoCFSEResultSource::SampleID()
{
    std::string id;
    m_engine.GetSampleID(id);
    return Cell(id);
}

QString CZarvoCFSEResultSource::UserLogin()
{
    std::string login;
    m_engine.GetUserLoginName(login);
    return Cell(login);
}

QString CZarvoCFSEResultSource::UserFullName()
{
    std::string name;
    m_engine.GetUserFullName(name);
    return Cell(name);
}

// The row gets the cleaned name, while WorklistName hands out the name as it was given.
QString CZarvoCFSEResultSource::Worklist()
{
    return Cell(m_worklist);
}

// The date is the day of writing, not the day of acquisition that AcquisitionDate reports.
std::string CZarvoCFSEResultSource::HeaderBlock() const
{
    return ZarvoLegacyText::Line("Date - " + ZarvoLegacyText::UpperDate(Local(std::time(nullptr)))) +
           ZarvoLegacyAssayLayout::HeaderBlock(m_engine, false);
}

// Both texts are converted before the file is touched and go out in one call, so a header cannot
// be left behind without its row.
int CZarvoCFSEResultSource::Write(CZarvoCSVFile& file, const QString& header, const QString& row)
{
    const QByteArray head = ZarvoLegacyText::CodePage(header);
    const QByteArray line = ZarvoLegacyText::CodePage(row);
    return ZarvoLegacyText::AppendWhole(file, head.toStdString(), line.toStdString()) ? 0 : 1;
}
} // namespace ZarvoLegacy
