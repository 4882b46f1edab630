// The apoptosis-enzyme result CSV file: one row per sample with the four quadrants of the enzyme/viability
// plot and the two positive populations, the gate region's and the quadrant marker's positions, volumes,
// times and settings. A new block of titles starts whenever the gating or the gate region's kind changes.
#include "CZarvoDrevaneAssayEngine.h"
#include "ZarvoDrevanePositiveStats.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWorklist.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
// The buffer holds 127 characters and snprintf cuts off what is longer, so only numbers are
// formatted here. Names and IDs of unknown length are joined to the row as QStrings.
template <typename... Args>
QString Format(const char* pattern, Args... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return QString::fromLatin1(buffer);
}

// Text from outside: a comma would split its cell and a line break its row.
QString Clean(QString text)
{
    // Each character is replaced by exactly one other: "A,1" becomes "A;1", and a CR LF pair
    // becomes two spaces.
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A position in whole units, an exact half rounding down; what no 32-bit integer holds is clamped and a
// position that is no number prints "---".
QString Position(double value)
{
    // Tested first because a NaN passes through clamp unchanged and converting it to int is
    // undefined.
    if (std::isnan(value))
        return QStringLiteral(" ---,");
    const double lower = std::floor(value);
    // 2.5 gives 2, 2.51 gives 3 and -2.5 gives -3. The clamp comes before the cast, so 3e9 prints
    // 2147483647 instead of overflowing.
    const double rounded = value - lower > 0.5 ? std::ceil(value) : lower;
    return Format(" %d,", int(std::clamp(rounded, double(INT_MIN), double(INT_MAX))));
}

QString Decades(float value)
{
    return Position(std::pow(10.0, double(value)));
}

// Six labels, each closed by its own comma, in the order in which Group prints its cells. A label
// added here widens each block of LabelRow, so the comma counts in TitleRow and the loop in Group
// must follow.
constexpr const char* kQuadrants =
    " SR-peptide OR FAM-peptide(-) 7-AAD(-), SR-peptide OR FAM-peptide(+) 7-AAD(-), SR-peptide OR "
    "FAM-peptide(-) 7-AAD(+), SR-peptide OR FAM-peptide(+) 7-AAD(+), SR-peptide OR FAM-peptide Positive, "
    "7-AAD Positive,";

// Each comma moves one column on, so the runs of commas have to match LabelRow. The concentration
// title has seven for its six columns, the extra one stepping over the cell count that precedes
// the next block. Up to the fluorescence titles this makes 4 + 6 + 7 + 6 = 23 columns without a
// gate and 30 with one, as in LabelRow.
QString TitleRow(bool gated, int kind)
{
    QString row = QStringLiteral(",,,,");
    const char* const scope = gated ? "Gated" : "Total";
    const QString population = gated ? QStringLiteral("(Gated Population)") : QStringLiteral("(Total Population)");
    row += QStringLiteral(" %1 Cell Count By Region,,,,,,").arg(QLatin1String(scope));
    row += QStringLiteral(" %1 Cell Concentration By Region (cells/mL),,,,,,,").arg(QLatin1String(scope));
    if (gated)
        row += QStringLiteral(" Gated Population (Percent of Gated),,,,,,,");
    row += QStringLiteral(" %1 Population (Percent of Total),,,,,,").arg(QLatin1String(scope));
    for (const char* signal : {"SR-peptide OR FAM-peptide", "7-AAD"})
        for (const char* statistic : {"Mean", "Median", "%CV"})
            row += QStringLiteral(" %1 Fluorescence for %2 Signal %3,,,,,,")
                       .arg(QLatin1String(statistic), QLatin1String(signal), population);
    if (gated)
        row += kind == ZarvoRectMarkerType         ? QStringLiteral(" Dot Plot Gate Position,,,,")
               : kind == ZarvoEllipticalMarkerType ? QStringLiteral(" Dot Plot Gate Position,,,,,")
               : kind == ZarvoOctagonalMarkerType  ? QStringLiteral(" Dot Plot Gate Position,,,,,,,,")
                                                   : QString();
    row += QStringLiteral(" Apoptosis Discriminator,, Apoptosis Discriminator,,");
    row += gated ? QStringLiteral(",,,,,,,, Voltages,,,,,,,,,") : QStringLiteral(",,,,,,, Voltages,,,,,,,,,");
    return row;
}

// Fixes the column order that WriteCSV has to fill. The seven repeats are the percentages of the
// total followed by mean, median and %CV of the first signal and then of the second.
QString LabelRow(bool gated, int kind)
{
    const QString quadrants = QLatin1String(kQuadrants);
    QString row = QStringLiteral(" Sample Number, Sample ID, Number of Events, Gated,") + quadrants + quadrants;
    if (gated)
        row += QStringLiteral(" Cell Count Gated,") + quadrants;
    row += QStringLiteral(" Cell Count Total,") + quadrants.repeated(7);
    if (gated)
        row += kind == ZarvoRectMarkerType ? QStringLiteral(" X1, Y1, X2, Y2,")
               : kind == ZarvoEllipticalMarkerType
                   ? QStringLiteral(" X, Y, Major Axis, Minor Axis, Angle,")
               : kind == ZarvoOctagonalMarkerType
                   ? QStringLiteral(" Vertex 1, Vertex 2, Vertex 3, Vertex 4, Vertex 5, Vertex 6, Vertex 7, Vertex 8,")
                   : QString();
    row += QStringLiteral(" SR-peptide OR FAM-peptide, 7-AAD, SR-peptide OR FAM-peptide Angle 1, 7-AAD Angle 2,");
    row += QStringLiteral(" Total Cells/\u00B5L,");
    if (gated)
        row += QStringLiteral(" Gated Cells/\u00B5L,");
    row += QStringLiteral(" Total Volume, Acquisition Time (s), Date of Acquisition, Time of Acquisition, Date of "
                          "Analysis, Time of Analysis,");
    row += QStringLiteral(" YLW OR GRN, RED, FSC Gain, FSC Fine Gain, FSC Threshold, Flow Rate (\u00B5L/s), # of "
                          "Errors, User Login Name, User Full Name,WorkList,");
    return row;
}

// Six cells of one array of the records: the quadrants 0 to 3, then the two positive populations; dashes
// when the plot has no quadrant marker to give them.
template <typename Cell>
QString Group(bool known, Cell cell)
{
    QString out;
    // Indexes 0 to 3 ask record 0 for its entries 0 to 3, and 4 and 5 ask record 1 for entries 0
    // and 1. When known is false the cell function is never called, and six dashes keep the later
    // columns in place.
    for (int i = 0; i < 6; ++i)
        out += known ? cell(i < 4 ? 0 : 1, i < 4 ? i : i - 4) : QStringLiteral(" ---,");
    return out;
}
} // namespace

