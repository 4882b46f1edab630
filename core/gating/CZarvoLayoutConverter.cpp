#include "gating/CZarvoLayoutConverter.h"

#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRegionGateLists.h"
#include "gating/CZarvoTwoParameterRegion.h"
#include "gating/ZarvoGatingItems.h"

#include <QStringList>

#include <map>

// Older data sets name their plots' regions and gates ("Plot 2: Rectangular Region"). Everything the
// conversion needs is looked up before anything changes: a conversion given up half way would leave
// quadrant markers owning lines that the region list still holds, and the plots reset after the failure
// would free them under the list.

namespace
{
const QString kFerrowin = QStringLiteral("FERROWIN");
const QString kMultiDrevane = QStringLiteral("MULTIDREVEANE");
const QString kEventsOfInterest = QStringLiteral("Events of Interest");

QString plotName(int n, const char* rest)
{
    return QStringLiteral("Plot %1: ").arg(n) + QLatin1String(rest);
}

QString keywordText(const CZarvoFCSFile* file, const QString& keyword)
{
    QString value;
    if (file && file->GetKeywordValue(keyword, value) != 0)
        value.clear();
    return value;
}

void addGlobal(std::vector<ZarvoPlotMarker>& markers, CZarvoRegion* region)
{
    markers.push_back({region, true, 0});
}

// A local quadrant marker that takes the two axis regions over.
CZarvoQuadstatMarker* newQuadrantMarker(CZarvoRegionGatingEngine& engine, const QString& name,
                                        CZarvoDotPlotMarker* xAxis, CZarvoDotPlotMarker* yAxis)
{
    auto* quadrants = new CZarvoQuadstatMarker;
    quadrants->SetName(name);
    quadrants->AttachLines(&engine, xAxis, yAxis);
    const int colors[CZarvoQuadstatMarker::kQuadrants] = {0x808000, 0xff0000, 0x800080, 0xff00ff};
    for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
        quadrants->SetQuadrantColor(q, colors[q]);
    return quadrants;
}

// The regions named as the tidy step drops them; plot N's histogram markers and shapes.
QStringList oldMarkerRegionNames(bool multiDrevane)
{
    QStringList names = {plotName(1, "Histogram"), plotName(1, "Rectangular Region"),
                         plotName(1, "Elliptical Region"), plotName(1, "Octagonal Region")};
    for (int n = 2; n <= 3; ++n)
    {
        for (const char* rest : {"Histogram Marker 1", "Histogram Marker 2", "Histogram Marker 3",
                                 "Rectangular Region", "Elliptical Region", "Octagonal Region"})
            names << plotName(n, rest);
    }
    if (multiDrevane)
        names << kEventsOfInterest;
    return names;
}
} // namespace

CZarvoLayoutConverter::CZarvoLayoutConverter(CZarvoRegionGatingEngine& engine, CZarvoRegionGateLists& lists,
                                             ZarvoPlotLayouts& plots)
    : m_Engine(engine), m_Lists(lists), m_Plots(plots)
{
}

int CZarvoLayoutConverter::ConvertRegionsToPlots(CZarvoFCSFile* file)
{
    const QString assay = keywordText(file, QStringLiteral("ZRV$ASSAYTYPE"));
    if (assay.contains(kFerrowin))
        return 0;
    const int result = assay.contains(kMultiDrevane) ? ConvertMultiDrevaneLayout() : ConvertGeneralLayout();
    if (result == 0)
        TidyConvertedLayout(file);
    return result;
}

