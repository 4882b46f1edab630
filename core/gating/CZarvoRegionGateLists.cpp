#include "gating/CZarvoRegionGateLists.h"

#include "events/CZarvoEventRepository.h"
#include "base/ZarvoGeneration.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/ZarvoEventRows.h"
#include "gating/ZarvoGatingItems.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <memory>

// Ownership: the region list owns its regions, the gate list its gates. Every path that destroys a region
// or gate first removes the plots' references to it, so no plot is ever left pointing at freed memory.
//
// Region bits are computed in chunks of events: the rows of a chunk are fetched under one lock of the
// repository and each region tests the whole chunk in one call, writing straight into the region words.

namespace
{
QRegularExpression wholeToken(const QString& token)
{
    return QRegularExpression(
        QStringLiteral("(?<![A-Za-z0-9])%1(?![A-Za-z0-9])").arg(QRegularExpression::escape(token)));
}

// A region name the gate parser reads as one operand: a letter, then letters and digits.
bool isOperandName(const QString& name)
{
    static const QRegularExpression operand(QStringLiteral("^[A-Za-z][A-Za-z0-9]+$"));
    return operand.match(name).hasMatch();
}

// Regions and gates: the two lists answer the same questions by number, by object and by name.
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
        if (candidate && ZarvoNameOf(candidate) == name)
        {
            item = candidate;
            return 0;
        }
    }
    item = nullptr;
    return 3;
}
} // namespace

int CZarvoRegionGateLists::RegionLimit()
{
    return std::clamp(ZarvoGeneration().GetMaxRegions(), 1, 32);
}

CZarvoRegionGateLists::CZarvoRegionGateLists(CZarvoRegionGatingEngine& engine, ZarvoPlotLayouts& plots)
    : m_Engine(engine), m_Plots(plots)
{
}

void CZarvoRegionGateLists::ClearRegions()
{
    for (CZarvoRegion* region : m_Regions)
    {
        if (region)
            DestroyRegion(region);
    }
    m_Regions.clear();
}

void CZarvoRegionGateLists::ClearGates()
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

// ---- region list ----------------------------------------------------------------------------------

int CZarvoRegionGateLists::AddRegion(CZarvoRegion* region)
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
    if (static_cast<int>(m_Regions.size()) >= RegionLimit())
        return 1;
    m_Regions.push_back(region);
    return 0;
}

int CZarvoRegionGateLists::GetGlobalRegionCount() const
{
    return static_cast<int>(m_Regions.size());
}

int CZarvoRegionGateLists::GetRegionAt(int number, CZarvoRegion*& region) const
{
    return itemAt(m_Regions, number, region);
}

int CZarvoRegionGateLists::GetRegionIndex(const CZarvoRegion* region) const
{
    return indexOf(m_Regions, region);
}

int CZarvoRegionGateLists::FindRegion(const QString& name, CZarvoRegion*& region) const
{
    return findNamed(m_Regions, name, region);
}

// ---- gate list ------------------------------------------------------------------------------------

int CZarvoRegionGateLists::AddGate(CZarvoGate* gate)
{
    if (!gate || static_cast<int>(m_Gates.size()) >= kMaxGates || FindGateIndex(gate) >= 0)
        return 1;
    m_Gates.push_back(gate);
    return 0;
}

int CZarvoRegionGateLists::CreateGate(const QString& name, const QString& definition)
{
    CZarvoGate* existing = nullptr;
    if (FindGate(name, existing) == 0)
        return 1;
    // The list owns the gate once it is added.
    auto gate = std::unique_ptr<CZarvoGate>(NewGate());
    gate->SetEngine(&m_Engine);
    if (gate->SetName(name) != 0)
        return 14;
    gate->SetState(false);
    if (gate->SetDefinition(definition) != 0)
        return 15;
    if (AddGate(gate.get()) != 0)
        return 1;
    gate.release();
    return 0;
}

int CZarvoRegionGateLists::GetGateCount() const
{
    return static_cast<int>(m_Gates.size());
}

