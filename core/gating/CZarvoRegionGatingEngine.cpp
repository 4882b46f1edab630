#include "gating/CZarvoRegionGatingEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/ZarvoStatsAccumulator.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <climits>
#include <map>

// Ownership: the region list owns its regions, the gate list its gates, a plot slot its local marker;
// a global marker's slot only refers to the region list's object. Every path that destroys a region
// or gate first removes the references to it, so no slot or plot is ever left pointing at freed memory.
//
// Bits are computed in chunks of events: the rows of a chunk are fetched under one lock of the
// repository and each region tests the whole chunk in one call, writing straight into the region words.

namespace
{
constexpr int kChunk = 4096;

QRegularExpression wholeToken(const QString& token)
{
    return QRegularExpression(QStringLiteral("(?<![A-Za-z0-9])%1(?![A-Za-z0-9])")
                                  .arg(QRegularExpression::escape(token)));
}

// A region name the gate parser reads as one operand: a letter, then letters and digits.
bool isOperandName(const QString& name)
{
    static const QRegularExpression operand(QStringLiteral("^[A-Za-z][A-Za-z0-9]+$"));
    return operand.match(name).hasMatch();
}

// Regions and gates: the two lists answer the same questions by number, by object and by name.
template <typename Item> QString nameOf(const Item* item)
{
    QString name;
    if (item)
        item->GetName(name);
    return name;
}

template <typename Item> int itemAt(const std::vector<Item*>& list, int number, Item*& item)
{
    if (number < 0 || number >= static_cast<int>(list.size()))
        return 3;
    item = list[static_cast<std::size_t>(number)];
    return 0;
}

template <typename Item> int indexOf(const std::vector<Item*>& list, const Item* item)
{
    if (!item)
        return -1;
    const auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// 0 when first..last are stored events; 1 without a repository, 3 for a range outside it.
int checkEventRange(CZarvoEventRepository* repository, int first, int last)
{
    if (!repository)
        return 1;
    const int events = repository->GetNumEvents();
    if (first < 0 || last < 0 || first >= events || last >= events)
        return 3;
    return 0;
}

// An empty region slot has no name, so it never answers to the empty one.
template <typename Item> int findNamed(const std::vector<Item*>& list, const QString& name, Item*& item)
{
    for (Item* candidate : list)
    {
        if (candidate && nameOf(candidate) == name)
        {
            item = candidate;
            return 0;
        }
    }
    item = nullptr;
    return 3;
}
} // namespace

struct CZarvoRegionGatingEngine::EventRange
{
    int first = 0;
    int visitLast = -1; // last event that is stored and visited
    qint64 size = 0;    // requested range size, for the percentages
};

CZarvoRegionGatingEngine::CZarvoRegionGatingEngine() = default;

CZarvoRegionGatingEngine::~CZarvoRegionGatingEngine()
{
    ClearRegions();
    ClearGates();
    ResetPlots(true);
}

int CZarvoRegionGatingEngine::SetEventRepository(CZarvoEventRepository* repository)
{
    m_pRepository = repository;
    ClearRegions();
    ClearGates();
    ResetPlots(true);
    return 0;
}

void CZarvoRegionGatingEngine::AttachEventRepository(CZarvoEventRepository* repository)
{
    m_pRepository = repository;
}

void CZarvoRegionGatingEngine::ClearRegions()
{
    for (CZarvoRegion* region : m_Regions)
    {
        if (region)
            DestroyRegion(region);
    }
    m_Regions.clear();
}

void CZarvoRegionGatingEngine::ClearGates()
{
    for (ZarvoPlotLayout& plot : m_Plots)
    {
        plot.gate = nullptr;
        plot.backGate = nullptr;
    }
    for (CZarvoGate* gate : m_Gates)
        delete gate;
    m_Gates.clear();
}

void CZarvoRegionGatingEngine::ResetPlots(bool clearOverlays)
{
    for (ZarvoPlotLayout& plot : m_Plots)
    {
        for (auto* markers : {&plot.dotPlotMarkers, &plot.histogramMarkers})
        {
            for (ZarvoPlotMarker& slot : *markers)
            {
                if (slot.region && !slot.global)
                    delete slot.region;
            }
        }
        ZarvoPlotLayout reset;
        if (!clearOverlays)
        {
            reset.dotPlotOverlays = std::move(plot.dotPlotOverlays);
            reset.histogramOverlays = std::move(plot.histogramOverlays);
            reset.overlayShown = plot.overlayShown;
        }
        plot = std::move(reset);
    }
}

// ---- region list ----------------------------------------------------------------------------------

int CZarvoRegionGatingEngine::AddRegion(CZarvoRegion* region)
{
    // The same object twice would be freed twice and answer to two numbers.
    if (!region || GetRegionIndex(region) >= 0)
        return 1;
    const auto empty = std::find(m_Regions.begin(), m_Regions.end(), nullptr);
    if (empty != m_Regions.end())
    {
        *empty = region;
        return 0;
    }
    if (static_cast<int>(m_Regions.size()) >= kMaxRegions)
        return 1;
    m_Regions.push_back(region);
    return 0;
}

int CZarvoRegionGatingEngine::GetGlobalRegionCount() const
{
    return static_cast<int>(m_Regions.size());
}

int CZarvoRegionGatingEngine::GetRegionAt(int number, CZarvoRegion*& region) const
{
    return itemAt(m_Regions, number, region);
}

int CZarvoRegionGatingEngine::GetRegionIndex(const CZarvoRegion* region) const
{
    return indexOf(m_Regions, region);
}

int CZarvoRegionGatingEngine::FindRegion(const QString& name, CZarvoRegion*& region) const
{
    return findNamed(m_Regions, name, region);
}

// ---- gate list ------------------------------------------------------------------------------------

int CZarvoRegionGatingEngine::AddGate(CZarvoGate* gate)
{
    if (!gate || static_cast<int>(m_Gates.size()) >= kMaxGates || FindGateIndex(gate) >= 0)
        return 1;
    m_Gates.push_back(gate);
    return 0;
}

int CZarvoRegionGatingEngine::CreateGate(const QString& name, const QString& definition)
{
    CZarvoGate* existing = nullptr;
    if (FindGate(name, existing) == 0)
        return 1;
    auto* gate = new CZarvoGate;
    gate->SetEngine(this);
    if (gate->SetName(name) != 0)
    {
        delete gate;
        return 14;
    }
    gate->SetState(false);
    if (gate->SetDefinition(definition) != 0)
    {
        delete gate;
        return 15;
    }
    if (AddGate(gate) != 0)
    {
        delete gate;
        return 1;
    }
    return 0;
}

int CZarvoRegionGatingEngine::GetGateCount() const
{
    return static_cast<int>(m_Gates.size());
}

int CZarvoRegionGatingEngine::GetGateAt(int number, CZarvoGate*& gate) const
{
    return itemAt(m_Gates, number, gate);
}

int CZarvoRegionGatingEngine::FindGateIndex(const CZarvoGate* gate) const
{
    return indexOf(m_Gates, gate);
}

int CZarvoRegionGatingEngine::FindGate(const QString& name, CZarvoGate*& gate) const
{
    return findNamed(m_Gates, name, gate);
}

int CZarvoRegionGatingEngine::GetGateNameAndDef(int number, QString& name, QString& definition) const
{
    CZarvoGate* gate = nullptr;
    if (GetGateAt(number, gate) != 0)
        return 3;
    gate->GetName(name);
    gate->GetDefinition(definition);
    return 0;
}

int CZarvoRegionGatingEngine::SetGateName(const QString& oldName, const QString& newName)
{
    CZarvoGate* gate = nullptr;
    if (FindGate(newName, gate) == 0)
        return 1;
    if (FindGate(oldName, gate) != 0)
        return 3;
    return gate->SetName(newName) == 0 ? 0 : 6;
}

// A refused definition leaves the gate as it was: the gate's own parser empties it on failure, which
// would turn a typing error into a gate that silently passes nothing with stale bits.
int CZarvoRegionGatingEngine::SetGateDefinition(const QString& name, const QString& definition,
                                                quint16& plotMask)
{
    plotMask = 0;
    CZarvoGate* gate = nullptr;
    if (FindGate(name, gate) != 0)
        return 3;
    QString previous;
    gate->GetDefinition(previous);
    if (gate->SetDefinition(definition) != 0)
    {
        gate->SetDefinition(previous);
        return 1;
    }
    MarkPlotsUsingGate(gate, plotMask);
    if (plotMask)
        EvaluateGate(gate);
    return 0;
}

// The gates behind the removed one move up a position and so change bits; they are evaluated at their
// new positions here, so that no plot counts with the bits of its neighbour until the next full pass.
int CZarvoRegionGatingEngine::RemoveGate(const QString& name, quint16& plotMask)
{
    plotMask = 0;
    CZarvoGate* gate = nullptr;
    if (FindGate(name, gate) != 0)
        return 3;
    for (int p = 0; p < kPlotCount; ++p)
    {
        const ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
        if (plot.gate == gate || plot.backGate == gate)
            plotMask |= quint16(1u << p);
    }
    const int index = FindGateIndex(gate);
    DestroyGate(index);

    if (!m_pRepository || m_pRepository->GetNumEvents() == 0)
        return 0;
    std::vector<std::pair<int, bool>> moved;
    for (int g = index; g < static_cast<int>(m_Gates.size()); ++g)
        moved.emplace_back(g, m_Gates[static_cast<std::size_t>(g)]->IsActive());
    // The position the last gate left holds no gate any more.
    moved.emplace_back(static_cast<int>(m_Gates.size()), false);
    WriteGateBits(moved, 0, m_pRepository->GetNumEvents() - 1);
    return 0;
}

// Decided on the compiled operands, which also cover regions referenced by name.
bool CZarvoRegionGatingEngine::GateUsesRegion(int region, const CZarvoGate* gate) const
{
    return gate && region >= 0 && gate->GetOperands().contains(region);
}

// ---- event bits -----------------------------------------------------------------------------------

void CZarvoRegionGatingEngine::WriteRegionBits(const std::vector<int>& regionSlots, int first, int last)
{
    quint32* words = m_pRepository ? m_pRepository->GetRegionBits() : nullptr;
    if (!words || regionSlots.empty() || first > last)
        return;
    std::vector<quint8> inside(kChunk);
    for (qint64 chunkStart = first; chunkStart <= last; chunkStart += kChunk)
    {
        const int start = static_cast<int>(chunkStart);
        const int count = static_cast<int>(std::min<qint64>(kChunk, qint64(last) - start + 1));
        ZarvoEventRows rows;
        if (!ZarvoFetchEventRows(*m_pRepository, start, count, rows))
            return;
        quint32* chunkWords = words + start;
        for (const int r : regionSlots)
        {
            CZarvoRegion* region = m_Regions[static_cast<std::size_t>(r)];
            const quint32 mask = quint32(1) << r;
            bool active = true;
            region->GetState(active);
            if (!active)
            {
                for (int i = 0; i < count; ++i)
                    chunkWords[i] |= mask;
                continue;
            }
            region->IsInsideRows(rows, inside.data());
            for (int i = 0; i < count; ++i)
                chunkWords[i] = (chunkWords[i] & ~mask) | (quint32(inside[static_cast<std::size_t>(i)]) << r);
        }
    }
}

// Gate bits are written through the repository's per-bit setters. When every gate of the list is
// written, each event's gate word is cleared and only its passing bits are set, which halves the calls;
// positions beyond the list hold no gate and are cleared with it. Over many events the gates are first
// tabulated over the 2^16 possible region words (regions live in bits 0 to 15), so that one look-up
// gives an event all its gate bits.
void CZarvoRegionGatingEngine::WriteGateBits(const std::vector<std::pair<int, bool>>& gates, int first,
                                             int last)
{
    const quint32* words = m_pRepository ? m_pRepository->GetRegionBits() : nullptr;
    if (!words || gates.empty() || first > last || first < 0 || last >= m_pRepository->GetNumEvents())
        return;
    std::vector<int> bits;
    std::vector<CZarvoGate::WordTest> tests;
    std::vector<bool> evaluated;
    quint32 written = 0;
    for (const auto& [g, evaluate] : gates)
    {
        if (g < 0 || g >= 32)
            continue;
        bits.push_back(g);
        const bool real = evaluate && g < static_cast<int>(m_Gates.size());
        evaluated.push_back(real);
        tests.push_back(real ? m_Gates[static_cast<std::size_t>(g)]->PrepareWordTest() : CZarvoGate::WordTest());
        written |= quint32(1) << g;
    }
    const int listed = static_cast<int>(m_Gates.size());
    const quint32 listMask = listed >= 32 ? ~quint32(0) : (quint32(1) << listed) - 1;
    const bool wholeWords = (written & listMask) == listMask;

    const auto passing = [&](quint32 word)
    {
        quint32 result = 0;
        for (std::size_t t = 0; t < tests.size(); ++t)
        {
            if (evaluated[t] && tests[t].Passes(word))
                result |= quint32(1) << bits[t];
        }
        return result;
    };
    constexpr int kTableWords = 1 << 16;
    std::vector<quint32> table;
    const bool lowBitsOnly = std::all_of(tests.begin(), tests.end(), [](const CZarvoGate::WordTest& test)
                                         { return std::all_of(test.regionBit, test.regionBit + test.bitOperands,
                                                              [](quint8 bit) { return bit < 16; }); });
    if (lowBitsOnly && qint64(last) - first + 1 >= 4 * kTableWords)
    {
        table.resize(kTableWords);
        for (int word = 0; word < kTableWords; ++word)
            table[static_cast<std::size_t>(word)] = passing(static_cast<quint32>(word));
    }

    CZarvoEventRepository& repository = *m_pRepository;
    for (int e = first;; ++e)
    {
        const quint32 word = words[e];
        quint32 result = table.empty() ? passing(word) : table[word & 0xffffu];
        if (wholeWords)
        {
            repository.ClearAllGateConditions(e);
            while (result)
            {
                repository.SetGateCondition(e, std::countr_zero(result), true);
                result &= result - 1;
            }
        }
        else
        {
            for (const int g : bits)
                repository.SetGateCondition(e, g, (result >> g) & 1u);
        }
        if (e == last)
            break;
    }
}

int CZarvoRegionGatingEngine::EvaluateRegion(CZarvoRegion* region)
{
    if (!m_pRepository)
        return 1;
    const int index = GetRegionIndex(region);
    if (index < 0)
        return 3;
    WriteRegionBits({index}, 0, m_pRepository->GetNumEvents() - 1);
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateAllEvents()
{
    if (!m_pRepository)
        return 1;
    const int events = m_pRepository->GetNumEvents();
    return events > 0 ? EvaluateRegionsForEvents(0, events - 1) : 0;
}

int CZarvoRegionGatingEngine::EvaluateRegionsForEvents(int first, int last)
{
    if (const int refused = checkEventRange(m_pRepository, first, last))
        return refused;
    std::vector<int> regionSlots;
    for (int r = 0; r < static_cast<int>(m_Regions.size()); ++r)
    {
        if (m_Regions[static_cast<std::size_t>(r)])
            regionSlots.push_back(r);
    }
    WriteRegionBits(regionSlots, first, last);
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateGate(CZarvoGate* gate)
{
    if (!m_pRepository)
        return 1;
    const int index = FindGateIndex(gate);
    if (index < 0)
        return 3;
    WriteGateBits({{index, true}}, 0, m_pRepository->GetNumEvents() - 1);
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateAllActiveGates()
{
    if (!m_pRepository)
        return 1;
    const int events = m_pRepository->GetNumEvents();
    return events > 0 ? EvaluateGatesForEvents(0, events - 1) : 0;
}

int CZarvoRegionGatingEngine::EvaluateGatesForEvents(int first, int last)
{
    if (const int refused = checkEventRange(m_pRepository, first, last))
        return refused;
    std::vector<std::pair<int, bool>> gates;
    for (int g = 0; g < static_cast<int>(m_Gates.size()); ++g)
        gates.emplace_back(g, m_Gates[static_cast<std::size_t>(g)]->IsActive());
    WriteGateBits(gates, first, last);
    return 0;
}

void CZarvoRegionGatingEngine::ReEvaluateGatesUsingRegions(const QList<int>& regions, quint16& plotMask)
{
    std::vector<CZarvoGate*> marked;
    for (CZarvoGate* gate : m_Gates)
    {
        if (!gate->IsActive())
            continue;
        const bool uses = std::any_of(regions.begin(), regions.end(),
                                      [&](int region) { return GateUsesRegion(region, gate); });
        if (!uses)
            continue;
        quint16 mask = 0;
        MarkPlotsUsingGate(gate, mask);
        if (mask)
        {
            plotMask |= mask;
            marked.push_back(gate);
        }
    }
    for (CZarvoGate* gate : marked)
        EvaluateGate(gate);
}

// References by number become the constant 1, and so do references by the region's name: left in
// place, a name would point at an empty slot (always false) and fail to parse once the file is read back.
void CZarvoRegionGatingEngine::RemoveRegionFromGates(int region, quint16& plotMask, quint32& gateMask)
{
    CZarvoRegion* object = nullptr;
    GetRegionAt(region, object);
    const QString name = nameOf(object);
    const QRegularExpression number = wholeToken(QStringLiteral("R%1").arg(region));
    for (int g = 0; g < static_cast<int>(m_Gates.size()); ++g)
    {
        CZarvoGate* gate = m_Gates[static_cast<std::size_t>(g)];
        QString definition;
        gate->GetDefinition(definition);
        const QString trimmed = definition.trimmed();
        if (trimmed == QLatin1String("TRUE") || trimmed == QLatin1String("FALSE"))
            continue;
        QString changed = definition;
        changed.replace(number, QStringLiteral("1"));
        if (object && isOperandName(name))
            changed.replace(wholeToken(name), QStringLiteral("1"));
        if (changed == definition)
            continue;
        gate->SetDefinition(changed);
        if (g < 32)
            gateMask |= quint32(1) << g;
        MarkPlotsUsingGate(gate, plotMask);
        if (gate->IsActive())
            EvaluateGate(gate);
    }
}

// ---- plot settings --------------------------------------------------------------------------------

const ZarvoPlotLayout* CZarvoRegionGatingEngine::GetPlotLayout(int plot) const
{
    return IsPlot(plot) ? &m_Plots[static_cast<std::size_t>(plot)] : nullptr;
}

int CZarvoRegionGatingEngine::GetPlotType(int plot) const
{
    return IsPlot(plot) ? m_Plots[static_cast<std::size_t>(plot)].type : -1;
}

int CZarvoRegionGatingEngine::GetDotPlotParams(int plot, int& xParam, int& yParam) const
{
    if (!IsPlot(plot))
        return 6;
    xParam = m_Plots[static_cast<std::size_t>(plot)].xParam;
    yParam = m_Plots[static_cast<std::size_t>(plot)].yParam;
    return 0;
}

int CZarvoRegionGatingEngine::GetHistogramParam(int plot, int& param) const
{
    if (!IsPlot(plot))
        return 6;
    param = m_Plots[static_cast<std::size_t>(plot)].histogramParam;
    return 0;
}

bool CZarvoRegionGatingEngine::IsGateUsedByPlot(const CZarvoGate* gate) const
{
    return std::any_of(m_Plots.begin(), m_Plots.end(), [gate](const ZarvoPlotLayout& plot)
                       { return plot.gate == gate || plot.backGate == gate; });
}

void CZarvoRegionGatingEngine::MarkPlotsUsingGate(const CZarvoGate* gate, quint16& plotMask) const
{
    for (int p = 0; p < kPlotCount; ++p)
    {
        const ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
        if (plot.type != ZarvoNoPlot && (plot.gate == gate || plot.backGate == gate))
            plotMask |= quint16(1u << p);
    }
}

int CZarvoRegionGatingEngine::ApplyGate(int plot, const QString& name, bool back)
{
    if (!IsPlot(plot))
        return 6;
    CZarvoGate* gate = nullptr;
    if (FindGate(name, gate) != 0)
        return 3;
    CZarvoGate*& held = back ? m_Plots[static_cast<std::size_t>(plot)].backGate
                             : m_Plots[static_cast<std::size_t>(plot)].gate;
    CZarvoGate* previous = held;
    held = gate;
    gate->SetState(true);
    EvaluateGate(gate);
    if (previous && !IsGateUsedByPlot(previous))
        previous->SetState(false);
    return 0;
}

int CZarvoRegionGatingEngine::RemoveGateFrom(int plot, bool back)
{
    if (!IsPlot(plot))
        return 6;
    CZarvoGate*& held = back ? m_Plots[static_cast<std::size_t>(plot)].backGate
                             : m_Plots[static_cast<std::size_t>(plot)].gate;
    CZarvoGate* previous = held;
    if (!previous)
        return 0;
    held = nullptr;
    if (!IsGateUsedByPlot(previous))
        previous->SetState(false);
    return 0;
}

int CZarvoRegionGatingEngine::ApplyGateToPlot(int plot, const QString& gateName)
{
    return ApplyGate(plot, gateName, false);
}

int CZarvoRegionGatingEngine::ApplyPlotBackGate(int plot, const QString& gateName)
{
    return ApplyGate(plot, gateName, true);
}

int CZarvoRegionGatingEngine::RemoveGateFromPlot(int plot)
{
    return RemoveGateFrom(plot, false);
}

int CZarvoRegionGatingEngine::RemoveBackGateFromPlot(int plot)
{
    return RemoveGateFrom(plot, true);
}

int CZarvoRegionGatingEngine::GetPlotGateName(int plot, QString& name) const
{
    if (!IsPlot(plot))
        return 6;
    if (const CZarvoGate* gate = m_Plots[static_cast<std::size_t>(plot)].gate)
        gate->GetName(name);
    return 0;
}

int CZarvoRegionGatingEngine::GetPlotBackGateName(int plot, QString& name) const
{
    if (!IsPlot(plot))
        return 6;
    if (const CZarvoGate* gate = m_Plots[static_cast<std::size_t>(plot)].backGate)
        gate->GetName(name);
    return 0;
}

int CZarvoRegionGatingEngine::GetPlotGateNumber(int plot) const
{
    return IsPlot(plot) ? FindGateIndex(m_Plots[static_cast<std::size_t>(plot)].gate) : -1;
}

int CZarvoRegionGatingEngine::SetPercentDotsToDisplay(int plot, int percent)
{
    if (!IsPlot(plot) || percent < 0 || percent > 100)
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].percentDotsToDisplay = percent;
    return 0;
}

int CZarvoRegionGatingEngine::GetPercentDotsToDisplay(int plot) const
{
    return IsPlot(plot) ? m_Plots[static_cast<std::size_t>(plot)].percentDotsToDisplay : -1;
}

int CZarvoRegionGatingEngine::ShowOverlay(int plot, bool show)
{
    if (!IsPlot(plot))
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].overlayShown = show;
    return 0;
}

bool CZarvoRegionGatingEngine::IsOverlayEnabled(int plot) const
{
    return IsPlot(plot) && m_Plots[static_cast<std::size_t>(plot)].overlayShown;
}

int CZarvoRegionGatingEngine::AllowHistoMarkersToOverlap(int plot, bool allow)
{
    if (!IsPlot(plot))
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].histogramMarkersMayOverlap = allow;
    return 0;
}

bool CZarvoRegionGatingEngine::CanHistoMarkersOverlap(int plot) const
{
    return IsPlot(plot) && m_Plots[static_cast<std::size_t>(plot)].histogramMarkersMayOverlap;
}

int CZarvoRegionGatingEngine::SetStatSettings(int plot, bool show, int left, int top, int right, int bottom)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    layout.showStatistics = show;
    if (show)
        layout.statisticsWindow = {left, top, right, bottom};
    return 0;
}