// A region of the wrong class under an old name counts as missing: a histogram marker must be one, and
// the rectangles must have two parameters.
int CZarvoLayoutConverter::ConvertGeneralLayout()
{
    const auto find = [this](const QString& name)
    {
        CZarvoRegion* region = nullptr;
        m_Lists.FindRegion(name, region);
        return region;
    };
    auto* histogram1 = dynamic_cast<CZarvoHistogramMarker*>(find(plotName(1, "Histogram")));
    auto* rect1 = dynamic_cast<CZarvoTwoParameterRegion*>(find(plotName(1, "Rectangular Region")));
    CZarvoHistogramMarker* firstMarker[2] = {};
    CZarvoTwoParameterRegion* rect[2] = {};
    for (int n = 2; n <= 3; ++n)
    {
        firstMarker[n - 2] = dynamic_cast<CZarvoHistogramMarker*>(find(plotName(n, "Histogram Marker 1")));
        rect[n - 2] = dynamic_cast<CZarvoTwoParameterRegion*>(find(plotName(n, "Rectangular Region")));
    }
    if (!histogram1 || !rect1 || !firstMarker[0] || !firstMarker[1] || !rect[0] || !rect[1])
        return 1;

    const auto addShapes = [&](ZarvoPlotLayout& plot, int n)
    {
        for (const char* rest : {"Elliptical Region", "Octagonal Region"})
        {
            auto* shape = dynamic_cast<CZarvoTwoParameterRegion*>(find(plotName(n, rest)));
            if (shape && ZarvoIsActive(shape))
            {
                shape->SetColor(0xff);
                addGlobal(plot.dotPlotMarkers, shape);
            }
        }
    };

    ZarvoPlotLayout& plot1 = m_Plots[0];
    for (int p : {0, 3, 4, 5, 6, 7})
    {
        ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
        plot.histogramParam = histogram1->GetParameter();
        plot.xParam = rect1->GetXParameter();
        plot.yParam = rect1->GetYParameter();
    }
    if (ZarvoIsActive(histogram1))
    {
        plot1.type = ZarvoHistogramPlot;
        histogram1->SetColor(0xff);
        addGlobal(plot1.histogramMarkers, histogram1);
    }
    else
        plot1.type = ZarvoDotPlot;
    if (ZarvoIsActive(rect1))
    {
        rect1->SetColor(0xff);
        addGlobal(plot1.dotPlotMarkers, rect1);
    }
    addShapes(plot1, 1);

    for (int n = 2; n <= 3; ++n)
    {
        ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(n - 1)];
        CZarvoHistogramMarker* markers[3] = {
            firstMarker[n - 2], dynamic_cast<CZarvoHistogramMarker*>(find(plotName(n, "Histogram Marker 2"))),
            dynamic_cast<CZarvoHistogramMarker*>(find(plotName(n, "Histogram Marker 3")))};
        plot.histogramParam = markers[0]->GetParameter();
        if (ZarvoIsActive(markers[0]))
        {
            plot.type = ZarvoHistogramPlot;
            const int colors[3] = {0xff00ff, 0xff00, 0xff0000};
            const int heights[3] = {37, 57, 75};
            for (int m = 0; m < 3; ++m)
            {
                if (!markers[m])
                    continue;
                markers[m]->SetColor(colors[m]);
                markers[m]->SetLabelHeight(heights[m]);
                addGlobal(plot.histogramMarkers, markers[m]);
            }
            if (markers[1] && markers[2] && markers[1]->GetLowerBound() == markers[0]->GetUpperBound() &&
                markers[2]->GetLowerBound() == markers[1]->GetUpperBound())
                plot.histogramMarkersMayOverlap = false;
        }
        else
            plot.type = ZarvoDotPlot;

        CZarvoTwoParameterRegion* plotRect = rect[n - 2];
        plot.xParam = plotRect->GetXParameter();
        plot.yParam = plotRect->GetYParameter();
        if (ZarvoIsActive(plotRect))
        {
            plotRect->SetColor(0xff);
            addGlobal(plot.dotPlotMarkers, plotRect);
        }
        addShapes(plot, n);

        auto* xAxis = dynamic_cast<CZarvoDotPlotMarker*>(find(plotName(n, "Quadrant Marker X Axis")));
        auto* yAxis = dynamic_cast<CZarvoDotPlotMarker*>(find(plotName(n, "Quadrant Marker Y Axis")));
        if (xAxis && yAxis && xAxis != yAxis && ZarvoIsActive(xAxis) && ZarvoIsActive(yAxis))
        {
            plot.dotPlotMarkers.push_back(
                {newQuadrantMarker(m_Engine, QStringLiteral("Plot%1 QuadStatMarker1").arg(n), xAxis, yAxis),
                 false, 0});
        }

        CZarvoGate* gate = nullptr;
        QString definition;
        if (m_Lists.FindGate(plotName(n, "Gating Condition"), gate) == 0 &&
            gate->GetDefinition(definition) == 0 && definition.trimmed() != QLatin1String("TRUE"))
            plot.gate = gate;
    }
    for (int p = 3; p < kZarvoPlotCount; ++p)
        m_Plots[static_cast<std::size_t>(p)].type = ZarvoNoPlot;
    return 0;
}