int CZarvoRegionGateLists::GetGateAt(int number, CZarvoGate*& gate) const
{
    return itemAt(m_Gates, number, gate);
}

int CZarvoRegionGateLists::FindGateIndex(const CZarvoGate* gate) const
{
    return indexOf(m_Gates, gate);
}

int CZarvoRegionGateLists::FindGate(const QString& name, CZarvoGate*& gate) const
{
    return findNamed(m_Gates, name, gate);
}

int CZarvoRegionGateLists::GetGateNameAndDef(int number, QString& name, QString& definition) const
{
    CZarvoGate* gate = nullptr;
    if (GetGateAt(number, gate) != 0)
        return 3;
    gate->GetName(name);
    gate->GetDefinition(definition);
    return 0;
}

int CZarvoRegionGateLists::SetGateName(const QString& oldName, const QString& newName)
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
int CZarvoRegionGateLists::SetGateDefinition(const QString& name, const QString& definition,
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
    plotMask |= ZarvoPlotsUsingGate(m_Plots, gate, true);
    if (plotMask)
        EvaluateGate(gate);
    return 0;
}

// The gates behind the removed one move up a position and so change bits; they are evaluated at their
// new positions here, so that no plot counts with the bits of its neighbour until the next full pass.
int CZarvoRegionGateLists::RemoveGate(const QString& name, quint16& plotMask)
{
    plotMask = 0;
    CZarvoGate* gate = nullptr;
    if (FindGate(name, gate) != 0)
        return 3;
    plotMask = ZarvoPlotsUsingGate(m_Plots, gate, false);
    const int index = FindGateIndex(gate);
    DestroyGate(index);

    if (!m_pRepository || m_pRepository->GetNumEvents() == 0)
        return 0;
    std::vector<std::pair<int, bool>> moved = GatesFrom(index);
    // The position the last gate left holds no gate any more.
    moved.emplace_back(static_cast<int>(m_Gates.size()), false);
    WriteGateBits(moved, 0, m_pRepository->GetNumEvents() - 1);
    return 0;
}

// Decided on the compiled operands, which also cover regions referenced by name.
bool CZarvoRegionGateLists::GateUsesRegion(int region, const CZarvoGate* gate) const
{
    return gate && region >= 0 && gate->GetOperands().contains(region);
}

// ---- event bits -----------------------------------------------------------------------------------

void CZarvoRegionGateLists::WriteRegionBits(const std::vector<int>& regionSlots, int first, int last)
{
    quint32* words = m_pRepository ? m_pRepository->GetRegionBits() : nullptr;
    if (!words || regionSlots.empty() || first > last)
        return;
    // Each slice of events writes only its own words, and the regions' tests only read.
    const int slices = ZarvoEventRowSlices(qint64(last) - first + 1);
    std::vector<std::vector<quint8>> insideOfSlice(static_cast<std::size_t>(slices),
                                                   std::vector<quint8>(kZarvoEventChunk));
    ZarvoVisitEventRowsShared(*m_pRepository, first, last, slices,
                        [&](const ZarvoEventRows& rows, int slice)
                        {
                            std::vector<quint8>& inside = insideOfSlice[static_cast<std::size_t>(slice)];
                            quint32* chunkWords = words + rows.first;
                            for (const int r : regionSlots)
                            {
                                CZarvoRegion* region = m_Regions[static_cast<std::size_t>(r)];
                                const quint32 mask = quint32(1) << r;
                                if (!ZarvoIsActive(region))
                                {
                                    for (int i = 0; i < rows.count; ++i)
                                        chunkWords[i] |= mask;
                                    continue;
                                }
                                region->IsInsideRows(rows, inside.data());
                                for (int i = 0; i < rows.count; ++i)
                                    chunkWords[i] = (chunkWords[i] & ~mask) |
                                                    (quint32(inside[static_cast<std::size_t>(i)]) << r);
                            }
                        });
}

