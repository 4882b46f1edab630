// One result CSV row per sample: the sample columns, an engine's own columns and the instrument trailer.
#include "engine/CZarvoAssayEngine.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoGatingStats.h"
#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString DateText(qint64 seconds)
{
    const QDate d = QDateTime::fromSecsSinceEpoch(seconds).date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString TimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).time().toString(QStringLiteral("HH:mm:ss"));
}

// printf in the C locale, which the test main and the programs set.
template <typename... Args>
QString Format(const char* pattern, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return QString::fromLatin1(buffer);
}

// A cell holding free text: commas become semicolons; what still needs it (a quote, a line break) is
// quoted as a whole, leading blank included, so that the row keeps its cells.
QString Cell(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
}

// The trailer columns: group title, column title, and for gain columns the run driver's PMT index.
enum class Kind
{
    Fixed,
    FscGain,
    FscFineGain,
    SscGain,
    SscFineGain,
    PmtGain,
    Compensation,
    Threshold,
};
struct TrailerColumn
{
    const char* group;
    const char* title;
    Kind kind;
    int pmt;
};
const TrailerColumn kTrailer[37] = {
    {"", "Cells/\xB5L", Kind::Fixed, -1},
    {"", "Total Volume (\xB5L)", Kind::Fixed, -1},
    {"", "Acquisition Time (s)", Kind::Fixed, -1},
    {"", "Date of Acquisition", Kind::Fixed, -1},
    {"", "Time of Acquisition", Kind::Fixed, -1},
    {"", "Date of Analysis", Kind::Fixed, -1},
    {"", "Time of Analysis", Kind::Fixed, -1},
    {"", "FSC Gain", Kind::FscGain, -1},
    {"", "FSC Fine Gain", Kind::FscFineGain, -1},
    {"", "SSC Gain", Kind::SscGain, -1},
    {"", "SSC Fine Gain", Kind::SscFineGain, -1},
    {"Gains", "SSC", Kind::PmtGain, 3},
    {"", "GRN", Kind::PmtGain, 2},
    {"", "YEL", Kind::PmtGain, 0},
    {"", "RED", Kind::PmtGain, 1},
    {"", "NIR", Kind::PmtGain, 4},
    {"", "RED2", Kind::PmtGain, 5},
    {"", "NIR2", Kind::PmtGain, 6},
    {"Compensation", "GRN - %YEL", Kind::Compensation, -1},
    {"", "YEL - %GRN", Kind::Compensation, -1},
    {"", "RED - %YEL", Kind::Compensation, -1},
    {"", "YEL - %RED", Kind::Compensation, -1},
    {"", "RED - %NIR", Kind::Compensation, -1},
    {"", "NIR - %RED", Kind::Compensation, -1},
    {"", "YEL - %NIR", Kind::Compensation, -1},
    {"", "NIR - %YEL", Kind::Compensation, -1},
    {"", "GRN - %RED", Kind::Compensation, -1},
    {"", "RED - %GRN", Kind::Compensation, -1},
    {"", "GRN - %NIR", Kind::Compensation, -1},
    {"", "NIR - %GRN", Kind::Compensation, -1},
    {"", "Threshold Parameter", Kind::Threshold, -1},
    {"", "Threshold Value", Kind::Threshold, -1},
    {"", "Flow Rate (\xB5L/s)", Kind::Threshold, -1},
    {"", "High Concentration Warning Trigger", Kind::Fixed, -1},
    {"", "# of Errors & Warnings", Kind::Fixed, -1},
    {"", "User Login Name", Kind::Fixed, -1},
    {"", "User Full Name", Kind::Fixed, -1},
};

// The eighteen compensation columns of the eight-channel instruments, after column 29.
const char* const kExtraCompensation[18] = {
    "RED2 - %YEL", "YEL - %RED2", "RED2 - %RED", "RED - %RED2", "RED2 - %GRN", "GRN - %RED2",
    "RED2 - %NIR", "NIR - %RED2", "RED2 - %NIR2", "NIR2 - %RED2", "NIR2 - %YEL", "YEL - %NIR2",
    "NIR2 - %RED", "RED - %NIR2", "NIR2 - %GRN", "GRN - %NIR2", "NIR2 - %NIR", "NIR - %NIR2"};

