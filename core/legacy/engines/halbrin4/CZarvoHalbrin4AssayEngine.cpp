/*
 * Builds the Halbrin4 counting assay for single tube and plate and writes its result rows. The
 * Prepare methods lay out parameters, trigger, regions, gates and protocols; the reagent texts,
 * set by the host or read from a data set, go back out with every data set and row. WriteCSV draws
 * on all of it: the active gates select what is counted, one Tally supplies counts and means, and
 * the header and row must agree cell for cell. The plate form differs in its protocol list and in
 * owning a worklist, which has to be detached from the base before it is freed.
 */
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4Protocols.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4SequencerProtocol.h"
#include "legacy/engines/halbrin4/ZarvoHalbrin4Assay.h"
#include "legacy/engines/tramo/CZarvoTramoProtocols.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>
#include <vector>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;
namespace Assay = ZarvoHalbrin4Assay;

// Six titles, in the order of the counts array in WriteCSV. ColumnLine repeats them for counts,
// percent of total and percent of CD3(+), so a title added here needs a value in each of those
// blocks.
const char* const kCountTitles = " CD3(+)CDx(+), CD3(+), Upper Left CD3(+)CDx(-), Upper Right CD3(+)CDx(+), Lower Left "
                                 "CD3(-)CDx(-), Lower Right CD3(-)CDx(+),";
// Unlike its neighbours this cell has no leading space. FileHasWorklistCell searches for this
// exact text, so changing it makes files already started look as if they had no such column.
const char* const kWorklistCell = "WorkList,";
// How far into a file its column line is looked for: the identification lines are short.
constexpr qint64 kHeaderProbe = 8192;

// Counts and PM1/PM2 sums of every gate (and of all events, last) from one walk over the events: a row of a
// million events reads them three times (twice for the medians), not twenty. Sums in double precision, in
// event order, as the engine's means are.
struct Tally
{
    // One slot past the last gate, which is why the arrays have kAll + 1 entries: slots 0 to kAll
    // - 1 are gates, slot kAll takes every event that could be read.
    static constexpr int kAll = ZarvoHalbrin4Assay::kGateCount;
    int count[kAll + 1] = {};
    double pm1[kAll + 1] = {};
    double pm2[kAll + 1] = {};

    Tally(const CZarvoEventRepository& repository, const int (&gateIndex)[kAll])
    {
        // A parameter that is not found gives a negative number; Add then leaves its sums at zero
        // and still counts the events.
        const int p1 = repository.FindParameterNum("PM1Max");
        const int p2 = repository.FindParameterNum("PM2Max");
        constexpr int kBlock = 4096;
        std::vector<CZarvoEvent*> block(kBlock);
        const int events = repository.GetNumEvents();
        for (int first = 0; first < events; first += kBlock)
        {
            // The last block is short: 10,000 events are read as 4096, 4096 and 1808.
            const int n = std::min(kBlock, events - first);
            // When a block read fails, its events are fetched one at a time, and those that fail
            // again become null and are skipped. One unreadable event thus costs itself, not the
            // other 4095 of its block.
            if (repository.GetEvents(first, n, block.data()) != 0)
                for (int i = 0; i < n; ++i)
                    if (repository.GetEvent(first + i, block[size_t(i)]) != 0)
                        block[size_t(i)] = nullptr;
            for (int i = 0; i < n; ++i)
                if (const CZarvoEvent* event = block[size_t(i)])
                    Add(*event, p1, p2, gateIndex);
        }
    }
    void Add(const CZarvoEvent& event, int p1, int p2, const int (&gateIndex)[kAll])
    {
        float v1 = 0.0f, v2 = 0.0f;
        const bool has1 = p1 >= 0 && event.GetParamValue(p1, v1) == 0;
        const bool has2 = p2 >= 0 && event.GetParamValue(p2, v2) == 0;
        for (int g = 0; g <= kAll; ++g)
        {
            // The gate test is skipped for slot kAll, which has no entry in gateIndex; the order
            // of the two conditions keeps the array access in range.
            if (g < kAll && !event.GetGateCondition(gateIndex[g]))
                continue;
            ++count[g];
            if (has1)
                pm1[g] += v1;
            if (has2)
                pm2[g] += v2;
        }
    }
    // -1: all events.
    int Count(int gate) const { return count[gate < 0 ? kAll : gate]; }
    // An empty gate has mean 0 instead of a division by zero. A negative gate means all events, as
    // in Count.
    float Mean(const double (&sum)[kAll + 1], int gate) const
    {
        const int g = gate < 0 ? kAll : gate;
        return count[g] ? static_cast<float>(sum[g] / static_cast<double>(count[g])) : 0.0f;
    }
};