int CZarvoRegionGatingEngine::GetStatSettings(int plot, bool& show, int& left, int& top, int& right,
                                              int& bottom) const
{
    if (!IsPlot(plot))
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    show = layout.showStatistics;
    left = layout.statisticsWindow[0];
    top = layout.statisticsWindow[1];
    right = layout.statisticsWindow[2];
    bottom = layout.statisticsWindow[3];
    return 0;
}

void CZarvoRegionGatingEngine::SetCSVSettingsForPlot(int plot, quint16 selection)
{
    if (IsPlot(plot))
        m_Plots[static_cast<std::size_t>(plot)].csvSelection = selection;
}

void CZarvoRegionGatingEngine::GetCSVSettingsForPlot(int plot, quint16& selection) const
{
    if (IsPlot(plot))
        selection = m_Plots[static_cast<std::size_t>(plot)].csvSelection;
}

void CZarvoRegionGatingEngine::SetZoomState(int plot, bool zoom)
{
    if (IsPlot(plot))
        m_Plots[static_cast<std::size_t>(plot)].zoom = zoom;
}

bool CZarvoRegionGatingEngine::GetZoomState(int plot) const
{
    return IsPlot(plot) && m_Plots[static_cast<std::size_t>(plot)].zoom;
}

// ---- plot markers ---------------------------------------------------------------------------------