int CZarvoLayoutConverter::ConvertMultiDrevaneLayout()
{
    CZarvoRegion* found = nullptr;
    m_Lists.FindRegion(kEventsOfInterest, found);
    auto* region = dynamic_cast<CZarvoTwoParameterRegion*>(found);
    if (!region)
        return 1;
    for (int p = 0; p < kZarvoPlotCount; ++p)
        m_Plots[static_cast<std::size_t>(p)].type = p < 2 ? ZarvoDotPlot : ZarvoNoPlot;
    ZarvoPlotLayout& plot1 = m_Plots[0];
    ZarvoPlotLayout& plot2 = m_Plots[1];
    plot1.xParam = region->GetXParameter();
    plot1.yParam = region->GetYParameter();

    CZarvoGate* gate = nullptr;
    m_Lists.FindGate(kEventsOfInterest, gate);
    if (gate && gate->IsActive())
    {
        region->SetColor(0xdc);
        ZarvoFreeLocalMarkers(plot1.dotPlotMarkers);
        addGlobal(plot1.dotPlotMarkers, region);
    }

    CZarvoRegion* xRegion = nullptr;
    CZarvoRegion* yRegion = nullptr;
    m_Lists.FindRegion(QStringLiteral("SR-VAD-FMK"), xRegion);
    m_Lists.FindRegion(QStringLiteral("7 - AAD"), yRegion);
    auto* xAxis = dynamic_cast<CZarvoDotPlotMarker*>(xRegion);
    auto* yAxis = dynamic_cast<CZarvoDotPlotMarker*>(yRegion);
    if (xAxis && yAxis && xAxis != yAxis)
    {
        CZarvoQuadstatMarker* quadrants =
            newQuadrantMarker(m_Engine, QStringLiteral("Plot2 QuadStatMarker1"), xAxis, yAxis);
        quadrants->SetColor(0x800080);
        ZarvoFreeLocalMarkers(plot2.dotPlotMarkers);
        plot2.dotPlotMarkers.push_back({quadrants, false, 0});
    }
    plot2.gate = gate;
    return 0;
}

bool CZarvoLayoutConverter::IsQuadrantLine(const CZarvoRegion* region) const
{
    for (const ZarvoPlotLayout& plot : m_Plots)
    {
        for (const ZarvoPlotMarker& slot : plot.dotPlotMarkers)
        {
            const auto* quadrants = dynamic_cast<const CZarvoQuadstatMarker*>(slot.region);
            if (quadrants && (quadrants->GetLineA() == region || quadrants->GetLineB() == region))
                return true;
        }
    }
    return false;
}