// Columns left out per instrument type. Types outside 1 to 7 (the fourteen-channel instruments among
// them) get the columns their values fill: FSC gain and fine gain, the YEL and RED gains and no
// compensation, so that every title has its value.
std::set<int> LeftOut(int type)
{
    switch (type)
    {
    case 1: return {9, 10, 11, 12, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29};
    case 2: return {9, 10, 11, 15, 16, 17, 22, 23, 24, 25, 28, 29};
    case 3: return {11, 12, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29};
    case 4: return {9, 10, 15, 16, 17, 22, 23, 24, 25, 28, 29};
    case 5: return {9, 10, 16, 17};
    case 6: return {9, 10, 11, 16, 17};
    case 7: return {8, 9, 10};
    default: return {9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    }
}

// Colour-correction matrix index of a colour for the instrument type; -1 when the type has none.
int ColourIndex(int type, const QString& colour)
{
    static const char* const kColours[] = {"GRN", "YEL", "RED", "NIR", "RED2", "NIR2"};
    static const int kSmall[] = {0, 2, 1, -1, -1, -1};
    static const int kSix[] = {1, 3, 2, 0, -1, -1};
    static const int kEight[] = {3, 5, 4, 2, 1, 0};
    const int* table = type >= 1 && type <= 4 ? kSmall : type == 5 || type == 6 ? kSix : type == 7 ? kEight : nullptr;
    for (int i = 0; i < 6; ++i)
        if (table && colour == QLatin1String(kColours[i]))
            return table[i];
    return -1;
}

// Marker geometry is shown in whole units; an exact half rounds down. Values a file brought in may be
// anything, so what no int can hold is clamped rather than converted blindly.
int Rounded(float value)
{
    if (!std::isfinite(value))
        return 0;
    const double lower = std::floor(double(value));
    const double rounded = double(value) - lower > 0.5 ? std::ceil(double(value)) : lower;
    return int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

// The three lines of a row. A block's group title sits in the cell of its first column and is dropped
// when the block has no column, so that a title never merges into the next block's cell.
struct Lines
{
    bool titles = false;
    QString group;
    QString title;
    QString row;
    QString pending;

    void Begin(const QString& groupTitle) { pending = groupTitle; }
    void Add(int cells, const char* columnTitles, const QString& value)
    {
        if (titles)
        {
            group += Cell(pending) + QString(cells, QLatin1Char(','));
            title += QLatin1String(columnTitles);
        }
        pending.clear();
        row += value;
    }
};

// What a statistics mask prints for one plot, marker or quadrant, in the order of the result file.
struct StatsContext
{
    bool pair = true;  // dot plots show X and Y, histograms X only
    bool gated = false;
    double dilution = 0.0;
    double volume = 0.0;
};

void AddStatColumns(Lines& lines, quint16 mask, const StatsContext& context, qint32 count, float percentTotal,
                    float percentGated, const float x[4], const float y[4])
{
    // x and y: geometric mean, arithmetic mean, median, %CV.
    static const char* const kPairTitles[4] = {"X-Geometric Mean,Y-Geometric Mean,", "X-Arithmetic Mean,Y-Arithmetic Mean,",
                                               "X-Median,Y-Median,", "X-%CV,Y-%CV,"};
    static const char* const kSingleTitles[4] = {"X-Geometric Mean,", "X-Arithmetic Mean,", "X-Median,", "X-%CV,"};
    static const quint16 kBits[4] = {ZarvoStatGeometricMean, ZarvoStatMean, ZarvoStatMedian, ZarvoStatCV};
    if (mask & ZarvoStatCount)
        lines.Add(1, "Count,", Format("%d,", int(count)));
    if (mask & ZarvoStatPercentTotal)
        lines.Add(1, "%Total,", Format("%.2f,", double(percentTotal)));
    if (mask & ZarvoStatPercentGated)
        lines.Add(1, "%Gated,", context.gated ? Format("%.2f,", double(percentGated)) : QStringLiteral("---,"));
    for (int i = 0; i < 4; ++i)
    {
        if (!(mask & kBits[i]))
            continue;
        // Geometric means print as the record holds them; the others have no value without events.
        const bool none = count == 0 && i != 0;
        const QString value = context.pair ? (none ? QStringLiteral("---,---,") : Format("%.2f, %.2f,", double(x[i]), double(y[i])))
                                           : (none ? QStringLiteral("---,") : Format("%.2f,", double(x[i])));
        lines.Add(context.pair ? 2 : 1, context.pair ? kPairTitles[i] : kSingleTitles[i], value);
    }
    if (mask & ZarvoStatConcentration)
        lines.Add(1, "Cells/mL,",
                  Format("%.2f,", context.volume > 0.0 ? context.dilution * double(count) * 1000.0 / context.volume : 0.0));
}

void AddStatColumns(Lines& lines, quint16 mask, const StatsContext& context, const ZarvoMarkerStats& s)
{
    const float x[4] = {s.xGeometricMean, s.xMean, s.xMedian, s.xCV};
    const float y[4] = {s.yGeometricMean, s.yMean, s.yMedian, s.yCV};
    AddStatColumns(lines, mask, context, s.count, s.percentOfTotal, s.percentOfGated, x, y);
}

QString FirstParameterName(CZarvoEventRepository* repository, int parameter)
{
    QString longName;
    QString shortName;
    if (repository)
        repository->GetParameterName(parameter, longName, shortName);
    return longName;
}

// One marker's columns: statistics per quadrant or for the whole marker, then its position.
void WriteCSVForMarker(CZarvoRegionGatingEngine& gating, int plot, const ZarvoCSVMarkerRequest& marker,
                       StatsContext context, Lines& lines)
{
    QString name;
    if (gating.GetMarkerName(plot, marker.slot, name) != 0)
        return;
    const quint16 mask = marker.selection;
    const QString& shown = name;
    ZarvoMarkerStatsResult result;
    gating.ComputeMarkerStats(plot, name, result, 0, -1);

    if (marker.markerType == ZarvoQuadstatMarkerType)
    {
        static const char* const kQuadrants[4] = {"LL", "LR", "UL", "UR"};
        const ZarvoQuadrantStats& q = result.quadrant;
        for (int i = 0; i < 4; ++i)
        {
            lines.Begin(QStringLiteral("%1 - %2 (Plot%3)").arg(shown, QLatin1String(kQuadrants[i])).arg(plot + 1));
            const float x[4] = {q.xGeometricMean[i], q.xMean[i], q.xMedian[i], q.xCV[i]};
            const float y[4] = {q.yGeometricMean[i], q.yMean[i], q.yMedian[i], q.yCV[i]};
            AddStatColumns(lines, mask, context, q.count[i], q.percentOfTotal[i], q.percentOfGated[i], x, y);
        }
        if (mask & ZarvoStatPosition)
        {
            float x = 0, y = 0, a = 0, b = 0;
            gating.GetQuadstatMarkerPos(plot, name, x, y, a, b);
            lines.Begin(QStringLiteral("%1 - (Plot%2)").arg(shown).arg(plot + 1));
            lines.Add(4, "X,Y,Angle1,Angle2,",
                      Format("%d, %d, %d, %d,", Rounded(x), Rounded(y), Rounded(a), Rounded(b)));
        }
        lines.pending.clear();
        return;
    }

    lines.Begin(QStringLiteral("%1 (Plot%2)").arg(shown).arg(plot + 1));
    context.pair = marker.markerType != ZarvoHistogramMarkerType;
    AddStatColumns(lines, mask, context, result.single);
    if (mask & ZarvoStatPosition)
    {
        switch (marker.markerType)
        {
        case ZarvoRectMarkerType:
        {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            gating.GetRectMarkerPos(plot, name, x1, y1, x2, y2);
            lines.Add(4, "X1,X2,Y1,Y2,", Format("%d, %d, %d, %d,", Rounded(x1), Rounded(x2), Rounded(y1), Rounded(y2)));
            break;
        }
        case ZarvoEllipticalMarkerType:
        {
            float cx = 0, cy = 0, a = 0, b = 0, degrees = 0;
            gating.GetEllipticalMarkerPos(plot, name, cx, cy, a, b, degrees);
            lines.Add(5, "X,Y,Major Axis,Minor Axis,Angle,",
                      Format("%d, %d, %d, %d, %d,", Rounded(cx), Rounded(cy), Rounded(a), Rounded(b), Rounded(degrees)));
            break;
        }
        case ZarvoOctagonalMarkerType:
        {
            std::array<float, 16> v{};
            gating.GetOctagonalMarkerPos(plot, name, v);
            QString value;
            for (std::size_t i = 0; i < 8; ++i)
                value += Format("%d;%d,", Rounded(v[i]), Rounded(v[i + 8]));
            lines.Add(8, "Vertex1,Vertex2,Vertex3,Vertex4,Vertex5,Vertex6,Vertex7,Vertex8,", value);
            break;
        }
        case ZarvoHistogramMarkerType:
        {
            float lower = 0, upper = 0;
            gating.GetHistogramMarkerPos(plot, name, lower, upper);
            lines.Add(2, "Lower Bound,Upper Bound,", Format("%d, %d,", Rounded(lower), Rounded(upper)));
            break;
        }
        default:
            break;
        }
    }
    lines.pending.clear();
}

// Plot and marker columns of every plot the user asked statistics of.
void WritePlotColumns(CZarvoRegionGatingEngine& gating, CZarvoEventRepository* repository,
                      const std::vector<ZarvoCSVPlotRequest>& requests, StatsContext context, Lines& lines)
{
    for (const ZarvoCSVPlotRequest& request : requests)
    {
        if (request.plotType == ZarvoNoPlot)
            continue;
        const int plot = request.plot;
        const bool dots = request.plotType == ZarvoDotPlot;
        lines.Begin(QStringLiteral("Plot%1").arg(plot + 1));
        if (dots)
        {
            int x = -1, y = -1;
            gating.GetDotPlotParams(plot, x, y);
            lines.Add(2, "Type,Params,",
                      QStringLiteral("DotPlot,") +
                          Cell(FirstParameterName(repository, x) + QStringLiteral(" vs ") + FirstParameterName(repository, y)) +
                          QLatin1Char(','));
        }
        else
        {
            int p = -1;
            gating.GetHistogramParam(plot, p);
            lines.Add(2, "Type,Params,", QStringLiteral("Histogram,") + Cell(FirstParameterName(repository, p)) + QLatin1Char(','));
        }
        QString gate;
        gating.GetPlotGateName(plot, gate);
        context.gated = !gate.isEmpty();
        lines.Add(1, "Gated On,", context.gated ? Cell(gate) + QLatin1Char(',') : QStringLiteral("All Events,"));
        if (request.selection != 0)
        {
            ZarvoMarkerStats stats;
            gating.ComputePlotStats(plot, quint16(request.selection | ZarvoStatCount), stats, 0, -1);
            context.pair = dots;
            AddStatColumns(lines, request.selection, context, stats);
        }
        for (const ZarvoCSVMarkerRequest& marker : request.markers)
            WriteCSVForMarker(gating, plot, marker, context, lines);
    }
}

// The settings list as text, to tell whether the column layout changed since the last row.
QString LayoutKey(const std::vector<ZarvoCSVPlotRequest>& requests)
{
    QString key;
    for (const ZarvoCSVPlotRequest& r : requests)
    {
        key += QStringLiteral("%1,%2,%3,%4:").arg(r.plot).arg(r.plotType).arg(r.selection).arg(r.markers.size());
        for (const ZarvoCSVMarkerRequest& m : r.markers)
            key += QStringLiteral("%1,%2,%3;").arg(m.slot).arg(m.markerType).arg(m.selection);
        key += QLatin1Char('|');
    }
    return key;
}
} // namespace

void CZarvoAssayEngine::GetAssaySpecificCSVStats(QString& titles, QString& values)
{
    titles.clear();
    values.clear();
}

int CZarvoAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file)
        return 1;
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    CZarvoRunDriver* run = GetRunDriver();
    CZarvoEventDetection* detection = m_pEventDetection;
    const int type = m_shInstrumentType;

    // Titles are due again whenever the plot and marker columns change.
    bool titles = false;
    std::vector<ZarvoCSVPlotRequest> requests;
    int requestCount = 0;
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->GetCSVStatRequests(requests, requestCount);
    const QString layout = LayoutKey(requests);
    if ((m_bCSVLayoutKnown || !requests.empty()) && (!m_bCSVLayoutKnown || layout != m_strCSVLayout))
    {
        m_strCSVLayout = layout;
        m_bCSVLayoutKnown = true;
        titles = true;
    }

    QString assayTitles;
    QString assayValues;
    GetAssaySpecificCSVStats(assayTitles, assayValues);
    if (assayTitles != m_strCSVAssayTitles)
    {
        m_strCSVAssayTitles = assayTitles;
        titles = true;
    }

    QString preamble;
    if (file->GetLength() == 0)
    {
        titles = true;
        QString serial;
        if (m_pInstrumentDriver)
            m_pInstrumentDriver->GetSerialNumber(serial);
        QString name;
        QString version;
        GetDisplayName(name);
        GetVersion(version);
        // Each preamble line is one cell.
        preamble = QStringLiteral("Current Date - ") + DateText(ZarvoClock::WallSeconds()) + QStringLiteral("\r\n") +
                   Cell(QStringLiteral("Instrument Serial Number - ") + serial) + QStringLiteral("\r\n") +
                   Cell(QStringLiteral("Software Name - ") + name +
                        (m_bAutomationMode ? QStringLiteral(" for ZarvoLink Automation Server") : QString())) +
                   QStringLiteral("\r\n") + Cell(QStringLiteral("Version Number - ") + version) + QStringLiteral("\r\n");
        if (m_bAutomationMode)
            preamble += Cell(QStringLiteral("Plate Barcode - ") + m_strPlateBarcode) + QStringLiteral("\r\n");
    }

    QString group;
    QString title;
    QString row;
    if (titles)
    {
        group = QStringLiteral(",,,,,,,");
        title = QStringLiteral("Sample Number,Sample ID,Number of Events,Termination Count,Count Gate,Dilution "
                               "Factor,Original Volume,");
    }
    const int events = repository ? repository->GetNumEvents() : 0;
    long count = 0;
    QString gateName;
    if (GetTerminationCount(count, gateName) != 0)
    {
        count = events;
        gateName = QStringLiteral("---");
    }
    row = Format(" %d,", m_nSampleCounter) + Cell(QLatin1Char(' ') + m_strSampleID) + Format(", %d, %ld,", events, count) +
          Cell(QLatin1Char(' ') + gateName) + Format(", %.2f, %.2f,", double(m_fDilutionFactor), double(m_fOriginalVolume));

    if (m_pRegionGatingEngine && !requests.empty())
    {
        Lines lines;
        lines.titles = titles;
        StatsContext context;
        context.dilution = double(m_fDilutionFactor);
        context.volume = double(CalculateFlowVolume());
        WritePlotColumns(*m_pRegionGatingEngine, repository, requests, context, lines);
        group += lines.group;
        title += lines.title;
        row += lines.row;
    }

    if (!assayTitles.isEmpty())
    {
        if (titles)
        {
            group += QStringLiteral(" ,").repeated(assayTitles.count(QLatin1Char(',')));
            title += assayTitles;
        }
        row += assayValues;
    }

    // Trailer titles: one per present column, and for eight-channel instruments the extra compensation
    // columns right after column 29.
    const std::set<int> leftOut = LeftOut(type);
    std::vector<QString> compensationTitles;
    for (int column = 0; column < 37; ++column)
    {
        if (leftOut.count(column))
            continue;
        const TrailerColumn& c = kTrailer[column];
        if (c.kind == Kind::Compensation)
            compensationTitles.push_back(QLatin1String(c.title));
        if (titles)
        {
            group += QString::fromLatin1(c.group) + QLatin1Char(',');
            title += QString::fromLatin1(c.title) + QLatin1Char(',');
        }
        if (column == 29 && type == 7)
        {
            for (const char* extra : kExtraCompensation)
            {
                compensationTitles.push_back(QLatin1String(extra));
                if (titles)
                {
                    group += QStringLiteral(" ,");
                    title += QString::fromLatin1(extra) + QLatin1Char(',');
                }
            }
        }
    }
    if (titles)
    {
        if (m_pActiveWorklist)
            m_pActiveWorklist->GetWorklistFileName(m_strWorklistFileName);
        if (!m_strWorklistFileName.isEmpty())
            title += QStringLiteral(" WorkList");
    }

    // Trailer values, in the order of the titles.
    const float volume = CalculateFlowVolume();
    qint64 stamp = 0;
    if (repository)
        repository->GetTimeStamp(stamp);
    m_llAnalysisTime = std::max(m_llAnalysisTime, stamp);
    row += Format(" %.2f, %.2f, %.1f,", volume != 0.0f ? double(events) / double(volume) : 0.0, double(volume),
                  double(CalculateFlowDuration()) / 1000.0);
    row += QStringLiteral(" %1, %2, %3, %4,")
               .arg(DateText(stamp), TimeText(stamp), DateText(m_llAnalysisTime), TimeText(m_llAnalysisTime));

    const bool gains = m_pInstrumentDriver && run && detection;
    int fscGain = 0;
    int fscFine = 0;
    if (gains)
    {
        run->GetPDGain(0, fscGain);
        const int fscChannel = type == 4 ? 4 : type == 5 || type == 6 ? 5 : 3;
        fscFine = detection->GetSoftwareFineGain(fscChannel);
    }
    const auto pmtGain = [run](int pmt) {
        int gain = 0;
        if (run)
            run->GetPMGain(pmt, gain);
        return run ? std::pow(2.0, gain / 16.0) : 0.0;
    };
    for (int column = 7; column < 30; ++column)
    {
        if (leftOut.count(column))
            continue;
        const TrailerColumn& c = kTrailer[column];
        switch (c.kind)
        {
        case Kind::FscGain:
            row += type == 7 ? Format(" %.1f,", std::pow(2.0, fscGain / 16.0)) : Format(" %d,", fscGain);
            break;
        case Kind::FscFineGain:
            row += Format(" %d%%,", fscFine);
            break;
        case Kind::SscGain:
        {
            int g = 0;
            if (run)
                run->GetPDGain(1, g);
            row += Format(" %d,", run ? int(std::pow(2.0, g - 1)) : 0);
            break;
        }
        case Kind::SscFineGain:
            row += Format(" %d%%,", detection ? detection->GetSoftwareFineGain(0) : 0);
            break;
        case Kind::PmtGain:
            row += Format(" %.1f,", pmtGain(c.pmt));
            break;
        default: // compensation follows below, in the order of its titles
            break;
        }
    }
    // Compensation values follow the gains, one per compensation title: "A - %B" is element (A, B).
    for (const QString& t : compensationTitles)
    {
        const int separator = t.indexOf(QLatin1String(" - %"));
        const int rowIndex = ColourIndex(type, t.left(separator));
        const int columnIndex = ColourIndex(type, t.mid(separator + 4));
        const float element = detection && rowIndex >= 0 && columnIndex >= 0
                                  ? detection->GetColorCorrectionMatrixElement(rowIndex, columnIndex)
                                  : 0.0f;
        row += Format(" %2.1f,", -100.0 * double(element));
    }

    QString threshold = QStringLiteral("-?~");
    long masterThreshold = 0;
    if (detection)
    {
        masterThreshold = detection->GetMasterThreshold();
        int parameter = -1;
        if (repository && repository->GetParamsForChannel(detection->GetMasterChannel(), parameter) == 0 && parameter >= 0)
        {
            QString longName;
            QString shortName;
            threshold = repository->GetParameterName(parameter, longName, shortName) == 0 ? shortName
                                                                                           : QStringLiteral("-ERR-");
        }
    }
    row += Cell(QLatin1Char(' ') + threshold) +
           Format(", %d, %.2f,", int(qint16(masterThreshold & 0xFFFF)), double(CalculateFlowRate()));
    row += Format(" %ld,", m_lnHighConcentrationTrigger);
    bool available = false;
    long errors = 0;
    GetNumErrorWarnings(available, errors);
    row += available ? Format(" %ld,", errors) : QStringLiteral(" ---,");
    row += Cell(QLatin1Char(' ') + m_strUserName) + QLatin1Char(',') + Cell(QLatin1Char(' ') + m_strFullUserName) +
           QLatin1Char(',');
    if (!m_strWorklistFileName.isEmpty())
        row += Cell(m_strWorklistFileName);

    QString out = preamble;
    if (!group.isEmpty())
        out += QStringLiteral("\r\n\r\n") + group + QStringLiteral("\r\n") + title;
    out += QStringLiteral("\r\n") + row;
    const QByteArray bytes = out.toLatin1();
    file->SeekToEnd();
    file->WriteBlock(bytes.constData(), quint32(bytes.size()));
    return 0;
}