// Only the prompt is set; the other members keep the defaults of ZarvoAdjustDeltas.
ZarvoAdjustDeltas TubePrompt()
{
    ZarvoAdjustDeltas deltas;
    deltas.prompt = "MSG::Load Sample to set the Threshold. ##TITLE::Ready for Control Sample ";
    return deltas;
}

// Whether the file's column line has the worklist cell: the rows of one file keep its columns.
bool FileHasWorklistCell(CZarvoCSVFile& file)
{
    // Reads from the start of the file and leaves the position after the probe.
    file.SeekToBegin();
    QByteArray head = file.read(kHeaderProbe);
    const QByteArray start(" Sample No., Sample ID, Reagent Type,");
    // The leading line feed ties the match to the start of a line. The column line is never the
    // first one, because Header puts the identification and block title lines before it.
    const qsizetype at = head.indexOf("\n" + start);
    if (at < 0)
        return false;
    // The match begins on the line feed before the column line, so the search for its end starts
    // one character later. With no further line feed in the probe, the rest of the probe is taken.
    const qsizetype end = head.indexOf('\n', at + 1);
    const QByteArray line = head.mid(at, end < 0 ? -1 : end - at);
    return line.contains(kWorklistCell);
}
} // namespace

CZarvoHalbrin4AssayEngine::~CZarvoHalbrin4AssayEngine() = default;

int CZarvoHalbrin4AssayEngine::GetName(std::string& name) const
{
    // The same text is written to the data set by BeginWriteFCS and compared by
    // DetermineFCSAssayCompatibility; the three have to change together or the assay no longer
    // recognises its own files. The plate form inherits it, so both forms share one assay type.
    name = "Halbrin4";
    return 0;
}

int CZarvoHalbrin4AssayEngine::GetExtName(std::string& name) const
{
    name = "CDX";
    return 0;
}

bool CZarvoHalbrin4AssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "Halbrin4", checkVersion);
}

int CZarvoHalbrin4AssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    // A keyword that is absent, or a null file, leaves the value empty, so the text of the
    // previously read data set is cleared instead of carried over.
    const auto read = [file](const char* keyword, std::string& out)
    {
        QString value;
        if (file)
            file->GetKeywordValue(QString::fromLatin1(keyword), value);
        out = value.toLatin1().toStdString();
    };
    read("ZRV$REAGENTTYPE", m_strReagentType);
    read("ZRV$LOTNUMBER", m_strReagentLotNumber);
    read("ZRV$EXPIRATIONDATE", m_strReagentExpirationDate);
    return 0;
}

int CZarvoHalbrin4AssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes its keywords, since AddAssayType is given the position where
    // they begin; after the base call pos() would no longer be that place.
    const qint64 start = file->pos();
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "Halbrin4",
                                                {{"ZRV$REAGENTTYPE", m_strReagentType},
                                                 {"ZRV$LOTNUMBER", m_strReagentLotNumber},
                                                 {"ZRV$EXPIRATIONDATE", m_strReagentExpirationDate}});
}

int CZarvoHalbrin4AssayEngine::PrepareEventDetection()
{
    // The parameters come first, and a failure there is returned with the trigger left as it was.
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoHalbrin4AssayEngine::PrepareRegions()
{
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, Assay::kRegions);
}

int CZarvoHalbrin4AssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, Assay::kGates);
}