std::vector<ZarvoPlotMarker>* CZarvoRegionGatingEngine::CurrentMarkers(int plot)
{
    if (!IsPlot(plot))
        return nullptr;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type == ZarvoDotPlot)
        return &layout.dotPlotMarkers;
    if (layout.type == ZarvoHistogramPlot)
        return &layout.histogramMarkers;
    return nullptr;
}

const std::vector<ZarvoPlotMarker>* CZarvoRegionGatingEngine::CurrentMarkers(int plot) const
{
    return const_cast<CZarvoRegionGatingEngine*>(this)->CurrentMarkers(plot);
}

ZarvoPlotMarker* CZarvoRegionGatingEngine::FindSlot(std::vector<ZarvoPlotMarker>& markers, const QString& name)
{
    for (ZarvoPlotMarker& slot : markers)
    {
        if (slot.region && nameOf(slot.region) == name)
            return &slot;
    }
    return nullptr;
}

const ZarvoPlotMarker* CZarvoRegionGatingEngine::FindSlot(const std::vector<ZarvoPlotMarker>& markers,
                                                          const QString& name)
{
    return FindSlot(const_cast<std::vector<ZarvoPlotMarker>&>(markers), name);
}

template <typename Shape> Shape* CZarvoRegionGatingEngine::FindDotPlotShape(int plot, const QString& name) const
{
    if (!IsPlot(plot))
        return nullptr;
    const ZarvoPlotMarker* slot = FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name);
    return slot ? dynamic_cast<Shape*>(slot->region) : nullptr;
}

CZarvoHistogramMarker* CZarvoRegionGatingEngine::FindHistogramMarker(int plot, const QString& name) const
{
    if (!IsPlot(plot))
        return nullptr;
    const ZarvoPlotMarker* slot = FindSlot(m_Plots[static_cast<std::size_t>(plot)].histogramMarkers, name);
    return slot ? dynamic_cast<CZarvoHistogramMarker*>(slot->region) : nullptr;
}

QString CZarvoRegionGatingEngine::ParameterName(int param) const
{
    QString longName;
    QString shortName;
    if (m_pRepository)
        m_pRepository->GetParameterName(param, longName, shortName);
    return shortName;
}

void CZarvoRegionGatingEngine::PlaceInFirstFreeSlot(std::vector<ZarvoPlotMarker>& markers, CZarvoRegion* region)
{
    const auto empty = std::find_if(markers.begin(), markers.end(),
                                    [](const ZarvoPlotMarker& slot) { return !slot.region; });
    const ZarvoPlotMarker slot{region, false, 0};
    if (empty != markers.end())
        *empty = slot;
    else
        markers.push_back(slot);
}

// A name the region rule refuses would leave the marker nameless and so unreachable by every
// operation that takes a name: it is refused like a name in use.
bool CZarvoRegionGatingEngine::CanAddMarker(int plot, const QString& name) const
{
    return IsPlot(plot) && CZarvoRegion::IsValidName(name) && !IsRegionNameInUse(name);
}

int CZarvoRegionGatingEngine::AddRectMarkerToPlot(int plot, const QString& name, float x1, float y1, float x2,
                                                  float y2, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    auto* region = new CZarvoRectRegion;
    region->SetEngineAndParameters(this, ParameterName(layout.xParam), ParameterName(layout.yParam));
    region->SetName(name);
    region->SetState(true);
    region->SetRect(x1, y1, x2, y2);
    region->SetColor(color);
    PlaceInFirstFreeSlot(layout.dotPlotMarkers, region);
    return 0;
}

int CZarvoRegionGatingEngine::AddEllipticalMarkerToPlot(int plot, const QString& name, float cx, float cy,
                                                        float a, float b, float degrees, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    auto* region = new CZarvoEllipticalRegion;
    region->SetEngineAndParameters(this, ParameterName(layout.xParam), ParameterName(layout.yParam));
    region->SetName(name);
    region->SetState(true);
    region->SetSettings(cx, cy, a, b, degrees);
    region->SetColor(color);
    PlaceInFirstFreeSlot(layout.dotPlotMarkers, region);
    return 0;
}

int CZarvoRegionGatingEngine::AddOctagonalMarkerToPlot(int plot, const QString& name,
                                                       const std::array<float, 16>& vertices, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    auto* region = new CZarvoOctagonalRegion;
    region->SetEngineAndParameters(this, ParameterName(layout.xParam), ParameterName(layout.yParam));
    region->SetName(name);
    region->SetState(true);
    for (int k = 0; k < CZarvoOctagonalRegion::kVertices; ++k)
        region->SetVertex(k + 1, vertices[static_cast<std::size_t>(k)], vertices[static_cast<std::size_t>(k + 8)]);
    region->SetColor(color);
    PlaceInFirstFreeSlot(layout.dotPlotMarkers, region);
    return 0;
}

// An arm angle the lines refuse is refused here too, rather than leaving a marker at a position that
// was never applied.
int CZarvoRegionGatingEngine::AddQuadstatMarkerToPlot(int plot, const QString& name, float x, float y,
                                                      float angleA, float angleB)
{
    if (!CanAddMarker(plot, name))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    auto* region = new CZarvoQuadstatMarker;
    region->SetEngineAndParameters(this, ParameterName(layout.xParam), ParameterName(layout.yParam));
    region->SetName(name);
    region->SetState(true);
    if (region->SetCentre(x, y, angleA, angleB) != 0)
    {
        delete region;
        return 6;
    }
    PlaceInFirstFreeSlot(layout.dotPlotMarkers, region);
    return 0;
}

int CZarvoRegionGatingEngine::AddHistogramMarkerToPlot(int plot, const QString& name, float lower, float upper,
                                                       int height, int color)
{
    if (!CanAddMarker(plot, name))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    auto* region = new CZarvoHistogramMarker;
    region->SetEngineAndParameters(this, ParameterName(layout.histogramParam));
    region->SetName(name);
    region->SetState(true);
    region->SetLowerBound(lower);
    region->SetUpperBound(upper);
    region->SetLabelHeight(height);
    region->SetColor(color);
    PlaceInFirstFreeSlot(layout.histogramMarkers, region);
    return 0;
}

void CZarvoRegionGatingEngine::ForgetRegionInPlots(const CZarvoRegion* region, const ZarvoPlotMarker* keep)
{
    for (ZarvoPlotLayout& plot : m_Plots)
    {
        for (auto* markers : {&plot.dotPlotMarkers, &plot.histogramMarkers})
        {
            for (ZarvoPlotMarker& slot : *markers)
            {
                if (slot.region == region && &slot != keep)
                    slot = ZarvoPlotMarker();
            }
        }
    }
}

// Takes a global marker's region out of the gates and the region list. Other plots that listed the same
// global region lose it: the slot that stays becomes its only owner.
int CZarvoRegionGatingEngine::UnlinkGlobalMarker(ZarvoPlotMarker& slot, quint16& plotMask, quint32& gateMask)
{
    const int number = GetRegionIndex(slot.region);
    if (number >= 0)
    {
        RemoveRegionFromGates(number, plotMask, gateMask);
        m_Regions[static_cast<std::size_t>(number)] = nullptr;
    }
    ForgetRegionInPlots(slot.region, &slot);
    return number;
}

int CZarvoRegionGatingEngine::RemoveMarkerFromPlot(int plot, const QString& name, quint16& plotMask,
                                                   quint32& gateMask)
{
    if (!IsPlot(plot))
        return 6;
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return 0;
    ZarvoPlotMarker* slot = FindSlot(*markers, name);
    if (!slot)
        return 3;
    if (slot->global)
        UnlinkGlobalMarker(*slot, plotMask, gateMask);
    delete slot->region;
    *slot = ZarvoPlotMarker();
    plotMask |= quint16(1u << plot);
    return 0;
}

int CZarvoRegionGatingEngine::AddPlotMarkerToRegionList(int plot, const QString& name)
{
    if (!IsPlot(plot))
        return 6;
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return 0;
    ZarvoPlotMarker* slot = FindSlot(*markers, name);
    if (!slot)
        return 6;
    if (slot->global)
        return 0;
    CZarvoRegion* existing = nullptr;
    if (FindRegion(name, existing) == 0)
        return 1;
    if (AddRegion(slot->region) != 0)
        return 1;
    slot->global = true;
    EvaluateRegion(slot->region);
    return 0;
}

int CZarvoRegionGatingEngine::RemoveMarkerFromRegionList(int plot, const QString& name, quint16& plotMask,
                                                         quint32& gateMask)
{
    if (!IsPlot(plot))
        return 6;
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return 0;
    ZarvoPlotMarker* slot = FindSlot(*markers, name);
    if (!slot)
        return 3;
    if (!slot->global)
        return 0;
    UnlinkGlobalMarker(*slot, plotMask, gateMask);
    slot->global = false;
    return 0;
}

bool CZarvoRegionGatingEngine::IsMarkerGlobal(int plot, const QString& name) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    return slot && slot->global;
}

int CZarvoRegionGatingEngine::GetNumMarkersInPlot(int plot) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    return markers ? static_cast<int>(markers->size()) : -1;
}

int CZarvoRegionGatingEngine::GetNextFreeMarkerSlot(int plot) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers)
        return -1;
    const auto empty = std::find_if(markers->begin(), markers->end(),
                                    [](const ZarvoPlotMarker& slot) { return !slot.region; });
    return static_cast<int>(empty - markers->begin());
}