// Gate bits are written a word per event. When every gate of the list is written, the word holds only its
// passing bits (positions beyond the list hold no gate and are cleared with it); otherwise the bits of the
// gates not written stay. Over many events the gates are first
// tabulated over the 2^16 possible region words (regions live in bits 0 to 15), so that one look-up
// gives an event all its gate bits.
void CZarvoRegionGateLists::WriteGateBits(const std::vector<std::pair<int, bool>>& gates, int first, int last)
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
        tests.push_back(real ? m_Gates[static_cast<std::size_t>(g)]->PrepareWordTest()
                             : CZarvoGate::WordTest());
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
    const bool lowBitsOnly =
        std::all_of(tests.begin(), tests.end(),
                    [](const CZarvoGate::WordTest& test)
                    {
                        return std::all_of(test.regionBit, test.regionBit + test.bitOperands,
                                           [](quint8 bit) { return bit < 16; });
                    });
    if (lowBitsOnly && qint64(last) - first + 1 >= 4 * kTableWords)
    {
        table.resize(kTableWords);
        for (int word = 0; word < kTableWords; ++word)
            table[static_cast<std::size_t>(word)] = passing(static_cast<quint32>(word));
    }

    // Otherwise the events' region words repeat (a few populations in a few regions): the gate bits of
    // each word the tests read are kept in a small cache by that word. Every slot starts as word 0 with
    // its own answer, so a slot always holds a true pair.
    quint32 read = 0;
    for (std::size_t t = 0; t < tests.size(); ++t)
        for (int k = 0; evaluated[t] && k < tests[t].bitOperands; ++k)
            read |= quint32(1) << tests[t].regionBit[k];
    constexpr int kCacheBits = 12;
    std::vector<quint32> cachedWord, cachedResult;
    if (table.empty())
    {
        cachedWord.assign(std::size_t(1) << kCacheBits, 0u);
        cachedResult.assign(std::size_t(1) << kCacheBits, passing(0u));
    }
    const auto cached = [&](quint32 word)
    {
        const quint32 key = word & read;
        const std::size_t slot = (key * 2654435761u) >> (32 - kCacheBits);
        if (cachedWord[slot] != key)
        {
            cachedWord[slot] = key;
            cachedResult[slot] = passing(key);
        }
        return cachedResult[slot];
    };

    // The range is checked above: each event's gate word is written at once, the bits of the gates not
    // written kept.
    quint32* gateWords = m_pRepository->GetGateBits();
    const quint32 keep = wholeWords ? 0u : ~written;
    for (int e = first;; ++e)
    {
        const quint32 word = words[e];
        const quint32 result = table.empty() ? cached(word) : table[word & 0xffffu];
        gateWords[e] = (gateWords[e] & keep) | (result & ~keep);
        if (e == last)
            break;
    }
}

std::vector<std::pair<int, bool>> CZarvoRegionGateLists::GatesFrom(int first) const
{
    std::vector<std::pair<int, bool>> gates;
    for (int g = first; g < static_cast<int>(m_Gates.size()); ++g)
        gates.emplace_back(g, m_Gates[static_cast<std::size_t>(g)]->IsActive());
    return gates;
}

int CZarvoRegionGateLists::EvaluateRegion(CZarvoRegion* region)
{
    if (!m_pRepository)
        return 1;
    const int index = GetRegionIndex(region);
    if (index < 0)
        return 3;
    WriteRegionBits({index}, 0, m_pRepository->GetNumEvents() - 1);
    return 0;
}

int CZarvoRegionGateLists::EvaluateAllEvents()
{
    if (!m_pRepository)
        return 1;
    const int events = m_pRepository->GetNumEvents();
    return events > 0 ? EvaluateRegionsForEvents(0, events - 1) : 0;
}

int CZarvoRegionGateLists::EvaluateRegionsForEvents(int first, int last)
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

int CZarvoRegionGateLists::EvaluateGate(CZarvoGate* gate)
{
    if (!m_pRepository)
        return 1;
    const int index = FindGateIndex(gate);
    if (index < 0)
        return 3;
    WriteGateBits({{index, true}}, 0, m_pRepository->GetNumEvents() - 1);
    return 0;
}