// Collects the header, the titles and the row in one string and appends it with a single write.
// The header goes only into an empty file, the titles into an empty file or after a layout change.
// Mode 2 uses the base layout instead.
int CZarvoDrevaneAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (m_nMode == 2)
    {
        // The base layout starts its own block when coming from this one.
        if (m_nLastCSVMode != 2)
            ForgetCSVLayout();
        // Recorded so that the next row in another mode sees the 2 and starts its own titles
        // again.
        m_nLastCSVMode = 2;
        return CZarvoAssayEngine::WriteCSV(file);
    }
    if (!file)
        return 1;
    bool gated = false;
    int kind = 0;
    GateAndRegionKind(gated, kind);
    const bool empty = file->GetLength() == 0;
    // Compared before the memory is overwritten below. The kind of region counts only when gated,
    // since ungated rows have no gate position columns. Going from mode 0 to 1 starts no new
    // block, because the titles name both substrates.
    const bool changed = !empty && (m_nLastCSVMode == 2 || m_bLastCSVGated != gated ||
                                    (gated && m_nLastCSVMarkerType != kind));
    m_nLastCSVMode = m_nMode;
    m_bLastCSVGated = gated;
    m_nLastCSVMarkerType = kind;

    QString out;
    if (empty)
    {
        QString serial;
        if (m_pInstrumentDriver)
            m_pInstrumentDriver->GetSerialNumber(serial);
        QString name;
        QString version;
        GetDisplayName(name);
        GetVersion(version);
        if (m_bAutomationMode)
            name += QStringLiteral(" for ZarvoLink Automation Server");
        // All values go into one arg call, which substitutes them in a single pass, so a "%2"
        // inside a name stays plain text.
        out = QStringLiteral("Current Date - %1\r\nInstrument Serial Number - %2\r\nSoftware Name - %3\r\nVersion Number - %4\r\n")
                  .arg(ZarvoFcsFormat::DateText(ZarvoClock::WallSeconds()), Clean(serial), Clean(name), Clean(version));
        if (m_bAutomationMode)
            out += QStringLiteral("Plate Barcode - %1\r\n").arg(Clean(m_strPlateBarcode));
    }
    // Rows end without a line break, so the first break here closes the previous row and the
    // second leaves a blank line before the titles.
    if (empty || changed)
        out += QStringLiteral("\r\n\r\n") + TitleRow(gated, kind) + QStringLiteral("\r\n") + LabelRow(gated, kind);

    CZarvoRegionGatingEngine* gating = m_pRegionGatingEngine;
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    const int events = repository ? repository->GetNumEvents() : 0;
    QString quadrantName;
    // The quadrant figures need a quadrant marker with a name at index 0 of plot 1. Without it the
    // cells are dashes and both records below stay unused.
    const bool quadrants = gating && gating->GetMarkerType(1, 0) == ZarvoQuadstatMarkerType &&
                           gating->GetMarkerName(1, 0, quadrantName) == 0;
    // Q: the four quadrants; P: the two positive populations.
    ZarvoQuadrantStats q;
    ZarvoQuadrantStats p;
    if (quadrants)
    {
        // Means, medians and %CVs in linear values: the plot's axes are logarithmic.
        if (ComputeLinearQuadrantStats(*gating, 1, quadrantName, q, 0, -1) != 0)
            q = ZarvoQuadrantStats();
        // A failed computation puts an empty record back, so partly filled figures never reach the
        // row.
        if (ComputeMarkerPositiveStats(*gating, 1, quadrantName, p, 0, -1) != 0)
            p = ZarvoQuadrantStats();
    }
    const ZarvoQuadrantStats* records[2] = {&q, &p};
    const auto counts = [&](int r, int i) { return Format(" %d,", int(records[r]->count[i])); };
    // The array is captured by value because it is a parameter of the outer lambda and is gone
    // when the returned one runs. The rest are locals of WriteCSV and outlive the call.
    const auto figures = [&](const float(ZarvoQuadrantStats::*array)[4]) {
        return [&, array](int r, int i) { return Format(" %.2f,", double((records[r]->*array)[i])); };
    };
    const float volume = CalculateFlowVolume();

    QString sampleID;
    GetSampleID(sampleID);
    QString row = Format(" %d,", GetSampleCounter()) + QLatin1Char(' ') + Clean(sampleID) + QLatin1Char(',') +
                  Format(" %d,", events) + (gated ? QStringLiteral(" Yes,") : QStringLiteral(" No,"));
    row += Group(quadrants, counts);
    row += Group(quadrants, [&](int r, int i) {
        return Format(" %.2f,", volume > 0.0f ? double(records[r]->count[i]) * 1000.0 / double(volume) : 0.0);
    });
    // Declared outside the block because the gated concentration further down needs it too.
    int gatedCount = 0;
    if (gated)
    {
        CZarvoGate* gate = nullptr;
        if (gating->FindGate(QStringLiteral("Plot 1"), gate) == 0 && gate)
            gatedCount = GetEventCount(gate);
        row += Format(" %d,", gatedCount) + Group(quadrants, figures(&ZarvoQuadrantStats::percentOfGated));
    }
    row += Format(" %d,", events) + Group(quadrants, figures(&ZarvoQuadrantStats::percentOfTotal));
    for (const auto array : {&ZarvoQuadrantStats::xMean, &ZarvoQuadrantStats::xMedian, &ZarvoQuadrantStats::xCV,
                             &ZarvoQuadrantStats::yMean, &ZarvoQuadrantStats::yMedian, &ZarvoQuadrantStats::yCV})
        row += Group(quadrants, figures(array));

    // The number of cells depends on the kind: 4 for a rectangle, 5 for an ellipse, 8 for an
    // octagon and none for others. TitleRow and LabelRow make the same choice, so a new kind has
    // to be added in all three.
    if (gated)
    {
        QString region;
        gating->GetMarkerName(0, 0, region);
        if (kind == ZarvoRectMarkerType)
        {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            gating->GetRectMarkerPos(0, region, x1, y1, x2, y2);
            row += Decades(x1) + Decades(y1) + Decades(x2) + Decades(y2);
        }
        else if (kind == ZarvoEllipticalMarkerType)
        {
            float cx = 0, cy = 0, a = 0, b = 0, degrees = 0;
            gating->GetEllipticalMarkerPos(0, region, cx, cy, a, b, degrees);
            // Only the centre is converted to linear values; the axes and the angle are printed as
            // the marker holds them.
            row += Decades(cx) + Decades(cy) + Position(a) + Position(b) + Position(degrees);
        }
        else if (kind == ZarvoOctagonalMarkerType)
        {
            std::array<float, 16> v{};
            gating->GetOctagonalMarkerPos(0, region, v);
            // The array holds the eight x values first and the eight y values after them. Each
            // vertex fills one cell, so a semicolon replaces the comma between its coordinates: x
            // = 2 and y = 3 print " 100;1000,".
            for (std::size_t i = 0; i < 8; ++i)
                row += Decades(v[i]).chopped(1) + QLatin1Char(';') + Decades(v[i + 8]).mid(1);
        }
    }
    if (quadrants)
    {
        float x = 0, y = 0, a = 0, b = 0;
        gating->GetQuadstatMarkerPos(1, quadrantName, x, y, a, b);
        row += Position(x) + Position(y) + Position(a) + Position(b);
    }
    else
        row += QStringLiteral(" ---,").repeated(4);

    row += Format(" %.2f,", volume != 0.0f ? double(events) / double(volume) : 0.0);
    if (gated)
        row += Format(" %.2f,", volume != 0.0f ? double(gatedCount) / double(volume) : 0.0);
    qint64 stamp = 0;
    if (repository)
        repository->GetTimeStamp(stamp);
    // The analysis is never dated before the acquisition: an earlier time is raised to the stamp.
    // The raised value stays in the member for later rows.
    m_llAnalysisTime = std::max(m_llAnalysisTime, stamp);
    using ZarvoFcsFormat::DateText;
    using ZarvoFcsFormat::TimeText;
    row += Format(" %.2f, %.1f,", double(volume), double(float(CalculateFlowDuration()) * 0.001f)) +
           QStringLiteral(" %1, %2, %3, %4,")
               .arg(DateText(stamp), TimeText(stamp), DateText(m_llAnalysisTime), TimeText(m_llAnalysisTime));

    int substrate = 0, red = 0, fscGain = 0, fine = 0;
    CZarvoRunDriver* run = m_pInstrumentDriver ? GetRunDriver() : nullptr;
    if (run)
    {
        // Mode 0 reads the voltage at index 0 and the other modes that at index 2, both for the
        // one column "YLW OR GRN". Mode 2 has returned long before this.
        run->GetPMHighVoltage(m_nMode == 0 ? 0 : 2, substrate);
        run->GetPMHighVoltage(1, red);
        int g = 0;
        run->GetPDGain(0, g);
        // The gain setting is an exponent counted from 1: 1 gives 1, 4 gives 8 and 31 gives
        // 1073741824. Below 1 it prints 0, and above 31 INT_MAX, since the shift would no longer
        // fit an int.
        fscGain = g < 1 ? 0 : g <= 31 ? 1 << (g - 1) : INT_MAX;
        const int type = GetInstrumentType();
        if (m_pEventDetection)
            fine = m_pEventDetection->GetSoftwareFineGain(type == 5 || type == 6 ? 5 : type == 4 ? 4 : 3);
    }
    const long threshold = m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0;
    row += Format(" %d, %d, %d, %d, %d, %.2f,", substrate, red, fscGain, fine, int(threshold), double(CalculateFlowRate()));
    bool valid = false;
    long errors = 0;
    GetNumErrorWarnings(valid, errors);
    row += valid ? Format(" %ld,", errors) : QStringLiteral(" ---,");
    row += QLatin1Char(' ') + Clean(m_strUserName) + QStringLiteral(", ") + Clean(m_strFullUserName) + QLatin1Char(',');
    // The file name is refreshed only while a worklist is active; otherwise the name already held
    // is used. It is the last cell and needs no closing comma.
    if (m_pActiveWorklist)
        m_pActiveWorklist->GetWorklistFileName(m_strWorklistFileName);
    if (!m_strWorklistFileName.isEmpty())
        row += Clean(m_strWorklistFileName);

    out += QStringLiteral("\r\n") + row;
    const QByteArray bytes = out.toLatin1();
    file->SeekToEnd();
    file->WriteBlock(bytes.constData(), quint32(bytes.size()));
    return 0;
}

int CZarvoDrevaneAssayEngine::ComputeHostMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result,
                                                     int first, int last)
{
    // Without a gating engine the result is left untouched and 6 is returned.
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 6;
    return ComputeLinearMarkerStats(*gating, plot, name, result, first, last);
}
