/*
 * Turns the plot layouts into numbered text keywords and builds them again from such keywords.
 * Writing composes every plot into one text and appends it to the file in a single step. Reading
 * resets the layouts, loads the keyword table and fills plot after plot, or hands over to the
 * converter when the table has no plot count. Both directions share the key builders below, so a
 * suffix changed on one side must be changed on the other. Gates and global markers are stored
 * only as references into the region and gate lists, which therefore have to be filled before
 * plots are read.
 */
#include "gating/CZarvoPlotKeywordCodec.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoLayoutConverter.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoPlotMarkers.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGateLists.h"
#include "gating/ZarvoGatingItems.h"

#include <algorithm>

namespace
{
using Key = QByteArray;

// Plots are numbered from 1 in keywords and from 0 in m_Plots; callers pass the keyword number, p
// + 1.
Key plotKey(int n, const char* suffix)
{
    return CZarvoKeywordWriter::Key("ZRV$PLOT", n, suffix);
}

// The entry number k also counts from 1 and stands between list name and suffix: list
// "HISTOMARKER", k = 3 and suffix "POS" give a key ending in HISTOMARKER3POS.
Key entryKey(int n, const char* list, int k, const char* suffix)
{
    return CZarvoKeywordWriter::Key("ZRV$PLOT", n, list) + QByteArray::number(k) + suffix;
}

// Casting to quint32 keeps the bit pattern of a negative colour. The reader casts back to int, so
// -1 is written as the hex form of 0xffffffff and comes back as -1.
QByteArray hexList(const int* values, int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
    {
        // The comma goes before each value but the first, because ReadPlot splits on commas and
        // takes the field's position as the quadrant number.
        if (i > 0)
            list += ',';
        list += CZarvoKeywordWriter::Hex(quint32(values[i]));
    }
    return list;
}

// The plot reader is lenient, as older data sets need: an absent keyword or a value that is not a number
// reads as the fallback.
int intOr(const CZarvoKeywordReader& in, const Key& key, int fallback)
{
    const QByteArray* value = in.Find(key);
    int number = 0;
    return value && CZarvoKeywordReader::ToInt(*value, number) ? number : fallback;
}

// A text that does not parse gives the same 0 as a stored zero, so callers cannot tell the two
// apart.
quint32 hexOr0(QByteArrayView text)
{
    quint32 number = 0;
    return CZarvoKeywordReader::ToHex(text, number) ? number : 0;
}

quint32 hexOr0(const CZarvoKeywordReader& in, const Key& key)
{
    const QByteArray* value = in.Find(key);
    return value ? hexOr0(*value) : 0;
}

// A CSV statistics selection is 16 bits: anything wider is not one.
quint16 selectionOf(const CZarvoKeywordReader& in, const Key& key)
{
    // Too wide a value is rejected as a whole, not cut to its low bits: 0x10001 reads as 0, not as
    // 1.
    const quint32 value = hexOr0(in, key);
    return value <= 0xffffu ? quint16(value) : quint16(0);
}

// The comma-separated fields of a value, missing and unreadable ones as 0.
std::vector<float> floatFields(const CZarvoKeywordReader& in, const Key& key, int count)
{
    // The result has exactly `count` elements whatever the text holds, so callers index it without
    // a size check. With count 4, "1.5,x,3" gives 1.5, 0, 3, 0; fields past the fourth are
    // ignored.
    std::vector<float> fields(static_cast<std::size_t>(count), 0.0f);
    const QByteArray* value = in.Find(key);
    if (!value)
        return fields;
    const QList<QByteArray> parts = value->split(',');
    for (int i = 0; i < count && i < parts.size(); ++i)
    {
        float number = 0.0f;
        if (CZarvoKeywordReader::ToFloat(parts[i], number))
            fields[static_cast<std::size_t>(i)] = number;
    }
    return fields;
}
// One of a plot's marker lists, slot by slot. A slot without a name stays empty. A global marker is the
// region list's region of that name when isKind takes it; otherwise it is dropped and the later ones move
// up. A local marker is what makeLocal(k) builds, kept only under a name the region rule takes: a marker
// the rule refuses would be out of reach of every operation that takes a name. 1 for a count beyond the
// bound.
template <typename IsKind, typename MakeLocal>
int readMarkerList(const CZarvoKeywordReader& in, const CZarvoRegionGateLists& lists, int n, const char* list,
                   const char* countSuffix, std::vector<ZarvoPlotMarker>& markers, IsKind isKind,
                   MakeLocal makeLocal)
{
    // A negative count passes the bound check and simply skips the loop, so the list gets no
    // entries and the result is 0. The bound is inclusive: 256 entries are read, 257 fail before
    // anything is appended.
    const int entries = intOr(in, plotKey(n, countSuffix), 0);
    if (entries > CZarvoPlotKeywordCodec::kMaxListEntries)
        return 1;
    for (int k = 1; k <= entries; ++k)
    {
        const QByteArray* name = in.Find(entryKey(n, list, k, "NAME"));
        if (!name)
        {
            // The placeholder keeps later markers at their index. With names for entries 1 and 3
            // only, the third still lands at index 2.
            markers.push_back(ZarvoPlotMarker());
            continue;
        }
        const quint16 selection = selectionOf(in, entryKey(n, list, k, "CSVSETTING"));
        if (intOr(in, entryKey(n, list, k, "GLOBAL"), 0) != 0)
        {
            // The pointer starts as null and both kind tests use dynamic_cast, which yields null
            // for null, so a name that leaves it unset is dropped just like a region of the wrong
            // class.
            CZarvoRegion* region = nullptr;
            lists.FindRegion(CZarvoKeywordReader::ToName(*name), region);
            if (isKind(region))
                markers.push_back({region, true, selection});
            continue;
        }
        // makeLocal hands over a newly allocated marker or null. Until it is stored in the list
        // this function has to free it, which is why a refused name leads to the delete below;
        // deleting null does nothing.
        CZarvoRegion* marker = makeLocal(k);
        if (!marker || marker->SetName(CZarvoKeywordReader::ToName(*name)) != 0)
        {
            delete marker;
            markers.push_back(ZarvoPlotMarker());
            continue;
        }
        // No keyword carries the state of a local marker, so it is set here for every one that is
        // kept.
        marker->SetState(true);
        markers.push_back({marker, false, selection});
    }
    return 0;
}
} // namespace