int CZarvoRegionGateLists::EvaluateAllActiveGates()
{
    if (!m_pRepository)
        return 1;
    const int events = m_pRepository->GetNumEvents();
    return events > 0 ? EvaluateGatesForEvents(0, events - 1) : 0;
}

int CZarvoRegionGateLists::EvaluateGatesForEvents(int first, int last)
{
    if (const int refused = checkEventRange(m_pRepository, first, last))
        return refused;
    WriteGateBits(GatesFrom(0), first, last);
    return 0;
}

void CZarvoRegionGateLists::ReEvaluateGatesUsingRegions(const QList<int>& regions, quint16& plotMask)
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
        const quint16 mask = ZarvoPlotsUsingGate(m_Plots, gate, true);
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
void CZarvoRegionGateLists::RemoveRegionFromGates(int region, quint16& plotMask, quint32& gateMask)
{
    CZarvoRegion* object = nullptr;
    GetRegionAt(region, object);
    const QString name = ZarvoNameOf(object);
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
        plotMask |= ZarvoPlotsUsingGate(m_Plots, gate, true);
        if (gate->IsActive())
            EvaluateGate(gate);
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

CZarvoRegion* coreRegionOfType(const QByteArray& type)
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

CZarvoRegion* CZarvoRegionGateLists::NewRegionOfType(const QByteArray& type)
{
    if (CZarvoRegion* own = ZarvoGeneration().CreateRegion(type))
        return own;
    return coreRegionOfType(type);
}

CZarvoGate* CZarvoRegionGateLists::NewGate()
{
    if (CZarvoGate* own = ZarvoGeneration().CreateGate())
        return own;
    return new CZarvoGate;
}

int CZarvoRegionGateLists::WriteRegionsFCS(CZarvoFCSFile* file)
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
            out.AddInt(keyOf("ZRV$R", n, "ACT"), ZarvoIsActive(region) ? 1 : 0);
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

int CZarvoRegionGateLists::WriteGatesFCS(CZarvoFCSFile* file)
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
int CZarvoRegionGateLists::ReadRegionsFCS(CZarvoFCSFile* file)
{
    if (!m_pRepository)
        return 1;
    ClearRegions();
    CZarvoKeywordReader in;
    int count = 0;
    if (in.Load(file) != 0 || !readCount(in, "ZRV$NREGIONS", RegionLimit(), count))
        return 1;
    for (int n = 1; n <= count; ++n)
    {
        const QByteArray* type = in.Find(keyOf("ZRV$R", n, "TYP"));
        CZarvoRegion* region = type ? NewRegionOfType(*type) : nullptr;
        if (!region)
        {
            m_Regions.push_back(nullptr);
            continue;
        }
        const QByteArray* active = in.Find(keyOf("ZRV$R", n, "ACT"));
        region->SetEngine(&m_Engine);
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

int CZarvoRegionGateLists::ReadGatesFCS(CZarvoFCSFile* file)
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
        CZarvoGate* gate = NewGate();
        const QByteArray* active = in.Find(keyOf("ZRV$G", n, "ACT"));
        gate->SetEngine(&m_Engine);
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

void CZarvoRegionGateLists::ReleaseRegion(int number)
{
    if (number >= 0 && number < static_cast<int>(m_Regions.size()))
        m_Regions[static_cast<std::size_t>(number)] = nullptr;
}

void CZarvoRegionGateLists::CompactRegions()
{
    m_Regions.erase(std::remove(m_Regions.begin(), m_Regions.end(), nullptr), m_Regions.end());
}

void CZarvoRegionGateLists::DestroyRegion(CZarvoRegion* region)
{
    ZarvoForgetRegionInPlots(m_Plots, region, nullptr);
    delete region;
}

void CZarvoRegionGateLists::DestroyGate(int index)
{
    CZarvoGate* gate = m_Gates[static_cast<std::size_t>(index)];
    ZarvoForgetGateInPlots(m_Plots, gate);
    m_Gates.erase(m_Gates.begin() + index);
    delete gate;
}