int CZarvoRegionGatingEngine::GetMarkerType(int plot, int slot) const
{
    if (!IsPlot(plot))
        return -1;
    const std::vector<ZarvoPlotMarker>& markers = m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers;
    if (slot < 0 || slot >= static_cast<int>(markers.size()))
        return -1;
    const CZarvoRegion* region = markers[static_cast<std::size_t>(slot)].region;
    if (dynamic_cast<const CZarvoRectRegion*>(region))
        return ZarvoRectMarkerType;
    if (dynamic_cast<const CZarvoQuadstatMarker*>(region))
        return ZarvoQuadstatMarkerType;
    if (dynamic_cast<const CZarvoEllipticalRegion*>(region))
        return ZarvoEllipticalMarkerType;
    if (dynamic_cast<const CZarvoOctagonalRegion*>(region))
        return ZarvoOctagonalMarkerType;
    return -1;
}

int CZarvoRegionGatingEngine::GetMarkerName(int plot, int slot, QString& name) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (!markers || slot < 0 || slot >= static_cast<int>(markers->size()) ||
        !(*markers)[static_cast<std::size_t>(slot)].region)
        return 6;
    (*markers)[static_cast<std::size_t>(slot)].region->GetName(name);
    return 0;
}

int CZarvoRegionGatingEngine::SetMarkerName(int plot, const QString& oldName, const QString& newName)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    ZarvoPlotMarker* slot = markers ? FindSlot(*markers, oldName) : nullptr;
    if (!slot)
        return 6;
    if (IsRegionNameInUse(newName))
        return 1;
    return slot->region->SetName(newName) == 0 ? 0 : 6;
}

int CZarvoRegionGatingEngine::GetMarkerColor(int plot, const QString& name, int& color) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return 6;
    slot->region->GetColor(color);
    return 0;
}

int CZarvoRegionGatingEngine::SetMarkerColor(int plot, const QString& name, int color)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return 6;
    slot->region->SetColor(color);
    return 0;
}

void CZarvoRegionGatingEngine::RefreshGlobalMarker(int plot, const ZarvoPlotMarker& slot, quint16& plotMask)
{
    if (slot.global)
    {
        EvaluateRegion(slot.region);
        ReEvaluateGatesUsingRegions({GetRegionIndex(slot.region)}, plotMask);
    }
    plotMask |= quint16(1u << plot);
}

int CZarvoRegionGatingEngine::GetRectMarkerPos(int plot, const QString& name, float& x1, float& y1, float& x2,
                                               float& y2) const
{
    const CZarvoRectRegion* region = FindDotPlotShape<CZarvoRectRegion>(plot, name);
    if (!region)
        return 6;
    return region->GetRect(x1, y1, x2, y2);
}

int CZarvoRegionGatingEngine::SetRectMarkerPos(int plot, const QString& name, float x1, float y1, float x2,
                                               float y2, quint16& plotMask)
{
    CZarvoRectRegion* region = FindDotPlotShape<CZarvoRectRegion>(plot, name);
    if (!region)
        return 6;
    region->SetRect(x1, y1, x2, y2);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name), plotMask);
    return 0;
}

int CZarvoRegionGatingEngine::GetEllipticalMarkerPos(int plot, const QString& name, float& cx, float& cy,
                                                     float& a, float& b, float& degrees) const
{
    const CZarvoEllipticalRegion* region = FindDotPlotShape<CZarvoEllipticalRegion>(plot, name);
    if (!region)
        return 6;
    return region->GetSettings(cx, cy, a, b, degrees);
}

int CZarvoRegionGatingEngine::SetEllipticalMarkerPos(int plot, const QString& name, float cx, float cy,
                                                     float a, float b, float degrees, quint16& plotMask)
{
    CZarvoEllipticalRegion* region = FindDotPlotShape<CZarvoEllipticalRegion>(plot, name);
    if (!region)
        return 6;
    region->SetSettings(cx, cy, a, b, degrees);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name), plotMask);
    return 0;
}

int CZarvoRegionGatingEngine::GetOctagonalMarkerPos(int plot, const QString& name,
                                                    std::array<float, 16>& vertices) const
{
    const CZarvoOctagonalRegion* region = FindDotPlotShape<CZarvoOctagonalRegion>(plot, name);
    if (!region)
        return 6;
    for (int k = 0; k < CZarvoOctagonalRegion::kVertices; ++k)
        region->GetVertex(k + 1, vertices[static_cast<std::size_t>(k)], vertices[static_cast<std::size_t>(k + 8)]);
    return 0;
}

int CZarvoRegionGatingEngine::SetOctagonalMarkerPos(int plot, const QString& name,
                                                    const std::array<float, 16>& vertices, quint16& plotMask)
{
    CZarvoOctagonalRegion* region = FindDotPlotShape<CZarvoOctagonalRegion>(plot, name);
    if (!region)
        return 6;
    for (int k = 0; k < CZarvoOctagonalRegion::kVertices; ++k)
        region->SetVertex(k + 1, vertices[static_cast<std::size_t>(k)], vertices[static_cast<std::size_t>(k + 8)]);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].dotPlotMarkers, name), plotMask);
    return 0;
}

int CZarvoRegionGatingEngine::GetQuadstatMarkerPos(int plot, const QString& name, float& x, float& y,
                                                   float& angleA, float& angleB) const
{
    const CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    return region->GetCentre(x, y, angleA, angleB) == 0 ? 0 : 6;
}

int CZarvoRegionGatingEngine::SetQuadstatMarkerPos(int plot, const QString& name, float x, float y,
                                                   float angleA, float angleB)
{
    CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    return region->SetCentre(x, y, angleA, angleB) == 0 ? 0 : 6;
}

int CZarvoRegionGatingEngine::GetQuadstatMarkerColor(int plot, const QString& name,
                                                     std::array<int, 4>& colors) const
{
    const CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
        colors[static_cast<std::size_t>(q)] = region->GetQuadrantColor(q);
    return 0;
}

int CZarvoRegionGatingEngine::SetQuadstatMarkerColor(int plot, const QString& name,
                                                     const std::array<int, 4>& colors)
{
    CZarvoQuadstatMarker* region = FindDotPlotShape<CZarvoQuadstatMarker>(plot, name);
    if (!region)
        return 6;
    for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
        region->SetQuadrantColor(q, colors[static_cast<std::size_t>(q)]);
    return 0;
}

int CZarvoRegionGatingEngine::GetHistogramMarkerPos(int plot, const QString& name, float& lower,
                                                    float& upper) const
{
    const CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    lower = region->GetLowerBound();
    upper = region->GetUpperBound();
    return 0;
}

int CZarvoRegionGatingEngine::SetHistogramMarkerPos(int plot, const QString& name, float lower, float upper,
                                                    quint16& plotMask)
{
    CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    region->SetLowerBound(lower);
    region->SetUpperBound(upper);
    RefreshGlobalMarker(plot, *FindSlot(m_Plots[static_cast<std::size_t>(plot)].histogramMarkers, name),
                        plotMask);
    return 0;
}

int CZarvoRegionGatingEngine::GetHistogramMarkerYPos(int plot, const QString& name, int& height) const
{
    const CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    height = region->GetLabelHeight();
    return 0;
}

int CZarvoRegionGatingEngine::SetHistogramMarkerYPos(int plot, const QString& name, int height)
{
    CZarvoHistogramMarker* region = FindHistogramMarker(plot, name);
    if (!region)
        return 6;
    region->SetLabelHeight(height);
    return 0;
}

void CZarvoRegionGatingEngine::GetCSVSettingsForMarker(int plot, int slot, quint16& selection) const
{
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (markers && slot >= 0 && slot < static_cast<int>(markers->size()))
        selection = (*markers)[static_cast<std::size_t>(slot)].csvSelection;
}

void CZarvoRegionGatingEngine::SetCSVSettingsForMarker(int plot, int slot, quint16 selection)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    if (markers && slot >= 0 && slot < static_cast<int>(markers->size()))
        (*markers)[static_cast<std::size_t>(slot)].csvSelection = selection;
}

int CZarvoRegionGatingEngine::EvaluateMarker(int plot, int event, const QString& name)
{
    std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return -1;
    bool inside = false;
    if (slot->global)
        inside = m_pRepository && m_pRepository->GetRegionCondition(event, GetRegionIndex(slot->region));
    else if (auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(slot->region))
        return quadrants->Evaluate(event);
    else
        inside = slot->region->IsInside(event);
    int color = 0;
    slot->region->GetColor(color);
    return inside ? color : kOutside;
}

// Only types 0 to 2 exist; another value would make every marker operation of the plot fail silently.
int CZarvoRegionGatingEngine::SetPlotType(int plot, int type, quint16& plotMask)
{
    if (!IsPlot(plot) || type < ZarvoNoPlot || type > ZarvoHistogramPlot)
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type != ZarvoNoPlot)
    {
        QList<int> changed;
        for (ZarvoPlotMarker& slot : *CurrentMarkers(plot))
        {
            if (!slot.region)
                continue;
            slot.csvSelection = 0;
            if (slot.global)
            {
                slot.region->SetState(false);
                EvaluateRegion(slot.region);
                changed.append(GetRegionIndex(slot.region));
            }
        }
        if (!changed.isEmpty())
            ReEvaluateGatesUsingRegions(changed, plotMask);
        layout.csvSelection = 0;
    }
    layout.type = type;
    if (type != ZarvoNoPlot)
    {
        QList<int> changed;
        for (ZarvoPlotMarker& slot : *CurrentMarkers(plot))
        {
            if (!slot.region || !slot.global)
                continue;
            slot.region->SetState(true);
            EvaluateRegion(slot.region);
            changed.append(GetRegionIndex(slot.region));
        }
        if (!changed.isEmpty())
            ReEvaluateGatesUsingRegions(changed, plotMask);
        plotMask |= quint16(1u << plot);
    }
    return 0;
}

int CZarvoRegionGatingEngine::SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    layout.xParam = xParam;
    layout.yParam = yParam;
    if (layout.dotPlotMarkers.empty())
        return 0;
    const QString xName = ParameterName(xParam);
    const QString yName = ParameterName(yParam);
    QList<int> changed;
    for (ZarvoPlotMarker& slot : layout.dotPlotMarkers)
    {
        auto* region = dynamic_cast<CZarvoTwoParameterRegion*>(slot.region);
        if (!region)
            continue;
        region->SetParameters(xName, yName);
        if (slot.global)
        {
            EvaluateRegion(region);
            changed.append(GetRegionIndex(region));
        }
    }
    if (!changed.isEmpty())
        ReEvaluateGatesUsingRegions(changed, plotMask);
    plotMask |= quint16(1u << plot);
    return 0;
}

int CZarvoRegionGatingEngine::SetHistogramParam(int plot, int param, quint16& plotMask)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    layout.histogramParam = param;
    if (layout.histogramMarkers.empty())
        return 0;
    const QString name = ParameterName(param);
    QList<int> changed;
    for (ZarvoPlotMarker& slot : layout.histogramMarkers)
    {
        auto* region = dynamic_cast<CZarvoHistogramMarker*>(slot.region);
        if (!region)
            continue;
        region->SetParamByName(name);
        if (slot.global)
        {
            EvaluateRegion(region);
            changed.append(GetRegionIndex(region));
        }
    }
    if (!changed.isEmpty())
        ReEvaluateGatesUsingRegions(changed, plotMask);
    plotMask |= quint16(1u << plot);
    return 0;
}