// Only references are kept, so all five objects must outlive the codec. ComposePlot takes a slot
// from `plots` and asks `markers` for that slot's type by index, so both must work on the same
// layouts.
CZarvoPlotKeywordCodec::CZarvoPlotKeywordCodec(CZarvoRegionGatingEngine& engine, CZarvoRegionGateLists& lists,
                                               CZarvoPlotMarkers& markers, CZarvoLayoutConverter& converter,
                                               ZarvoPlotLayouts& plots)
    : m_Engine(engine), m_Lists(lists), m_Markers(markers), m_Converter(converter), m_Plots(plots)
{
}

// The target is opened first because the writer needs its delimiter. Nothing is appended until all
// plots are composed, and the result is that of the final append.
int CZarvoPlotKeywordCodec::WritePlotsFCS(CZarvoFCSFile* file, bool overlays) const
{
    CZarvoKeywordWriter::Target target;
    if (!m_Lists.GetEventRepository() || CZarvoKeywordWriter::OpenTarget(file, true, target) != 0)
        return 1;
    CZarvoKeywordWriter out(target.delimiter);
    out.AddInt("ZRV$NUMPLOTS", kZarvoPlotCount);
    for (int p = 0; p < kZarvoPlotCount; ++p)
        ComposePlot(out, p, overlays);
    return CZarvoKeywordWriter::AppendToText(file, target, out.Text());
}