int CZarvoHalbrin4AssayEngine::PrepareProtocols()
{
    // The non-throwing new yields null when memory runs out. A throwing one would leave the list
    // half built and leak the protocols already created, as they are still raw pointers here.
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoTramoAdjustSettingsProtocol(TubePrompt()),
         new (std::nothrow) CZarvoHalbrin4SamplingProtocol, new (std::nothrow) CZarvoQuickCleanProtocol,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoHalbrin4AssayEngine::GetReagentType(std::string& text) const
{
    text = m_strReagentType;
    return 0;
}

int CZarvoHalbrin4AssayEngine::SetReagentType(const std::string& text)
{
    m_strReagentType = text;
    return 0;
}

int CZarvoHalbrin4AssayEngine::GetReagentLotNumber(std::string& text) const
{
    text = m_strReagentLotNumber;
    return 0;
}

int CZarvoHalbrin4AssayEngine::SetReagentLotNumber(const std::string& text)
{
    m_strReagentLotNumber = text;
    return 0;
}

int CZarvoHalbrin4AssayEngine::GetReagentExpirationDate(std::string& text) const
{
    text = m_strReagentExpirationDate;
    return 0;
}

int CZarvoHalbrin4AssayEngine::SetReagentExpirationDate(const std::string& text)
{
    m_strReagentExpirationDate = text;
    return 0;
}

// ---- result row ----

int CZarvoHalbrin4AssayEngine::RoundHalfDown(float value)
{
    // The fraction is measured from the floor, so an exact half goes down for either sign: 2.5
    // gives 2, 2.6 gives 3 and -1.5 gives -2.
    const float low = std::floor(value);
    return static_cast<int>(value - low > 0.5f ? std::ceil(value) : low);
}

void CZarvoHalbrin4AssayEngine::QuadrantCentre(float r1, float b1, float r2, float b2, int& cdx, int& cd3)
{
    // The first line is x = t1 * y + b1, its angle measured from the vertical; the second is y =
    // t2 * x + b2. Putting one into the other gives y = (t2 * b1 + b2) / (1 - t1 * t2). The
    // coordinates are decades, hence the powers of ten: with both angles 0, b1 = 2 and b2 = 1 the
    // cursor values are 100 and 10.
    const float pi = 3.14159274f;
    const float t1 = std::tan(pi * r1 / 180.0f);
    const float t2 = std::tan(pi * r2 / 180.0f);
    const float d = 1.0f - t1 * t2;
    // A zero divisor means the lines are parallel and have no single crossing; y then falls back
    // to 0.
    const float y = d != 0.0f ? (t2 * b1 + b2) / d : 0.0f;
    const float x = t1 * y + b1;
    cdx = RoundHalfDown(std::pow(10.0f, x));
    cd3 = RoundHalfDown(std::pow(10.0f, y));
}

std::string CZarvoHalbrin4AssayEngine::BlockTitleLine()
{
    // The commas place each title over the first column of its block: five put the cell counts
    // over column 6, six more put the concentrations over column 12. A column added to ColumnLine
    // shifts these too. The micro sign is one Latin-1 byte, not UTF-8.
    return ",,,,, Cell Count By Region,,,,,, Cell Concentration By Region (cells/\xB5L),,,,,, % Total,,,,,,Percent of "
           "CD3(+),,,,,,"
           " Mean Fluorescence for CD3(+)CDx(+), Median Fluorescence for CD3(+)CDx(+), %CV Fluorescence for "
           "CD3(+)CDx(+),"
           " Mean Fluorescence for CD3(+), Median Fluorescence for CD3(+), %CV Fluorescence for CD3(+), ,"
           " CD3(+)Acquisition Dotplot Cursor Position,,,, CD3/CDx Acquisition Quadrant Markers,,,,CD3/CDx "
           "Acquisition Dotplot Cursor Position";
}

std::string CZarvoHalbrin4AssayEngine::ColumnLine(bool worklist)
{
    // Up to the worklist cell this gives 5 + 4 * 6 + 6 + 1 + 12 + 11 + 2 = 61 cells, and 12 follow
    // it, which makes the 73 of kColumnCount. WriteCSV fills them in the same order.
    std::string line = " Sample No., Sample ID, Reagent Type, Number of Events, Dilution Factor,";
    line += kCountTitles;
    line += " CD3(+)CDx(+), Total CD3 Concentration (cells/\xB5L), Upper Left CD3(+)CDx(-), Upper Right "
            "CD3(+)CDx(+), Lower Left CD3(-)CDx(-), Lower Right CD3(-)CDx(+),";
    line += kCountTitles;
    line += kCountTitles;
    line += " CD3(+)CDx(+), CD3(+)CDx(+), CD3(+)CDx(+),";
    line += " CD3(+), CD3(+), CD3(+),";
    line += " Total Cell Concentration (cells/mL),";
    line += " X1, Y1, X2, Y2,";
    line += " CDx, CD3, CDx Angle, CD3 Angle,";
    line += " X1, Y1, X2, Y2,";
    line += " Total Volume Acquired (\xB5L), Acquisition Time (s), Date of Acquisition, Time of Acquisition, Date "
            "of Analysis, Time of Analysis, PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, Flow Rate(\xB5L/s),";
    line += " User Login Name, User Full Name,";
    if (worklist)
        line += kWorklistCell;
    line += " Reagent Lot #, Reagent Expiration Date,";
    line += " FSC Mean Fluorescence for CD3(+), CDx Mean Fluorescence for CD3(+)CDx,";
    line += " Upper Left MFI-x, Upper Left MFI-y, Upper Right MFI-x, Upper Right MFI-y, Lower Left MFI-x, Lower "
            "Left MFI-y, Lower Right MFI-x, Lower Right MFI-y,";
    return line;
}

std::string CZarvoHalbrin4AssayEngine::Header(bool worklist) const
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    std::string serial, name, version;
    // Without an instrument driver the serial number stays empty but its line is still written.
    if (m_pInstrumentDriver)
        m_pInstrumentDriver->GetSerialNumber(serial);
    GetName(name);
    GetVersion(version);
    std::string header = "Acquisition Date - " + ZarvoLegacyText::UpperDate(today) + "\r\n";
    header += "Instrument Serial Number - " + CleanCell(serial) + "\r\n";
    header += "Software Name - " + CleanCell(name) + "\r\n";
    header += "Version Number - " + CleanCell(version) + "\r\n";
    header += "\r\n";
    header += ZarvoLegacyText::Line(BlockTitleLine());
    return header + ZarvoLegacyText::Line(ColumnLine(worklist));
}