bool CZarvoRegionGatingEngine::IsRegionNameInUse(const QString& name) const
{
    CZarvoRegion* region = nullptr;
    if (FindRegion(name, region) == 0)
        return true;
    for (const ZarvoPlotLayout& plot : m_Plots)
    {
        if (FindSlot(plot.dotPlotMarkers, name) || FindSlot(plot.histogramMarkers, name))
            return true;
    }
    return false;
}

int CZarvoRegionGatingEngine::GetPlotNumberForRegion(int number) const
{
    CZarvoRegion* region = nullptr;
    if (GetRegionAt(number, region) != 0 || !region)
        return -1;
    const bool histogram = dynamic_cast<CZarvoHistogramMarker*>(region) != nullptr;
    for (int p = 0; p < kPlotCount; ++p)
    {
        const ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
        const std::vector<ZarvoPlotMarker>& markers = histogram ? plot.histogramMarkers : plot.dotPlotMarkers;
        if (std::any_of(markers.begin(), markers.end(),
                        [region](const ZarvoPlotMarker& slot) { return slot.region == region; }))
            return p;
    }
    return -1;
}

// ---- statistics -----------------------------------------------------------------------------------

namespace
{
// Hands the stored events of first..last to visit() a chunk at a time, each chunk's rows fetched under
// one lock; stops at the first event that is no longer stored.
template <typename Visit> void visitRows(CZarvoEventRepository& repository, int first, int last, Visit visit)
{
    for (qint64 chunkStart = first; chunkStart <= last; chunkStart += kChunk)
    {
        const int start = static_cast<int>(chunkStart);
        const int count = static_cast<int>(std::min<qint64>(kChunk, qint64(last) - start + 1));
        ZarvoEventRows rows;
        if (!ZarvoFetchEventRows(repository, start, count, rows))
            return;
        visit(rows);
    }
}

float percent(qint64 part, qint64 whole)
{
    return whole > 0 ? static_cast<float>(static_cast<double>(part) * 100.0 / static_cast<double>(whole)) : 0.0f;
}

bool isColumn(int param, const ZarvoEventRows& rows)
{
    return param >= 0 && param < rows.stride;
}
} // namespace

// A range that starts below 0 or ends before it starts counts nothing: its size would otherwise make
// negative percentages.
bool CZarvoRegionGatingEngine::ResolveRange(int first, int last, EventRange& range)
{
    range = EventRange();
    if (!m_pRepository)
        return false;
    const int stored = m_pRepository->GetNumEvents();
    if (last == -1)
        last = stored - 1;
    const qint64 size = qint64(last) - first + 1;
    if (first < 0 || size <= 0)
        return false;
    range.first = first;
    range.size = size;
    range.visitLast = std::min(last, stored - 1);
    return true;
}

int CZarvoRegionGatingEngine::StatsXParameter(int plot, const CZarvoRegion* marker) const
{
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    return dynamic_cast<const CZarvoHistogramMarker*>(marker) ? layout.histogramParam : layout.xParam;
}

int CZarvoRegionGatingEngine::ComputeMarkerStats(int plot, const QString& name, ZarvoMarkerStatsResult& result,
                                                 int first, int last)
{
    result = ZarvoMarkerStatsResult();
    const std::vector<ZarvoPlotMarker>* markers = CurrentMarkers(plot);
    const ZarvoPlotMarker* slot = markers ? FindSlot(*markers, name) : nullptr;
    if (!slot)
        return 6;
    if (auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(slot->region))
    {
        result.quadrants = true;
        return ComputeQuadrantStats(plot, quadrants, result.quadrant, first, last);
    }
    return ComputeRegionMarkerStats(plot, slot->region, result.single, first, last);
}

// Marker membership is the marker's own test, not its region bit: a local marker has no bit, and an
// inactive global one has every bit set.
int CZarvoRegionGatingEngine::ComputeRegionMarkerStats(int plot, CZarvoRegion* marker, ZarvoMarkerStats& stats,
                                                       int first, int last)
{
    stats = ZarvoMarkerStats();
    if (!IsPlot(plot) || !marker)
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    const bool histogram = dynamic_cast<CZarvoHistogramMarker*>(marker) != nullptr;
    const int xp = StatsXParameter(plot, marker);
    const int yp = histogram ? -1 : layout.yParam;
    const int gate = FindGateIndex(layout.gate);
    EventRange range;
    if (!ResolveRange(first, last, range))
        return 0;

    ZarvoStatsAccumulator x(true, true);
    ZarvoStatsAccumulator y(true, true);
    qint64 gated = 0;
    qint64 count = 0;
    std::vector<quint8> inside(kChunk);
    visitRows(*m_pRepository, range.first, range.visitLast,
              [&](const ZarvoEventRows& rows)
              {
                  marker->IsInsideRows(rows, inside.data());
                  const bool useX = isColumn(xp, rows);
                  const bool useY = isColumn(yp, rows);
                  for (int i = 0; i < rows.count; ++i)
                  {
                      if (gate >= 0 && !m_pRepository->GetGateCondition(rows.first + i, gate))
                          continue;
                      ++gated;
                      if (!inside[static_cast<std::size_t>(i)])
                          continue;
                      ++count;
                      const float* row = rows.Row(i);
                      if (useX)
                          x.Add(row[xp]);
                      if (useY)
                          y.Add(row[yp]);
                  }
              });

    stats.percentOfTotal = percent(count, range.size);
    if (gate >= 0)
        stats.percentOfGated = percent(count, gated);
    if (count == 0)
        return 0;
    stats.count = static_cast<qint32>(count);
    stats.xMean = static_cast<float>(x.Mean());
    stats.xMedian = static_cast<float>(x.Median());
    stats.xCV = static_cast<float>(x.CV());
    stats.xGeometricMean = static_cast<float>(x.GeometricMean());
    if (!histogram)
    {
        stats.yMean = static_cast<float>(y.Mean());
        stats.yMedian = static_cast<float>(y.Median());
        stats.yCV = static_cast<float>(y.CV());
        stats.yGeometricMean = static_cast<float>(y.GeometricMean());
    }
    return 0;
}

// Events are sorted by the quadrant they fall in, not by its colour: quadrants of one colour stay apart.
int CZarvoRegionGatingEngine::ComputeQuadrantStats(int plot, CZarvoQuadstatMarker* marker,
                                                   ZarvoQuadrantStats& stats, int first, int last)
{
    stats = ZarvoQuadrantStats();
    if (!IsPlot(plot) || !marker || !marker->HasLines())
        return 6;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    const int xp = layout.xParam;
    const int yp = layout.yParam;
    const int gate = FindGateIndex(layout.gate);
    EventRange range;
    if (!ResolveRange(first, last, range))
        return 0;

    std::vector<ZarvoStatsAccumulator> x(4, ZarvoStatsAccumulator(true, true));
    std::vector<ZarvoStatsAccumulator> y(4, ZarvoStatsAccumulator(true, true));
    qint64 counts[4] = {};
    qint64 gated = 0;
    std::vector<quint8> quadrant(kChunk);
    visitRows(*m_pRepository, range.first, range.visitLast,
              [&](const ZarvoEventRows& rows)
              {
                  marker->QuadrantsOfRows(rows, quadrant.data());
                  const bool useX = isColumn(xp, rows);
                  const bool useY = isColumn(yp, rows);
                  for (int i = 0; i < rows.count; ++i)
                  {
                      if (gate >= 0 && !m_pRepository->GetGateCondition(rows.first + i, gate))
                          continue;
                      ++gated;
                      const std::size_t q = quadrant[static_cast<std::size_t>(i)] & 3u;
                      ++counts[q];
                      const float* row = rows.Row(i);
                      if (useX)
                          x[q].Add(row[xp]);
                      if (useY)
                          y[q].Add(row[yp]);
                  }
              });

    for (std::size_t q = 0; q < 4; ++q)
    {
        if (counts[q] == 0)
            continue;
        stats.count[q] = static_cast<qint32>(counts[q]);
        stats.xMean[q] = static_cast<float>(x[q].Mean());
        stats.yMean[q] = static_cast<float>(y[q].Mean());
        stats.xMedian[q] = static_cast<float>(x[q].Median());
        stats.yMedian[q] = static_cast<float>(y[q].Median());
        stats.xCV[q] = static_cast<float>(x[q].CV());
        stats.yCV[q] = static_cast<float>(y[q].CV());
        stats.xGeometricMean[q] = static_cast<float>(x[q].GeometricMean());
        stats.yGeometricMean[q] = static_cast<float>(y[q].GeometricMean());
        stats.percentOfTotal[q] = percent(counts[q], range.size);
        if (gate >= 0)
            stats.percentOfGated[q] = percent(counts[q], gated);
    }
    return 0;
}

void CZarvoRegionGatingEngine::ComputePlotStats(int plot, quint16 selection, ZarvoMarkerStats& stats, int first,
                                                int last)
{
    stats = ZarvoMarkerStats();
    if (!IsPlot(plot))
        return;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    const bool histogram = layout.type == ZarvoHistogramPlot;
    const int xp = histogram ? layout.histogramParam : layout.xParam;
    const int yp = histogram ? -1 : layout.yParam;
    const int gate = FindGateIndex(layout.gate);
    EventRange range;
    if (!ResolveRange(first, last, range))
        return;

    // Values are kept only for medians and logarithms taken only for geometric means.
    const bool medians = selection & ZarvoStatMedian;
    const bool geometric = selection & ZarvoStatGeometricMean;
    ZarvoStatsAccumulator x(medians, geometric);
    ZarvoStatsAccumulator y(medians, geometric);
    const qint64 visits = range.visitLast >= range.first ? qint64(range.visitLast) - range.first + 1 : 0;
    x.Reserve(visits);
    if (!histogram)
        y.Reserve(visits);
    qint64 count = 0;
    visitRows(*m_pRepository, range.first, range.visitLast,
              [&](const ZarvoEventRows& rows)
              {
                  const bool useX = isColumn(xp, rows);
                  const bool useY = isColumn(yp, rows);
                  for (int i = 0; i < rows.count; ++i)
                  {
                      if (gate >= 0 && !m_pRepository->GetGateCondition(rows.first + i, gate))
                          continue;
                      ++count;
                      const float* row = rows.Row(i);
                      if (useX)
                          x.Add(row[xp]);
                      if (useY)
                          y.Add(row[yp]);
                  }
              });
    if (count == 0)
        return;
    if (selection & ZarvoStatCount)
        stats.count = static_cast<qint32>(count);
    if (selection & ZarvoStatMean)
    {
        stats.xMean = static_cast<float>(x.Mean());
        stats.yMean = static_cast<float>(y.Mean());
    }
    if (medians)
    {
        stats.xMedian = static_cast<float>(x.Median());
        stats.yMedian = static_cast<float>(y.Median());
    }
    if (selection & ZarvoStatCV)
    {
        stats.xCV = static_cast<float>(x.CV());
        stats.yCV = static_cast<float>(y.CV());
    }
    if (geometric)
    {
        stats.xGeometricMean = static_cast<float>(x.GeometricMean());
        stats.yGeometricMean = static_cast<float>(y.GeometricMean());
    }
    if (gate >= 0)
    {
        stats.percentOfGated = 100.0f;
        stats.percentOfTotal = percent(count, range.size);
    }
    else
        stats.percentOfTotal = 100.0f;
}