void CZarvoLayoutConverter::TidyConvertedLayout(CZarvoFCSFile* file)
{
    const bool multiDrevane = keywordText(file, QStringLiteral("ZRV$ASSAYTYPE")).contains(kMultiDrevane);

    QStringList axisNames;
    for (int n = 2; n <= 3; ++n)
        axisNames << plotName(n, "Quadrant Marker X Axis") << plotName(n, "Quadrant Marker Y Axis");
    if (multiDrevane)
        axisNames << QStringLiteral("SR-VAD-FMK") << QStringLiteral("7 - AAD");
    const QStringList markerNames = oldMarkerRegionNames(multiDrevane);

    std::map<int, int> numbers;
    int kept = 0;
    for (int r = 0; r < m_Lists.GetGlobalRegionCount(); ++r)
    {
        CZarvoRegion* region = nullptr;
        m_Lists.GetRegionAt(r, region);
        if (!region)
            continue;
        const QString name = ZarvoNameOf(region);
        const bool axis = axisNames.contains(name);
        if (axis || (markerNames.contains(name) && !ZarvoIsActive(region)))
        {
            numbers[r] = -1;
            m_Lists.ReleaseRegion(r);
            if (!(axis && IsQuadrantLine(region)))
                m_Lists.DestroyRegion(region);
            continue;
        }
        numbers[r] = kept++;
    }
    m_Lists.CompactRegions();

    const QString countGate =
        keywordText(file, QStringLiteral("ZRV$TERMINATIONCOUNT")).section(QLatin1Char(','), 0, 0);
    QStringList quadrantGates;
    QStringList statGates;
    QStringList conditionGates;
    for (int n = 2; n <= 3; ++n)
    {
        for (const char* rest :
             {"Quad Lower Left", "Quad Lower Right", "Quad Upper Left", "Quad Upper Right"})
            quadrantGates << plotName(n, rest);
        for (int k = 1; k <= 4; ++k)
            statGates << QStringLiteral("Plot%1: Gated Stat Computation %2").arg(n).arg(k);
    }
    for (int n = 1; n <= 3; ++n)
        conditionGates << plotName(n, "Gating Condition");
    QStringList markerGates = {plotName(1, "Rectangular Region"), plotName(1, "Histogram")};
    for (int n = 2; n <= 3; ++n)
    {
        for (const char* rest :
             {"Histogram Marker 1", "Histogram Marker 2", "Histogram Marker 3", "Rectangular Region"})
            markerGates << plotName(n, rest);
    }
    for (int g = 0; g < m_Lists.GetGateCount();)
    {
        CZarvoGate* gate = nullptr;
        m_Lists.GetGateAt(g, gate);
        gate->SetColor(0xff);
        const QString name = ZarvoNameOf(gate);
        QString definition;
        gate->GetDefinition(definition);
        const bool drop = (multiDrevane && name != kEventsOfInterest) || quadrantGates.contains(name) ||
                          (statGates.contains(name) && name != countGate) ||
                          (conditionGates.contains(name) && definition.trimmed() == QLatin1String("TRUE")) ||
                          (markerGates.contains(name) && !gate->IsActive());
        if (drop)
            m_Lists.DestroyGate(g);
        else
            ++g;
    }

    for (int g = 0; g < m_Lists.GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        m_Lists.GetGateAt(g, gate);
        QString definition;
        gate->GetDefinition(definition);
        RemapGateRegions(definition, numbers);
        gate->SetDefinition(definition);
    }

    if (!multiDrevane)
        return;
    CZarvoGate* gate = nullptr;
    if (m_Lists.FindGate(kEventsOfInterest, gate) == 0)
        gate->SetName(QStringLiteral("Plot 1"));
    else
        m_Lists.CreateGate(QStringLiteral("Plot 1"), QStringLiteral("1"));
    CZarvoRegion* region = nullptr;
    if (m_Lists.FindRegion(kEventsOfInterest, region) == 0)
        region->SetName(QStringLiteral("P1.M1"));
    for (const char* name : {"Plot 2", "Plot 3", "Plot 1 And Plot 2", "Plot 1 And Plot 3"})
        m_Lists.CreateGate(QLatin1String(name), QStringLiteral("1"));
}