int CZarvoHalbrin4AssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    // The instrument driver is not required: Header and the voltage cells below cope without one.
    if (!file || !m_pRegionGatingEngine || !m_pActiveEventRepository || !m_pEventDetection)
        return 1;
    CZarvoGate* gates[Assay::kGateCount] = {};
    CZarvoRegion* regions[Assay::kRegionCount] = {};
    if (!ZarvoLegacyAssayLayout::GatesByIndex(m_pRegionGatingEngine, Assay::kGateCount, gates) ||
        !ZarvoLegacyAssayLayout::RegionsByIndex(m_pRegionGatingEngine, Assay::kRegionCount, regions))
        return 1;
    // The region at each index must also have the expected type; otherwise the row is refused
    // before anything is written.
    auto* eoi = dynamic_cast<CZarvoRectRegion*>(regions[Assay::kEventsOfInterest]);
    auto* cdxLine = dynamic_cast<CZarvoDotPlotMarker*>(regions[Assay::kCdxMarker]);
    auto* cd3Line = dynamic_cast<CZarvoDotPlotMarker*>(regions[Assay::kCd3Marker]);
    auto* cluster = dynamic_cast<CZarvoRectRegion*>(regions[Assay::kClusterRect]);
    if (!eoi || !cdxLine || !cd3Line || !cluster)
        return 1;
    bool on[Assay::kGateCount];
    for (int g = 0; g < Assay::kGateCount; ++g)
        on[g] = gates[g]->IsActive();
    // The active gates decide which gate index feeds each cell and whether the quadrant cells
    // apply. A negative index stands for all events in the tally and for a null gate in the lambda
    // below.
    const Assay::Selection s = Assay::Select(on);
    const auto gate = [&gates](int g) { return g < 0 ? nullptr : gates[g]; };

    std::string worklist = ZarvoLegacyAssayLayout::WorklistName(*this);
    // The header decides the worklist cell once for the file; every row follows the file's column line.
    bool worklistCell = !worklist.empty();
    try
    {
        // A file that already has content keeps its own layout: without the column a worklist's
        // name is left out of the row, and with the column but no worklist an empty cell is
        // written, so later cells stay in place.
        if (file->GetLength() != 0)
            worklistCell = FileHasWorklistCell(*file);
    }
    catch (...)
    {
        return 1;
    }

    // Looked up once here, because the tally tests every gate for every event.
    int gateIndex[Assay::kGateCount];
    for (int g = 0; g < Assay::kGateCount; ++g)
        gateIndex[g] = m_pRegionGatingEngine->FindGateIndex(gates[g]);
    const Tally tally(*m_pActiveEventRepository, gateIndex);
    const int events = m_pActiveEventRepository->GetNumEvents();
    const int c3Cdx = tally.Count(s.cd3Cdx);
    const int c3 = tally.Count(s.cd3);
    const int ul = tally.Count(s.upperLeft), ur = tally.Count(s.upperRight);
    const int ll = tally.Count(s.lowerLeft), lr = tally.Count(s.lowerRight);
    const float volume = CalculateFlowVolume();
    const float dilution = GetDilutionFactor();

    std::string id, reagent;
    GetSampleID(id);
    GetReagentType(reagent);
    std::string row = Format(" %d, ", GetSampleCounter()) + CleanCell(id) + ",";
    row += " " + CleanCell(reagent) + ",";
    row += Format(" %d, %.2f,", events, double(dilution));

    const int counts[6] = {c3Cdx, c3, ul, ur, ll, lr};
    // Writes one block of six cells. The four quadrant cells become dashes when quadrants are not
    // in use, which keeps the following columns aligned. The value function has to return the type
    // its number format expects, int for %d and double for %.2f or %.1f.
    const auto six = [&](const char* lead, const char* number, auto value)
    {
        std::string text;
        for (int i = 0; i < 6; ++i)
        {
            const std::string cell = i < 2 || s.quadrant ? Format(number, value(counts[i])) : std::string("-");
            text += (i == 0 ? std::string(lead) : std::string(" ")) + cell + ",";
        }
        return text;
    };
    row += six(" ", "%d", [](int c) { return c; });
    // Cells per microlitre: 600 cells in 50 give 12.00. A zero volume gives 0.
    row += six(" ", "%.2f", [&](int c) { return double(volume != 0.0f ? float(c) / volume : 0.0f); });
    row += six("", "%.1f", [&](int c) { return double(events != 0 ? float(c) / float(events) * 100.0f : 0.0f); });

    // Share of the CD3(+) count: 450 of 600 gives 75.0, and 0 when there are none.
    const auto ofCd3 = [&](int count) { return double(c3 != 0 ? float(count) / float(c3) * 100.0f : 0.0f); };
    const double p1 = ofCd3(c3Cdx), pUR = ofCd3(tally.Count(s.percentUpperRight));
    // Both branches write six cells. The second reads gates 4, 8 and 10 by fixed index and not
    // through the selection, so reordering the gate table changes what these cells show.
    if (s.rectangle)
        row += Format("%.1f, 100, -, %.1f, -, -,", p1, pUR);
    else
        row += Format("%.1f, 100, %.1f, %.1f, %.1f, %.1f,", p1, ofCd3(tally.Count(4)), pUR, ofCd3(tally.Count(8)),
                      ofCd3(tally.Count(10)));

    const auto statistics = [&](CZarvoGate* g)
    {
        // The zeros are what the row shows for anything CalculateStatistics leaves unset. The CV
        // is a percentage of the mean: a deviation of 25 on a mean of 100 gives 25.00.
        float mean = 0.0f, median = 0.0f, stdev = 0.0f;
        CalculateStatistics("PM2Max", g, mean, median, stdev);
        const float cv = mean != 0.0f ? stdev / mean * 100.0f : 0.0f;
        return Format(" %.2f, %.2f, %.2f,", double(mean), double(median), double(cv));
    };
    row += statistics(gate(s.cd3Cdx));
    row += statistics(gate(s.cd3));
    // The factor 1000 turns microlitres into millilitres: 5000 events at dilution 2 in 50
    // microlitres give 200000.00 cells per millilitre.
    row += Format(" %.2f,", double(volume != 0.0f ? float(events) * 1000.0f * dilution / volume : 0.0f));

    // The corners are held as decades and printed as plain values, so a corner at 2 becomes
    // 100.00.
    const auto decades = [](CZarvoRectRegion* r)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        r->GetRect(x1, y1, x2, y2);
        return Format(" %.2f, %.2f, %.2f, %.2f,", double(std::pow(10.0f, x1)), double(std::pow(10.0f, y1)),
                      double(std::pow(10.0f, x2)), double(std::pow(10.0f, y2)));
    };
    // With gate 0 inactive its rectangle is not in use, and four dashes hold the columns.
    row += on[0] ? decades(eoi) : std::string(" -, -, -, -,");
    int cdx = 0, cd3 = 0;
    QuadrantCentre(cdxLine->GetRotation(), cdxLine->GetXIntercept(), cd3Line->GetRotation(),
                   cd3Line->GetXIntercept(), cdx, cd3);
    row += Format(" %d, %d, %d, %d,", cdx, cd3, RoundHalfDown(cdxLine->GetRotation()),
                  RoundHalfDown(cd3Line->GetRotation()));
    row += decades(cluster);

    std::tm stamp{};
    // Acquisition date and time come from the data's own time stamp in local time, so a row
    // written later still shows when the sample was run.
    const std::time_t when = m_pActiveEventRepository->GetTimeStamp();
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    // These stand when there is no run driver. A voltage query that fails is set back to 0, in
    // case it changed the value before failing.
    int pm1 = 0, pm2 = 0, gain = 1;
    if (CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr)
    {
        if (run->GetPMHighVoltage(0, pm1) != 0)
            pm1 = 0;
        if (run->GetPMHighVoltage(1, pm2) != 0)
            pm2 = 0;
        run->GetPDGain(0, gain);
    }
    // The gain setting is a power of two counted from 1: setting 1 prints 1 and setting 4 prints
    // 8. Without an instrument driver the cell is 0.
    const int fscGain = m_pInstrumentDriver ? static_cast<int>(std::pow(2.0f, float(gain - 1))) : 0;
    row += Format(" %.2f, %.1f, %s, %s, %s, %s, %d, %d, %d, %d, %.2f,", double(volume),
                  double(float(CalculateFlowDuration()) / 1000.0f), ZarvoLegacyText::UpperDate(stamp).c_str(), clock,
                  m_strAnalysisDate.c_str(), m_strAnalysisTime.c_str(), pm1, pm2, fscGain,
                  int(m_pEventDetection->GetMasterThreshold()), double(CalculateFlowRate()));
    std::string login, full;
    GetUserLoginName(login);
    GetUserFullName(full);
    row += " " + CleanCell(login) + ", " + CleanCell(full) + ",";
    if (worklistCell)
        row += CleanCell(worklist) + ",";
    row += " " + CleanCell(m_strReagentLotNumber) + ", " + CleanCell(m_strReagentExpirationDate) + ",";
    row += Format(" %.2f, %.2f,", double(tally.Mean(tally.pm1, s.cd3)), double(tally.Mean(tally.pm1, s.cd3Cdx)));
    if (s.quadrant)
    {
        // Pairs of PM1 mean (x) and PM2 mean (y), in the order of the column titles. The separator
        // goes before each pair but the first, so the row ends without a comma; the dashes in the
        // other branch likewise fill eight cells.
        const int quadrants[4] = {s.upperLeft, s.upperRight, s.lowerLeft, s.lowerRight};
        for (int q = 0; q < 4; ++q)
            row += Format("%s%8.1f, %8.1f", q == 0 ? "" : ", ", double(tally.Mean(tally.pm1, quadrants[q])),
                          double(tally.Mean(tally.pm2, quadrants[q])));
    }
    else
    {
        row += "---, ---, ---, ---, ---, ---, ---, ---";
    }
    // Header and row in one write: a full disk leaves no part of a row behind.
    return ZarvoLegacyText::AppendWhole(*file, Header(worklistCell), ZarvoLegacyText::Line(row)) ? 0 : 1;
}