void CZarvoPlotKeywordCodec::ComposePlot(CZarvoKeywordWriter& out, int p, bool overlays) const
{
    const ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
    const int n = p + 1;
    out.AddInt(plotKey(n, "TYPE"), plot.type);
    out.AddHex(plotKey(n, "CSVSETTING"), plot.csvSelection);
    out.AddInt(plotKey(n, "DOTPLOTXPARAM"), plot.xParam);
    out.AddInt(plotKey(n, "DOTPLOTYPARAM"), plot.yParam);
    out.AddInt(plotKey(n, "HISTOPARAM"), plot.histogramParam);

    // The count covers empty slots as well, though they get no keys of their own. For three slots
    // with the second empty, the count is 3 and only entries 1 and 3 have names; readMarkerList
    // turns the missing name back into an empty slot.
    out.AddInt(plotKey(n, "NUMHISTOMARKERS"), static_cast<qint64>(plot.histogramMarkers.size()));
    for (int k = 1; k <= static_cast<int>(plot.histogramMarkers.size()); ++k)
    {
        const ZarvoPlotMarker& slot = plot.histogramMarkers[static_cast<std::size_t>(k - 1)];
        if (!slot.region)
            continue;
        out.Add(entryKey(n, "HISTOMARKER", k, "NAME"), ZarvoNameOf(slot.region));
        out.AddInt(entryKey(n, "HISTOMARKER", k, "GLOBAL"), slot.global ? 1 : 0);
        const auto* marker = dynamic_cast<const CZarvoHistogramMarker*>(slot.region);
        // A global marker is stored as name, flag and selection only, since reading looks the
        // region up by name. Bounds, label height and colour are written just for a marker that
        // belongs to the plot itself.
        if (!slot.global && marker)
        {
            const float bounds[2] = {marker->GetLowerBound(), marker->GetUpperBound()};
            out.Add(entryKey(n, "HISTOMARKER", k, "POS"),
                    QByteArrayView(CZarvoKeywordWriter::FixedList(bounds, 2)));
            out.AddInt(entryKey(n, "HISTOMARKER", k, "YPOS"), marker->GetLabelHeight());
            int color = 0;
            marker->GetColor(color);
            out.AddHex(entryKey(n, "HISTOMARKER", k, "COLOR"), quint32(color));
        }
        out.AddHex(entryKey(n, "HISTOMARKER", k, "CSVSETTING"), slot.csvSelection);
    }

    out.AddInt(plotKey(n, "NUMDOTPLOTMARKERS"), static_cast<qint64>(plot.dotPlotMarkers.size()));
    for (int k = 1; k <= static_cast<int>(plot.dotPlotMarkers.size()); ++k)
    {
        const ZarvoPlotMarker& slot = plot.dotPlotMarkers[static_cast<std::size_t>(k - 1)];
        if (!slot.region)
            continue;
        // The marker type is looked up by zero-based plot and slot, while the keys use n and k. It
        // is written for global markers too, but the reader consults it only when it builds a
        // local one.
        const int type = m_Markers.GetMarkerType(p, k - 1);
        out.Add(entryKey(n, "DOTPLOTMARKER", k, "NAME"), ZarvoNameOf(slot.region));
        out.AddInt(entryKey(n, "DOTPLOTMARKER", k, "TYPE"), type);
        out.AddInt(entryKey(n, "DOTPLOTMARKER", k, "GLOBAL"), slot.global ? 1 : 0);
        if (!slot.global)
        {
            // An empty position after the casts below means the region is none of the four known
            // shapes; then neither POS nor COLOR is written.
            QByteArray position;
            int color = 0;
            slot.region->GetColor(color);
            QByteArray colorText = CZarvoKeywordWriter::Hex(quint32(color));
            if (const auto* rect = dynamic_cast<const CZarvoRectRegion*>(slot.region))
            {
                float v[4] = {};
                rect->GetRect(v[0], v[1], v[2], v[3]);
                position = CZarvoKeywordWriter::FixedList(v, 4);
            }
            else if (const auto* quadrants = dynamic_cast<const CZarvoQuadstatMarker*>(slot.region))
            {
                // The four centre values must stay in the order in which ReadPlot passes them to
                // SetCentre. This shape has a colour for each quadrant, so the single colour text
                // prepared above is replaced by a list.
                float v[4] = {};
                quadrants->GetCentre(v[0], v[1], v[2], v[3]);
                position = CZarvoKeywordWriter::FixedList(v, 4);
                int colors[CZarvoQuadstatMarker::kQuadrants];
                for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
                    colors[q] = quadrants->GetQuadrantColor(q);
                colorText = hexList(colors, CZarvoQuadstatMarker::kQuadrants);
            }
            else if (const auto* ellipse = dynamic_cast<const CZarvoEllipticalRegion*>(slot.region))
            {
                float v[5] = {};
                ellipse->GetSettings(v[0], v[1], v[2], v[3], v[4]);
                position = CZarvoKeywordWriter::FixedList(v, 5);
            }
            else if (const auto* octagon = dynamic_cast<const CZarvoOctagonalRegion*>(slot.region))
            {
                // Corners are stored as x,y pairs, and GetVertex counts from 1: vertex 0 of the
                // loop is corner 1 in v[0] and v[1], vertex 7 is corner 8 in v[14] and v[15].
                float v[2 * CZarvoOctagonalRegion::kVertices] = {};
                for (int vertex = 0; vertex < CZarvoOctagonalRegion::kVertices; ++vertex)
                    octagon->GetVertex(vertex + 1, v[2 * vertex], v[2 * vertex + 1]);
                position = CZarvoKeywordWriter::FixedList(v, 2 * CZarvoOctagonalRegion::kVertices);
            }
            if (!position.isEmpty())
            {
                out.Add(entryKey(n, "DOTPLOTMARKER", k, "POS"), QByteArrayView(position));
                out.Add(entryKey(n, "DOTPLOTMARKER", k, "COLOR"), QByteArrayView(colorText));
            }
        }
        out.AddHex(entryKey(n, "DOTPLOTMARKER", k, "CSVSETTING"), slot.csvSelection);
    }

    // Gates are stored by their position in the gate list, so the number is only meaningful if the
    // list has the same order when the plots are read. A negative index writes no key, which the
    // reader takes as number -1.
    const int gate = m_Lists.FindGateIndex(plot.gate);
    if (gate >= 0)
        out.AddInt(plotKey(n, "GATE"), gate);
    const int backGate = m_Lists.FindGateIndex(plot.backGate);
    if (backGate >= 0)
        out.AddInt(plotKey(n, "BACKGATE"), backGate);
    out.AddInt(plotKey(n, "PERCENTDOTSTODISPLAY"), plot.percentDotsToDisplay);
    // Without overlays even their counts are left out, and a later read that asks for overlays
    // then finds 0 entries.
    if (overlays)
    {
        out.AddInt(plotKey(n, "NUMHISTOOVERLAY"), static_cast<qint64>(plot.histogramOverlays.size()));
        for (int k = 1; k <= static_cast<int>(plot.histogramOverlays.size()); ++k)
        {
            const ZarvoHistogramOverlay& overlay = plot.histogramOverlays[static_cast<std::size_t>(k - 1)];
            out.AddInt(entryKey(n, "HISTOOVERLAY", k, "DATASET"), overlay.dataset);
            out.AddHex(entryKey(n, "HISTOOVERLAY", k, "LNCOL"), quint32(overlay.lineColor));
            out.AddHex(entryKey(n, "HISTOOVERLAY", k, "FLCOL"), quint32(overlay.fillColor));
        }
        out.AddInt(plotKey(n, "NUMDOTPLOTOVERLAY"), static_cast<qint64>(plot.dotPlotOverlays.size()));
        for (int k = 1; k <= static_cast<int>(plot.dotPlotOverlays.size()); ++k)
        {
            const ZarvoDotplotOverlay& overlay = plot.dotPlotOverlays[static_cast<std::size_t>(k - 1)];
            out.AddInt(entryKey(n, "DOTPLOTOVERLAY", k, "DATASET"), overlay.dataset);
            out.AddHex(entryKey(n, "DOTPLOTOVERLAY", k, "COL"), quint32(overlay.color));
        }
        out.AddInt(plotKey(n, "SHOWOVERLAY"), plot.overlayShown ? 1 : 0);
    }
    out.AddInt(plotKey(n, "HISTOOVERLAP"), plot.histogramMarkersMayOverlap ? 1 : 0);
    out.AddInt(plotKey(n, "SHOWSTAT"), plot.showStatistics ? 1 : 0);
    const auto& window = plot.statisticsWindow;
    out.Add(plotKey(n, "STATWINDOWPOS"),
            QByteArrayView(QByteArray::number(window[0]) + ',' + QByteArray::number(window[1]) + ',' +
                           QByteArray::number(window[2]) + ',' + QByteArray::number(window[3])));
    out.AddInt(plotKey(n, "ZOOMSTATE"), plot.zoom ? 1 : 0);
}