int CZarvoRegionGatingEngine::GetCSVStatRequests(std::vector<ZarvoCSVPlotRequest>& requests, int& count) const
{
    requests.clear();
    for (int p = 0; p < kPlotCount; ++p)
    {
        const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(p)];
        if (layout.type != ZarvoDotPlot && layout.type != ZarvoHistogramPlot)
            continue;
        const bool dots = layout.type == ZarvoDotPlot;
        const std::vector<ZarvoPlotMarker>& markers = dots ? layout.dotPlotMarkers : layout.histogramMarkers;
        ZarvoCSVPlotRequest request;
        request.plot = p;
        request.plotType = layout.type;
        request.selection = layout.csvSelection;
        for (int s = 0; s < static_cast<int>(markers.size()); ++s)
        {
            const ZarvoPlotMarker& slot = markers[static_cast<std::size_t>(s)];
            if (!slot.region || slot.csvSelection == 0)
                continue;
            request.markers.push_back({s, dots ? GetMarkerType(p, s) : ZarvoHistogramMarkerType, slot.csvSelection});
        }
        if (request.selection != 0 || !request.markers.empty())
            requests.push_back(std::move(request));
    }
    count = static_cast<int>(requests.size());
    return 0;
}

// ---- overlays -------------------------------------------------------------------------------------

int CZarvoRegionGatingEngine::SetDotplotOverlaySettings(int plot, int dataset, int color)
{
    if (!IsPlot(plot))
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].dotPlotOverlays.push_back({dataset, color});
    return 0;
}

int CZarvoRegionGatingEngine::SetHistogramOverlaySettings(int plot, int dataset, int lineColor, int fillColor)
{
    if (!IsPlot(plot))
        return 6;
    m_Plots[static_cast<std::size_t>(plot)].histogramOverlays.push_back({dataset, lineColor, fillColor});
    return 0;
}

int CZarvoRegionGatingEngine::GetDotplotOverlaySettings(int plot, int entry, int& dataset, int& color) const
{
    if (!IsPlot(plot))
        return 6;
    const auto& overlays = m_Plots[static_cast<std::size_t>(plot)].dotPlotOverlays;
    if (entry < 0 || entry >= static_cast<int>(overlays.size()))
        return 6;
    dataset = overlays[static_cast<std::size_t>(entry)].dataset;
    color = overlays[static_cast<std::size_t>(entry)].color;
    return 0;
}

int CZarvoRegionGatingEngine::GetHistogramOverlaySettings(int plot, int entry, int& dataset, int& lineColor,
                                                          int& fillColor) const
{
    if (!IsPlot(plot))
        return 6;
    const auto& overlays = m_Plots[static_cast<std::size_t>(plot)].histogramOverlays;
    if (entry < 0 || entry >= static_cast<int>(overlays.size()))
        return 6;
    dataset = overlays[static_cast<std::size_t>(entry)].dataset;
    lineColor = overlays[static_cast<std::size_t>(entry)].lineColor;
    fillColor = overlays[static_cast<std::size_t>(entry)].fillColor;
    return 0;
}

int CZarvoRegionGatingEngine::GetNumOverlayDatasets(int plot) const
{
    if (!IsPlot(plot))
        return -1;
    const ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type == ZarvoDotPlot)
        return static_cast<int>(layout.dotPlotOverlays.size());
    if (layout.type == ZarvoHistogramPlot)
        return static_cast<int>(layout.histogramOverlays.size());
    return 0;
}

int CZarvoRegionGatingEngine::ClearOverlaySettings(int plot)
{
    if (!IsPlot(plot))
        return 6;
    ZarvoPlotLayout& layout = m_Plots[static_cast<std::size_t>(plot)];
    if (layout.type == ZarvoDotPlot)
        layout.dotPlotOverlays.clear();
    else if (layout.type == ZarvoHistogramPlot)
        layout.histogramOverlays.clear();
    return 0;
}

void CZarvoRegionGatingEngine::ClearAllOverlays()
{
    for (ZarvoPlotLayout& layout : m_Plots)
    {
        layout.dotPlotOverlays.clear();
        layout.histogramOverlays.clear();
        layout.overlayShown = false;
    }
}

// ---- region and gate keywords ---------------------------------------------------------------------
//
// Each list writer collects its whole text (the list part, then every object's own keywords through the
// same composition its WriteFCS uses) and appends it in one write, so that a TEXT that would outgrow its
// HEADER field is refused before a byte changes. Readers take the keywords from the data set's TEXT at the
// file's position, split as the FCS standard splits it.

namespace
{
using Key = QByteArray;

Key keyOf(const char* prefix, int n, const char* suffix)
{
    return CZarvoKeywordWriter::Key(prefix, n, suffix);
}

CZarvoRegion* newRegionOfType(const QByteArray& type)
{
    if (type == "DOTMARKER")
        return new CZarvoDotPlotMarker;
    if (type == "HISTMARKER")
        return new CZarvoHistogramMarker;
    if (type == "RECTREGION")
        return new CZarvoRectRegion;
    if (type == "CLUSTER")
        return new CZarvoCluster;
    if (type == "ELLIPSEREGION")
        return new CZarvoEllipticalRegion;
    if (type == "OCTAGONREGION")
        return new CZarvoOctagonalRegion;
    return nullptr;
}

bool isActive(const CZarvoRegion* region)
{
    bool active = false;
    if (region)
        region->GetState(active);
    return active;
}

// A count keyword: absent means none; otherwise a number from 0 to limit.
bool readCount(const CZarvoKeywordReader& in, const char* keyword, int limit, int& count)
{
    count = 0;
    const QByteArray* value = in.Find(keyword);
    if (!value)
        return true;
    return CZarvoKeywordReader::ToInt(*value, count) && count >= 0 && count <= limit;
}
} // namespace

int CZarvoRegionGatingEngine::WriteRegionsFCS(CZarvoFCSFile* file)
{
    CZarvoKeywordWriter::Target target;
    if (!m_pRepository || CZarvoKeywordWriter::OpenTarget(file, false, target) != 0)
        return 1;
    CZarvoKeywordWriter out(target.delimiter);
    const int count = static_cast<int>(m_Regions.size());
    out.AddInt("ZRV$NREGIONS", count);
    for (int n = 1; n <= count; ++n)
    {
        const CZarvoRegion* region = m_Regions[static_cast<std::size_t>(n - 1)];
        if (region)
            out.AddInt(keyOf("ZRV$R", n, "ACT"), isActive(region) ? 1 : 0);
        else
            out.Add(keyOf("ZRV$R", n, "TYP"), QByteArrayView("NULLREGION"));
    }
    for (int n = 1; n <= count; ++n)
    {
        if (const CZarvoRegion* region = m_Regions[static_cast<std::size_t>(n - 1)])
            region->ComposeKeywords(out, n);
    }
    return CZarvoKeywordWriter::AppendToText(file, target, out.Text());
}

int CZarvoRegionGatingEngine::WriteGatesFCS(CZarvoFCSFile* file)
{
    CZarvoKeywordWriter::Target target;
    if (!m_pRepository || CZarvoKeywordWriter::OpenTarget(file, false, target) != 0)
        return 1;
    CZarvoKeywordWriter out(target.delimiter);
    const int count = static_cast<int>(m_Gates.size());
    out.AddInt("ZRV$NGATES", count);
    for (int n = 1; n <= count; ++n)
        out.AddInt(keyOf("ZRV$G", n, "ACT"), m_Gates[static_cast<std::size_t>(n - 1)]->IsActive() ? 1 : 0);
    for (int n = 1; n <= count; ++n)
        m_Gates[static_cast<std::size_t>(n - 1)]->ComposeKeywords(out, n);
    return CZarvoKeywordWriter::AppendToText(file, target, out.Text());
}

// The count is bounded by the engine's own limit: the events have a bit per region slot, and a data set
// naming more slots is not one the suite wrote. A data set without the count has no regions.
int CZarvoRegionGatingEngine::ReadRegionsFCS(CZarvoFCSFile* file)
{
    if (!m_pRepository)
        return 1;
    ClearRegions();
    CZarvoKeywordReader in;
    int count = 0;
    if (in.Load(file) != 0 || !readCount(in, "ZRV$NREGIONS", kMaxRegions, count))
        return 1;
    for (int n = 1; n <= count; ++n)
    {
        const QByteArray* type = in.Find(keyOf("ZRV$R", n, "TYP"));
        CZarvoRegion* region = type ? newRegionOfType(*type) : nullptr;
        if (!region)
        {
            m_Regions.push_back(nullptr);
            continue;
        }
        const QByteArray* active = in.Find(keyOf("ZRV$R", n, "ACT"));
        region->SetEngine(this);
        region->SetState(active && *active == "1");
        m_Regions.push_back(region);
        if (region->ReadKeywords(in, n) != 0)
        {
            ClearRegions();
            return 1;
        }
    }
    return 0;
}

int CZarvoRegionGatingEngine::ReadGatesFCS(CZarvoFCSFile* file)
{
    if (!m_pRepository)
        return 1;
    ClearGates();
    CZarvoKeywordReader in;
    int count = 0;
    if (in.Load(file) != 0 || !readCount(in, "ZRV$NGATES", kMaxGates, count))
        return 1;
    for (int n = 1; n <= count; ++n)
    {
        auto* gate = new CZarvoGate;
        const QByteArray* active = in.Find(keyOf("ZRV$G", n, "ACT"));
        gate->SetEngine(this);
        gate->SetState(active && *active == "1");
        m_Gates.push_back(gate);
        if (gate->ReadKeywords(in, n) != 0)
        {
            ClearGates();
            return 1;
        }
    }
    return 0;
}

// ---- plot keywords --------------------------------------------------------------------------------