// ---- plate form ----

CZarvoHalbrin4AssayEngineTivan96::~CZarvoHalbrin4AssayEngineTivan96()
{
    // The owned worklist is freed after this body but before the base's destructor runs, so the
    // base must let go of it here. A worklist of the host stays set.
    if (GetWorklist() == m_pOwnedWorklist.get())
        CZarvoAssayEngine::SetWorklist(nullptr);
}

int CZarvoHalbrin4AssayEngineTivan96::PrepareProtocols()
{
    // The sequencer leads the list, so each of the other protocols sits one place later than in
    // the single-tube form.
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoHalbrin4SequencerProtocol, new (std::nothrow) CZarvoTramoAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoHalbrin4SamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}

void CZarvoHalbrin4AssayEngineTivan96::AdoptWorklist(std::unique_ptr<CZarvoWorklist> worklist)
{
    // The base is pointed at the new worklist first; the move below then frees the previous one,
    // which nothing here refers to any more. The base's method is called directly because the
    // override would treat the new worklist as a foreign one.
    CZarvoAssayEngine::SetWorklist(worklist.get());
    m_pOwnedWorklist = std::move(worklist);
}

void CZarvoHalbrin4AssayEngineTivan96::DropWorklist()
{
    // Detached before it is freed, so the base never holds a dangling pointer.
    CZarvoAssayEngine::SetWorklist(nullptr);
    m_pOwnedWorklist.reset();
}

int CZarvoHalbrin4AssayEngineTivan96::SetWorklist(CZarvoWorklist* worklist)
{
    const int result = CZarvoAssayEngine::SetWorklist(worklist);
    // Null and the engine's own worklist both leave the ownership alone, so a run that was
    // detached can be given GetOwnedWorklist again.
    if (worklist && worklist != m_pOwnedWorklist.get())
        m_pOwnedWorklist.reset();
    return result;
}
} // namespace ZarvoLegacy