// The reset has to come before ReadPlot, which appends to the marker and overlay lists instead of
// replacing them. Only the presence of the plot count matters: its value is not used, and
// kZarvoPlotCount plots are read in any case, with fallbacks for missing keywords.
int CZarvoPlotKeywordCodec::ReadPlotsFCS(CZarvoFCSFile* file, bool overlays)
{
    if (!m_Lists.GetEventRepository() || !file)
        return 1;
    m_Markers.ResetPlots(overlays);
    CZarvoKeywordReader in;
    in.LoadTable(*file);
    if (!in.Find("ZRV$NUMPLOTS"))
    {
        // The converter works from regions and gates, so `overlays` plays no part here. Its result
        // is passed on to the caller after a failed conversion has been cleared away.
        const int result = m_Converter.ConvertRegionsToPlots(file);
        if (result != 0)
            m_Markers.ResetPlots(true);
        return result;
    }
    for (int p = 0; p < kZarvoPlotCount; ++p)
    {
        if (ReadPlot(in, p, overlays) != 0)
        {
            // Plots before the failing one are already filled and the failing one may be partly
            // read, so the layouts are reset instead of being left half loaded.
            m_Markers.ResetPlots(overlays);
            return 1;
        }
    }
    return 0;
}

// Values from a file are brought into range: a plot type beyond the three types would make every marker
// operation of the plot fail silently, and a parameter beyond the repository's is no axis (-1, as unset).
// Counts of slots and overlay entries are bounded, or a single number could make the reader spin.
int CZarvoPlotKeywordCodec::ReadPlot(const CZarvoKeywordReader& in, int p, bool overlays)
{
    // An early return of 1 leaves this plot partly filled; ReadPlotsFCS does the clearing.
    ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
    const int n = p + 1;
    const int parameters = m_Lists.GetEventRepository()->GetNumParameters();
    const auto parameter = [&](const char* suffix)
    {
        // With 8 parameters in the repository, 7 is kept, while 8 and -3 both become -1.
        const int value = intOr(in, plotKey(n, suffix), -1);
        return value >= 0 && value < parameters ? value : -1;
    };
    // A missing type means no plot, and a number outside the range moves to the nearer end, so one
    // that is too large becomes a histogram plot.
    plot.type =
        std::clamp(intOr(in, plotKey(n, "TYPE"), ZarvoNoPlot), int(ZarvoNoPlot), int(ZarvoHistogramPlot));
    plot.csvSelection = selectionOf(in, plotKey(n, "CSVSETTING"));
    plot.xParam = parameter("DOTPLOTXPARAM");
    plot.yParam = parameter("DOTPLOTYPARAM");
    plot.histogramParam = parameter("HISTOPARAM");
    // The names come from the range-checked parameters and must be known before the lists are
    // read, because the lambdas below attach each new local marker to them.
    const QString xName = m_Markers.ParameterName(plot.xParam);
    const QString yName = m_Markers.ParameterName(plot.yParam);
    const QString histogramName = m_Markers.ParameterName(plot.histogramParam);

    const int histogramRead = readMarkerList(
        in, m_Lists, n, "HISTOMARKER", "NUMHISTOMARKERS", plot.histogramMarkers,
        [](const CZarvoRegion* region)
        { return dynamic_cast<const CZarvoHistogramMarker*>(region) != nullptr; },
        [&](int k) -> CZarvoRegion*
        {
            // The engine and parameter are set before the marker gets its name, which
            // readMarkerList assigns after this lambda returns. Without a POS keyword both bounds
            // become 0.
            auto* marker = new CZarvoHistogramMarker;
            marker->SetEngineAndParameters(&m_Engine, histogramName);
            const std::vector<float> bounds = floatFields(in, entryKey(n, "HISTOMARKER", k, "POS"), 2);
            marker->SetLowerBound(bounds[0]);
            marker->SetUpperBound(bounds[1]);
            marker->SetLabelHeight(intOr(in, entryKey(n, "HISTOMARKER", k, "YPOS"), 0));
            marker->SetColor(int(hexOr0(in, entryKey(n, "HISTOMARKER", k, "COLOR"))));
            return marker;
        });
    if (histogramRead != 0)
        return 1;

    // A global marker may be any region derived from the two-parameter class, whereas a local one
    // must be one of the four shapes in the switch.
    const int dotPlotRead = readMarkerList(
        in, m_Lists, n, "DOTPLOTMARKER", "NUMDOTPLOTMARKERS", plot.dotPlotMarkers,
        [](const CZarvoRegion* region)
        { return dynamic_cast<const CZarvoTwoParameterRegion*>(region) != nullptr; },
        [&](int k) -> CZarvoRegion*
        {
            // All four shapes use the same POS and COLOR keys. TYPE alone decides how many numbers
            // are expected, 4, 4, 5 or 16, and in which order they are applied.
            const Key position = entryKey(n, "DOTPLOTMARKER", k, "POS");
            const Key color = entryKey(n, "DOTPLOTMARKER", k, "COLOR");
            switch (intOr(in, entryKey(n, "DOTPLOTMARKER", k, "TYPE"), 0))
            {
            case ZarvoRectMarkerType:
            {
                auto* rect = new CZarvoRectRegion;
                const std::vector<float> v = floatFields(in, position, 4);
                rect->SetEngineAndParameters(&m_Engine, xName, yName);
                rect->SetRect(v[0], v[1], v[2], v[3]);
                rect->SetColor(int(hexOr0(in, color)));
                return rect;
            }
            case ZarvoQuadstatMarkerType:
            {
                auto* quadrants = new CZarvoQuadstatMarker;
                const std::vector<float> v = floatFields(in, position, 4);
                quadrants->SetEngineAndParameters(&m_Engine, xName, yName);
                // A centre the arms refuse is refused here too, as when the marker is added by hand.
                if (quadrants->SetCentre(v[0], v[1], v[2], v[3]) != 0)
                {
                    // The marker has not been handed to readMarkerList yet, so it is freed here.
                    // Returning null leaves an empty slot, and later markers keep their index.
                    delete quadrants;
                    return nullptr;
                }
                // Quadrants without a field of their own get colour 0: a single colour sets
                // quadrant 0 and leaves the rest at 0.
                const QByteArray* colors = in.Find(color);
                const QList<QByteArray> parts = colors ? colors->split(',') : QList<QByteArray>();
                for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
                    quadrants->SetQuadrantColor(q, q < parts.size() ? int(hexOr0(parts[q])) : 0);
                return quadrants;
            }
            case ZarvoEllipticalMarkerType:
            {
                // The five values go to SetSettings in the order in which GetSettings delivered
                // them to ComposePlot.
                auto* ellipse = new CZarvoEllipticalRegion;
                const std::vector<float> v = floatFields(in, position, 5);
                ellipse->SetEngineAndParameters(&m_Engine, xName, yName);
                ellipse->SetSettings(v[0], v[1], v[2], v[3], v[4]);
                ellipse->SetColor(int(hexOr0(in, color)));
                return ellipse;
            }
            case ZarvoOctagonalMarkerType:
            {
                // Every corner is overwritten, so the default shape of a new octagon never shows
                // through; without a POS keyword all eight corners lie at 0,0.
                auto* octagon = new CZarvoOctagonalRegion;
                const std::vector<float> v = floatFields(in, position, 2 * CZarvoOctagonalRegion::kVertices);
                octagon->SetEngineAndParameters(&m_Engine, xName, yName);
                for (int vertex = 0; vertex < CZarvoOctagonalRegion::kVertices; ++vertex)
                    octagon->SetVertex(vertex + 1, v[static_cast<std::size_t>(2 * vertex)],
                                       v[static_cast<std::size_t>(2 * vertex + 1)]);
                octagon->SetColor(int(hexOr0(in, color)));
                return octagon;
            }
            // A missing or unknown type builds nothing, and readMarkerList keeps an empty slot in
            // its place.
            default:
                return nullptr;
            }
        });
    if (dotPlotRead != 0)
        return 1;

    // The pointer stays null unless GetGateAt sets it, and a missing keyword asks for gate -1. The
    // gate belongs to the lists; the plot merely points to it.
    const auto gateNumbered = [&](const char* suffix) -> CZarvoGate*
    {
        const int number = intOr(in, plotKey(n, suffix), -1);
        CZarvoGate* gate = nullptr;
        m_Lists.GetGateAt(number, gate);
        return gate;
    };
    plot.gate = gateNumbered("GATE");
    plot.backGate = gateNumbered("BACKGATE");
    // A stored 150 becomes 100 and a negative value 0; a missing keyword also gives 0.
    plot.percentDotsToDisplay = std::clamp(intOr(in, plotKey(n, "PERCENTDOTSTODISPLAY"), 0), 0, 100);

    if (overlays)
    {
        // Both counts are checked before either list is filled. A negative count adds no entries,
        // and each unreadable field within an entry becomes 0.
        const int histogramEntries = intOr(in, plotKey(n, "NUMHISTOOVERLAY"), 0);
        const int dotPlotEntries = intOr(in, plotKey(n, "NUMDOTPLOTOVERLAY"), 0);
        if (histogramEntries > kMaxListEntries || dotPlotEntries > kMaxListEntries)
            return 1;
        for (int k = 1; k <= histogramEntries; ++k)
            plot.histogramOverlays.push_back({intOr(in, entryKey(n, "HISTOOVERLAY", k, "DATASET"), 0),
                                              int(hexOr0(in, entryKey(n, "HISTOOVERLAY", k, "LNCOL"))),
                                              int(hexOr0(in, entryKey(n, "HISTOOVERLAY", k, "FLCOL")))});
        for (int k = 1; k <= dotPlotEntries; ++k)
            plot.dotPlotOverlays.push_back({intOr(in, entryKey(n, "DOTPLOTOVERLAY", k, "DATASET"), 0),
                                            int(hexOr0(in, entryKey(n, "DOTPLOTOVERLAY", k, "COL")))});
        // The flag is only ever switched on here; if the keyword is missing or 0, the value from
        // before the read stays.
        if (intOr(in, plotKey(n, "SHOWOVERLAY"), 0) != 0)
            plot.overlayShown = true;
    }

    // A missing keyword means that markers may overlap, while one that is present but unreadable
    // counts as 0 and forbids it. The separate Find is needed because intOr alone cannot treat the
    // two cases differently.
    plot.histogramMarkersMayOverlap =
        !in.Find(plotKey(n, "HISTOOVERLAP")) || intOr(in, plotKey(n, "HISTOOVERLAP"), 0) != 0;
    plot.showStatistics = intOr(in, plotKey(n, "SHOWSTAT"), 0) != 0;
    // Without the keyword the window keeps its present values. "10,20" replaces the first two and
    // leaves the last two alone.
    if (const QByteArray* window = in.Find(plotKey(n, "STATWINDOWPOS")))
    {
        const QList<QByteArray> parts = window->split(',');
        for (int i = 0; i < 4 && i < parts.size(); ++i)
        {
            // An empty third or fourth field counts as not given, so "10,20,," has the same effect
            // as "10,20". Other text that is not a number sets its field to 0.
            if (i >= 2 && parts[i].isEmpty())
                continue;
            int number = 0;
            plot.statisticsWindow[static_cast<std::size_t>(i)] =
                CZarvoKeywordReader::ToInt(parts[i], number) ? number : 0;
        }
        // A lone value such as "10" sets the first field, and the second becomes 0 instead of
        // keeping its earlier value.
        if (parts.size() < 2)
            plot.statisticsWindow[1] = 0;
    }
    // Unlike the statistics flag, which falls back to false, a missing zoom keyword leaves the
    // current zoom setting in place.
    if (in.Find(plotKey(n, "ZOOMSTATE")))
        plot.zoom = intOr(in, plotKey(n, "ZOOMSTATE"), 0) != 0;
    return 0;
}