namespace
{
Key plotKey(int n, const char* suffix)
{
    return keyOf("ZRV$PLOT", n, suffix);
}

Key entryKey(int n, const char* list, int k, const char* suffix)
{
    return keyOf("ZRV$PLOT", n, list) + QByteArray::number(k) + suffix;
}

QByteArray hexList(const int* values, int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
    {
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
    const quint32 value = hexOr0(in, key);
    return value <= 0xffffu ? quint16(value) : quint16(0);
}

// The comma-separated fields of a value, missing and unreadable ones as 0.
std::vector<float> floatFields(const CZarvoKeywordReader& in, const Key& key, int count)
{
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
} // namespace

int CZarvoRegionGatingEngine::WritePlotsFCS(CZarvoFCSFile* file, bool overlays)
{
    CZarvoKeywordWriter::Target target;
    if (!m_pRepository || CZarvoKeywordWriter::OpenTarget(file, true, target) != 0)
        return 1;
    CZarvoKeywordWriter out(target.delimiter);
    out.AddInt("ZRV$NUMPLOTS", kPlotCount);
    for (int p = 0; p < kPlotCount; ++p)
        ComposePlot(out, p, overlays);
    return CZarvoKeywordWriter::AppendToText(file, target, out.Text());
}

void CZarvoRegionGatingEngine::ComposePlot(CZarvoKeywordWriter& out, int p, bool overlays) const
{
    const ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
    const int n = p + 1;
    out.AddInt(plotKey(n, "TYPE"), plot.type);
    out.AddHex(plotKey(n, "CSVSETTING"), plot.csvSelection);
    out.AddInt(plotKey(n, "DOTPLOTXPARAM"), plot.xParam);
    out.AddInt(plotKey(n, "DOTPLOTYPARAM"), plot.yParam);
    out.AddInt(plotKey(n, "HISTOPARAM"), plot.histogramParam);

    out.AddInt(plotKey(n, "NUMHISTOMARKERS"), static_cast<qint64>(plot.histogramMarkers.size()));
    for (int k = 1; k <= static_cast<int>(plot.histogramMarkers.size()); ++k)
    {
        const ZarvoPlotMarker& slot = plot.histogramMarkers[static_cast<std::size_t>(k - 1)];
        if (!slot.region)
            continue;
        out.Add(entryKey(n, "HISTOMARKER", k, "NAME"), nameOf(slot.region));
        out.AddInt(entryKey(n, "HISTOMARKER", k, "GLOBAL"), slot.global ? 1 : 0);
        const auto* marker = dynamic_cast<const CZarvoHistogramMarker*>(slot.region);
        if (!slot.global && marker)
        {
            const float bounds[2] = {marker->GetLowerBound(), marker->GetUpperBound()};
            out.Add(entryKey(n, "HISTOMARKER", k, "POS"), QByteArrayView(CZarvoKeywordWriter::FixedList(bounds, 2)));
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
        const int type = GetMarkerType(p, k - 1);
        out.Add(entryKey(n, "DOTPLOTMARKER", k, "NAME"), nameOf(slot.region));
        out.AddInt(entryKey(n, "DOTPLOTMARKER", k, "TYPE"), type);
        out.AddInt(entryKey(n, "DOTPLOTMARKER", k, "GLOBAL"), slot.global ? 1 : 0);
        if (!slot.global)
        {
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

    const int gate = FindGateIndex(plot.gate);
    if (gate >= 0)
        out.AddInt(plotKey(n, "GATE"), gate);
    const int backGate = FindGateIndex(plot.backGate);
    if (backGate >= 0)
        out.AddInt(plotKey(n, "BACKGATE"), backGate);
    out.AddInt(plotKey(n, "PERCENTDOTSTODISPLAY"), plot.percentDotsToDisplay);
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
    out.Add(plotKey(n, "STATWINDOWPOS"), QByteArrayView(QByteArray::number(window[0]) + ',' +
                                                        QByteArray::number(window[1]) + ',' +
                                                        QByteArray::number(window[2]) + ',' +
                                                        QByteArray::number(window[3])));
    out.AddInt(plotKey(n, "ZOOMSTATE"), plot.zoom ? 1 : 0);
}

int CZarvoRegionGatingEngine::ReadPlotsFCS(CZarvoFCSFile* file, bool overlays)
{
    if (!m_pRepository || !file)
        return 1;
    ResetPlots(overlays);
    CZarvoKeywordReader in;
    in.LoadTable(*file);
    if (!in.Find("ZRV$NUMPLOTS"))
    {
        const int result = ConvertRegionsToPlots(file);
        if (result != 0)
            ResetPlots(true);
        return result;
    }
    for (int p = 0; p < kPlotCount; ++p)
    {
        if (ReadPlot(in, p, overlays) != 0)
        {
            ResetPlots(overlays);
            return 1;
        }
    }
    return 0;
}

// Values from a file are brought into range: a plot type beyond the three types would make every marker
// operation of the plot fail silently, and a parameter beyond the repository's is no axis (-1, as unset).
// Counts of slots and overlay entries are bounded, or a single number could make the reader spin.
int CZarvoRegionGatingEngine::ReadPlot(const CZarvoKeywordReader& in, int p, bool overlays)
{
    ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(p)];
    const int n = p + 1;
    const int parameters = m_pRepository->GetNumParameters();
    const auto parameter = [&](const char* suffix)
    {
        const int value = intOr(in, plotKey(n, suffix), -1);
        return value >= 0 && value < parameters ? value : -1;
    };
    plot.type = std::clamp(intOr(in, plotKey(n, "TYPE"), ZarvoNoPlot), int(ZarvoNoPlot), int(ZarvoHistogramPlot));
    plot.csvSelection = selectionOf(in, plotKey(n, "CSVSETTING"));
    plot.xParam = parameter("DOTPLOTXPARAM");
    plot.yParam = parameter("DOTPLOTYPARAM");
    plot.histogramParam = parameter("HISTOPARAM");
    const QString xName = ParameterName(plot.xParam);
    const QString yName = ParameterName(plot.yParam);
    const QString histogramName = ParameterName(plot.histogramParam);

    const int histogramSlots = intOr(in, plotKey(n, "NUMHISTOMARKERS"), 0);
    if (histogramSlots > kMaxListEntries)
        return 1;
    for (int k = 1; k <= histogramSlots; ++k)
    {
        const QByteArray* name = in.Find(entryKey(n, "HISTOMARKER", k, "NAME"));
        if (!name)
        {
            plot.histogramMarkers.push_back(ZarvoPlotMarker());
            continue;
        }
        const quint16 selection = selectionOf(in, entryKey(n, "HISTOMARKER", k, "CSVSETTING"));
        if (intOr(in, entryKey(n, "HISTOMARKER", k, "GLOBAL"), 0) != 0)
        {
            // A global marker whose region the data set lacks is dropped, and the later ones move up.
            CZarvoRegion* region = nullptr;
            FindRegion(CZarvoKeywordReader::ToName(*name), region);
            if (dynamic_cast<CZarvoHistogramMarker*>(region))
                plot.histogramMarkers.push_back({region, true, selection});
            continue;
        }
        auto* marker = new CZarvoHistogramMarker;
        marker->SetEngineAndParameters(this, histogramName);
        if (marker->SetName(CZarvoKeywordReader::ToName(*name)) != 0)
        {
            delete marker;
            plot.histogramMarkers.push_back(ZarvoPlotMarker());
            continue;
        }
        marker->SetState(true);
        const std::vector<float> bounds = floatFields(in, entryKey(n, "HISTOMARKER", k, "POS"), 2);
        marker->SetLowerBound(bounds[0]);
        marker->SetUpperBound(bounds[1]);
        marker->SetLabelHeight(intOr(in, entryKey(n, "HISTOMARKER", k, "YPOS"), 0));
        marker->SetColor(int(hexOr0(in, entryKey(n, "HISTOMARKER", k, "COLOR"))));
        plot.histogramMarkers.push_back({marker, false, selection});
    }

    const int dotPlotSlots = intOr(in, plotKey(n, "NUMDOTPLOTMARKERS"), 0);
    if (dotPlotSlots > kMaxListEntries)
        return 1;
    for (int k = 1; k <= dotPlotSlots; ++k)
    {
        const QByteArray* name = in.Find(entryKey(n, "DOTPLOTMARKER", k, "NAME"));
        if (!name)
        {
            plot.dotPlotMarkers.push_back(ZarvoPlotMarker());
            continue;
        }
        const quint16 selection = selectionOf(in, entryKey(n, "DOTPLOTMARKER", k, "CSVSETTING"));
        if (intOr(in, entryKey(n, "DOTPLOTMARKER", k, "GLOBAL"), 0) != 0)
        {
            CZarvoRegion* region = nullptr;
            FindRegion(CZarvoKeywordReader::ToName(*name), region);
            if (dynamic_cast<CZarvoTwoParameterRegion*>(region))
                plot.dotPlotMarkers.push_back({region, true, selection});
            continue;
        }
        const Key position = entryKey(n, "DOTPLOTMARKER", k, "POS");
        const Key color = entryKey(n, "DOTPLOTMARKER", k, "COLOR");
        CZarvoTwoParameterRegion* marker = nullptr;
        bool placed = true;
        switch (intOr(in, entryKey(n, "DOTPLOTMARKER", k, "TYPE"), 0))
        {
        case ZarvoRectMarkerType:
        {
            auto* rect = new CZarvoRectRegion;
            const std::vector<float> v = floatFields(in, position, 4);
            rect->SetEngineAndParameters(this, xName, yName);
            rect->SetRect(v[0], v[1], v[2], v[3]);
            rect->SetColor(int(hexOr0(in, color)));
            marker = rect;
            break;
        }
        case ZarvoQuadstatMarkerType:
        {
            auto* quadrants = new CZarvoQuadstatMarker;
            const std::vector<float> v = floatFields(in, position, 4);
            quadrants->SetEngineAndParameters(this, xName, yName);
            // A centre the arms refuse is refused here too, as when the marker is added by hand.
            placed = quadrants->SetCentre(v[0], v[1], v[2], v[3]) == 0;
            const QByteArray* colors = in.Find(color);
            const QList<QByteArray> parts = colors ? colors->split(',') : QList<QByteArray>();
            for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
                quadrants->SetQuadrantColor(q, q < parts.size() ? int(hexOr0(parts[q])) : 0);
            marker = quadrants;
            break;
        }
        case ZarvoEllipticalMarkerType:
        {
            auto* ellipse = new CZarvoEllipticalRegion;
            const std::vector<float> v = floatFields(in, position, 5);
            ellipse->SetEngineAndParameters(this, xName, yName);
            ellipse->SetSettings(v[0], v[1], v[2], v[3], v[4]);
            ellipse->SetColor(int(hexOr0(in, color)));
            marker = ellipse;
            break;
        }
        case ZarvoOctagonalMarkerType:
        {
            auto* octagon = new CZarvoOctagonalRegion;
            const std::vector<float> v = floatFields(in, position, 2 * CZarvoOctagonalRegion::kVertices);
            octagon->SetEngineAndParameters(this, xName, yName);
            for (int vertex = 0; vertex < CZarvoOctagonalRegion::kVertices; ++vertex)
                octagon->SetVertex(vertex + 1, v[static_cast<std::size_t>(2 * vertex)],
                                   v[static_cast<std::size_t>(2 * vertex + 1)]);
            octagon->SetColor(int(hexOr0(in, color)));
            marker = octagon;
            break;
        }
        default:
            break;
        }
        // A name the rule refuses would leave a marker that no name-based operation can reach.
        if (!marker || !placed || marker->SetName(CZarvoKeywordReader::ToName(*name)) != 0)
        {
            delete marker;
            plot.dotPlotMarkers.push_back(ZarvoPlotMarker());
            continue;
        }
        marker->SetState(true);
        plot.dotPlotMarkers.push_back({marker, false, selection});
    }

    const auto gateNumbered = [&](const char* suffix) -> CZarvoGate*
    {
        const int number = intOr(in, plotKey(n, suffix), -1);
        return number >= 0 && number < static_cast<int>(m_Gates.size()) ? m_Gates[static_cast<std::size_t>(number)]
                                                                          : nullptr;
    };
    plot.gate = gateNumbered("GATE");
    plot.backGate = gateNumbered("BACKGATE");
    plot.percentDotsToDisplay = std::clamp(intOr(in, plotKey(n, "PERCENTDOTSTODISPLAY"), 0), 0, 100);

    if (overlays)
    {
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
        if (intOr(in, plotKey(n, "SHOWOVERLAY"), 0) != 0)
            plot.overlayShown = true;
    }

    plot.histogramMarkersMayOverlap = !in.Find(plotKey(n, "HISTOOVERLAP")) || intOr(in, plotKey(n, "HISTOOVERLAP"), 0) != 0;
    plot.showStatistics = intOr(in, plotKey(n, "SHOWSTAT"), 0) != 0;
    if (const QByteArray* window = in.Find(plotKey(n, "STATWINDOWPOS")))
    {
        const QList<QByteArray> parts = window->split(',');
        for (int i = 0; i < 4 && i < parts.size(); ++i)
        {
            if (i >= 2 && parts[i].isEmpty())
                continue;
            int number = 0;
            plot.statisticsWindow[static_cast<std::size_t>(i)] = CZarvoKeywordReader::ToInt(parts[i], number) ? number : 0;
        }
        if (parts.size() < 2)
            plot.statisticsWindow[1] = 0;
    }
    if (in.Find(plotKey(n, "ZOOMSTATE")))
        plot.zoom = intOr(in, plotKey(n, "ZOOMSTATE"), 0) != 0;
    return 0;
}

// ---- plot layouts of older data sets --------------------------------------------------------------
//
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

void setQuadrantColors(CZarvoQuadstatMarker* marker)
{
    const int colors[CZarvoQuadstatMarker::kQuadrants] = {0x808000, 0xff0000, 0x800080, 0xff00ff};
    for (int q = 0; q < CZarvoQuadstatMarker::kQuadrants; ++q)
        marker->SetQuadrantColor(q, colors[q]);
}

// The regions named as the tidy step drops them; plot N's histogram markers and shapes.
QStringList oldMarkerRegionNames(bool multiDrevane)
{
    QStringList names = {plotName(1, "Histogram"), plotName(1, "Rectangular Region"),
                         plotName(1, "Elliptical Region"), plotName(1, "Octagonal Region")};
    for (int n = 2; n <= 3; ++n)
    {
        for (const char* rest : {"Histogram Marker 1", "Histogram Marker 2", "Histogram Marker 3", "Rectangular Region",
                                 "Elliptical Region", "Octagonal Region"})
            names << plotName(n, rest);
    }
    if (multiDrevane)
        names << kEventsOfInterest;
    return names;
}
} // namespace

int CZarvoRegionGatingEngine::ConvertRegionsToPlots(CZarvoFCSFile* file)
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
int CZarvoRegionGatingEngine::ConvertGeneralLayout()
{
    const auto find = [this](const QString& name)
    {
        CZarvoRegion* region = nullptr;
        FindRegion(name, region);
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
            if (shape && isActive(shape))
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
    if (isActive(histogram1))
    {
        plot1.type = ZarvoHistogramPlot;
        histogram1->SetColor(0xff);
        addGlobal(plot1.histogramMarkers, histogram1);
    }
    else
        plot1.type = ZarvoDotPlot;
    if (isActive(rect1))
    {
        rect1->SetColor(0xff);
        addGlobal(plot1.dotPlotMarkers, rect1);
    }
    addShapes(plot1, 1);

    for (int n = 2; n <= 3; ++n)
    {
        ZarvoPlotLayout& plot = m_Plots[static_cast<std::size_t>(n - 1)];
        CZarvoHistogramMarker* markers[3] = {firstMarker[n - 2],
                                             dynamic_cast<CZarvoHistogramMarker*>(find(plotName(n, "Histogram Marker 2"))),
                                             dynamic_cast<CZarvoHistogramMarker*>(find(plotName(n, "Histogram Marker 3")))};
        plot.histogramParam = markers[0]->GetParameter();
        if (isActive(markers[0]))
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
        if (isActive(plotRect))
        {
            plotRect->SetColor(0xff);
            addGlobal(plot.dotPlotMarkers, plotRect);
        }
        addShapes(plot, n);

        auto* xAxis = dynamic_cast<CZarvoDotPlotMarker*>(find(plotName(n, "Quadrant Marker X Axis")));
        auto* yAxis = dynamic_cast<CZarvoDotPlotMarker*>(find(plotName(n, "Quadrant Marker Y Axis")));
        if (xAxis && yAxis && xAxis != yAxis && isActive(xAxis) && isActive(yAxis))
        {
            auto* quadrants = new CZarvoQuadstatMarker;
            quadrants->SetName(QStringLiteral("Plot%1 QuadStatMarker1").arg(n));
            quadrants->AttachLines(this, xAxis, yAxis);
            setQuadrantColors(quadrants);
            plot.dotPlotMarkers.push_back({quadrants, false, 0});
        }

        CZarvoGate* gate = nullptr;
        QString definition;
        if (FindGate(plotName(n, "Gating Condition"), gate) == 0 && gate->GetDefinition(definition) == 0 &&
            definition.trimmed() != QLatin1String("TRUE"))
            plot.gate = gate;
    }
    for (int p = 3; p < kPlotCount; ++p)
        m_Plots[static_cast<std::size_t>(p)].type = ZarvoNoPlot;
    return 0;
}

int CZarvoRegionGatingEngine::ConvertMultiDrevaneLayout()
{
    CZarvoRegion* found = nullptr;
    FindRegion(kEventsOfInterest, found);
    auto* region = dynamic_cast<CZarvoTwoParameterRegion*>(found);
    if (!region)
        return 1;
    for (int p = 0; p < kPlotCount; ++p)
        m_Plots[static_cast<std::size_t>(p)].type = p < 2 ? ZarvoDotPlot : ZarvoNoPlot;
    ZarvoPlotLayout& plot1 = m_Plots[0];
    ZarvoPlotLayout& plot2 = m_Plots[1];
    plot1.xParam = region->GetXParameter();
    plot1.yParam = region->GetYParameter();

    const auto emptyList = [](std::vector<ZarvoPlotMarker>& markers)
    {
        for (ZarvoPlotMarker& slot : markers)
        {
            if (slot.region && !slot.global)
                delete slot.region;
        }
        markers.clear();
    };
    CZarvoGate* gate = nullptr;
    FindGate(kEventsOfInterest, gate);
    if (gate && gate->IsActive())
    {
        region->SetColor(0xdc);
        emptyList(plot1.dotPlotMarkers);
        addGlobal(plot1.dotPlotMarkers, region);
    }

    CZarvoRegion* xRegion = nullptr;
    CZarvoRegion* yRegion = nullptr;
    FindRegion(QStringLiteral("SR-VAD-FMK"), xRegion);
    FindRegion(QStringLiteral("7 - AAD"), yRegion);
    auto* xAxis = dynamic_cast<CZarvoDotPlotMarker*>(xRegion);
    auto* yAxis = dynamic_cast<CZarvoDotPlotMarker*>(yRegion);
    if (xAxis && yAxis && xAxis != yAxis)
    {
        auto* quadrants = new CZarvoQuadstatMarker;
        quadrants->SetName(QStringLiteral("Plot2 QuadStatMarker1"));
        quadrants->AttachLines(this, xAxis, yAxis);
        quadrants->SetColor(0x800080);
        setQuadrantColors(quadrants);
        emptyList(plot2.dotPlotMarkers);
        plot2.dotPlotMarkers.push_back({quadrants, false, 0});
    }
    plot2.gate = gate;
    return 0;
}

bool CZarvoRegionGatingEngine::IsQuadrantLine(const CZarvoRegion* region) const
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

void CZarvoRegionGatingEngine::DestroyRegion(CZarvoRegion* region)
{
    ForgetRegionInPlots(region, nullptr);
    delete region;
}

void CZarvoRegionGatingEngine::DestroyGate(int index)
{
    CZarvoGate* gate = m_Gates[static_cast<std::size_t>(index)];
    for (ZarvoPlotLayout& plot : m_Plots)
    {
        if (plot.gate == gate)
            plot.gate = nullptr;
        if (plot.backGate == gate)
            plot.backGate = nullptr;
    }
    m_Gates.erase(m_Gates.begin() + index);
    delete gate;
}

// An axis region belongs to the quadrant marker that took it over; one that no marker took (its partner
// missing or inactive) is freed rather than dropped from the list and lost. A gate reference to a region
// that is gone becomes the constant 1: the dropped marker regions are the inactive ones, whose bits are
// all set, so the gate keeps its meaning instead of naming whichever region takes over the number. Every
// remaining gate is compiled again, since its compiled operands hold the old numbers.
void CZarvoRegionGatingEngine::TidyConvertedLayout(CZarvoFCSFile* file)
{
    const bool multiDrevane = keywordText(file, QStringLiteral("ZRV$ASSAYTYPE")).contains(kMultiDrevane);

    QStringList axisNames;
    for (int n = 2; n <= 3; ++n)
        axisNames << plotName(n, "Quadrant Marker X Axis") << plotName(n, "Quadrant Marker Y Axis");
    if (multiDrevane)
        axisNames << QStringLiteral("SR-VAD-FMK") << QStringLiteral("7 - AAD");
    const QStringList markerNames = oldMarkerRegionNames(multiDrevane);

    std::map<int, int> numbers;
    std::vector<CZarvoRegion*> kept;
    for (int r = 0; r < static_cast<int>(m_Regions.size()); ++r)
    {
        CZarvoRegion* region = m_Regions[static_cast<std::size_t>(r)];
        if (!region)
            continue;
        const QString name = nameOf(region);
        const bool axis = axisNames.contains(name);
        if (axis || (markerNames.contains(name) && !isActive(region)))
        {
            numbers[r] = -1;
            m_Regions[static_cast<std::size_t>(r)] = nullptr;
            if (!(axis && IsQuadrantLine(region)))
                DestroyRegion(region);
            continue;
        }
        numbers[r] = static_cast<int>(kept.size());
        kept.push_back(region);
    }
    m_Regions = std::move(kept);

    const QString countGate = keywordText(file, QStringLiteral("ZRV$TERMINATIONCOUNT")).section(QLatin1Char(','), 0, 0);
    QStringList quadrantGates;
    QStringList statGates;
    QStringList conditionGates;
    for (int n = 2; n <= 3; ++n)
    {
        for (const char* rest : {"Quad Lower Left", "Quad Lower Right", "Quad Upper Left", "Quad Upper Right"})
            quadrantGates << plotName(n, rest);
        for (int k = 1; k <= 4; ++k)
            statGates << QStringLiteral("Plot%1: Gated Stat Computation %2").arg(n).arg(k);
    }
    for (int n = 1; n <= 3; ++n)
        conditionGates << plotName(n, "Gating Condition");
    QStringList markerGates = {plotName(1, "Rectangular Region"), plotName(1, "Histogram")};
    for (int n = 2; n <= 3; ++n)
    {
        for (const char* rest : {"Histogram Marker 1", "Histogram Marker 2", "Histogram Marker 3", "Rectangular Region"})
            markerGates << plotName(n, rest);
    }
    for (int g = 0; g < static_cast<int>(m_Gates.size());)
    {
        CZarvoGate* gate = m_Gates[static_cast<std::size_t>(g)];
        gate->SetColor(0xff);
        const QString name = nameOf(gate);
        QString definition;
        gate->GetDefinition(definition);
        const bool drop = (multiDrevane && name != kEventsOfInterest) || quadrantGates.contains(name) ||
                          (statGates.contains(name) && name != countGate) ||
                          (conditionGates.contains(name) && definition.trimmed() == QLatin1String("TRUE")) ||
                          (markerGates.contains(name) && !gate->IsActive());
        if (drop)
            DestroyGate(g);
        else
            ++g;
    }

    for (CZarvoGate* gate : m_Gates)
    {
        QString definition;
        gate->GetDefinition(definition);
        RemapGateRegions(definition, numbers);
        gate->SetDefinition(definition);
    }

    if (!multiDrevane)
        return;
    CZarvoGate* gate = nullptr;
    if (FindGate(kEventsOfInterest, gate) == 0)
        gate->SetName(QStringLiteral("Plot 1"));
    else
        CreateGate(QStringLiteral("Plot 1"), QStringLiteral("1"));
    CZarvoRegion* region = nullptr;
    if (FindRegion(kEventsOfInterest, region) == 0)
        region->SetName(QStringLiteral("P1.M1"));
    for (const char* name : {"Plot 2", "Plot 3", "Plot 1 And Plot 2", "Plot 1 And Plot 3"})
        CreateGate(QLatin1String(name), QStringLiteral("1"));
}
