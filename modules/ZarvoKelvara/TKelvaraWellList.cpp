/*
 * Builds the rows of the well details list by walking the wells and then the tubes, reading each
 * position from the engine and turning it into ten text cells. Replicate means and CVs are fetched
 * once per group through a cache that lives for one call. The rows hold pointers into the plate
 * model, so they must not outlive its records.
 */
#include "TKelvaraWellList.h"

#include <algorithm>
#include <map>

namespace Kelvara
{
namespace
{
QString Dash() { return QStringLiteral("-"); }
QString F(const char* pattern, double value) { return Vcl::FormatFloat(QLatin1String(pattern), value); }

// Group means and CVs, read from the engine the first time a (type, group) pair occurs.
class TGroupCache
{
public:
    // Only a reference is kept, so the port must outlive the cache.
    explicit TGroupCache(const TEnginePort& port) : mPort(port) {}
    std::pair<float, float> Of(int type, int replicate, int index)
    {
        const auto key = std::make_pair(type, replicate);
        auto it = mCache.find(key);
        if (it == mCache.end())
        {
            // A function the engine lacks gives -1; FillRow then leaves the mean's cells as
            // dashes, or shows a CV of 0.
            const float mean = mPort.GetAvgQtyForReplicate ? mPort.GetAvgQtyForReplicate(index) : -1.0f;
            const float cv = mPort.GetCVQtyForReplicate ? mPort.GetCVQtyForReplicate(index) : -1.0f;
            it = mCache.emplace(key, std::make_pair(mean, cv)).first;
        }
        return it->second;
    }

private:
    const TEnginePort& mPort;
    std::map<std::pair<int, int>, std::pair<float, float>> mCache;
};

// One position's row; false when it is not listed.
bool FillRow(const TWellInfo& info, TWell* record, bool tube, TGroupCache& cache, int index, TWellRow& row,
             QString& key)
{
    row.Record = record;
    // Cells start as dashes, and the code below replaces only those it has a value for.
    row.Cells = QStringList(10, Dash());
    row.Cells[0] = tube ? info.Label : QLatin1Char(' ') + info.Label;
    row.Cells[1] = record->SampleID;
    row.Cells[3] = Abbreviation(info.Type);
    row.Cells[4] = F("0.000", info.MFI);
    row.Cells[5] = info.Quantity >= 0 ? F("0.000", info.Quantity) : Dash();
    const bool grouped = info.Type >= 0 && info.Type <= 3 && info.Replicate >= 0;
    if (grouped)
    {
        // Replicates count from 0 in the engine and from 1 in the list: type 1's replicate 0 ends
        // in "01".
        row.Cells[2] = Abbreviation(info.Type) + QString::asprintf("%02d", info.Replicate + 1);
        if (info.Quantity >= 0)
        {
            const auto [mean, cv] = cache.Of(info.Type, info.Replicate, index);
            if (mean >= 0)
            {
                row.Cells[6] = F("0.000", mean);
                // The plate's standards show no spread; the tubes' do.
                if (info.Type != Standard || tube)
                    row.Cells[7] = F("0.000", std::max(0.0f, cv));
                if (info.Type == Unknown || info.Type == Control)
                {
                    row.Cells[8] = F("0.0", info.Dilution);
                    // A mean of 12.5 at dilution 2 gives "25.000".
                    row.Cells[9] = F("0.000", double(mean) * double(info.Dilution));
                }
            }
        }
    }
    // Type 1, replicate 2 and sample ID "A1" give "B02A1", so rows sort by type, replicate and ID.
    // Digits sort before letters, which puts the ungrouped "999" rows first.
    key = grouped ? QString::asprintf("%c%02d", 'A' + info.Type, info.Replicate) + record->SampleID
                  : QStringLiteral("999");
    return true;
}
} // namespace

const std::array<TWellListColumn, 10>& WellListColumns()
{
    // The order must match the cell numbers FillRow writes to.
    static const std::array<TWellListColumn, 10> columns = {{{"Sample ID", 75},
                                                            {"Well", 50},
                                                            {"Rep", 50},
                                                            {"Type", 50},
                                                            {"MFI", 60},
                                                            {"Conc.", 70},
                                                            {"Avg Conc.", 60},
                                                            {"Rep CV", 60},
                                                            {"Diln.", 40},
                                                            {"Orig Conc.", 70}}};
    return columns;
}

std::vector<TWellRow> WellDetailsRows(const TEnginePort& port, TPlateModel& plate, int sortOrder, bool reread)
{
    if (reread)
        plate.ResetTypes();
    TGroupCache cache(port);
    std::vector<TWellRow> rows;
    std::vector<QString> keys;
    auto add = [&](int index, TWell* record, bool tube) {
        const TWellInfo info = ReadWellInfo(port, index);
        if (info.Type >= 6 || !record)
            return;
        // Stored before the MFI check, so a position without a reading still gets its type in the
        // plate model although it is not listed.
        if (reread)
            record->SampleCode = static_cast<uint8_t>(info.Type);
        if (info.MFI < 0)
            return;
        TWellRow row;
        QString key;
        FillRow(info, record, tube, cache, index, row, key);
        if (sortOrder == SortByReplicate)
        {
            // Sorted with duplicates, each new row after the equal keys before it.
            const auto at = std::upper_bound(keys.begin(), keys.end(), key);
            // The offset is taken before the insertion, which invalidates the iterator. Keys and
            // rows grow at the same place, so entry n of one belongs to entry n of the other.
            const auto position = at - keys.begin();
            keys.insert(at, key);
            rows.insert(rows.begin() + position, row);
        }
        else
            rows.push_back(row);
    };
    if (sortOrder == SortByColumn)
    {
        for (int c = 1; c <= kColumns; ++c)
            for (int r = 1; r <= kRows; ++r)
                add(WellIndex(r, c), plate.Well(r, c), false);
    }
    else
    {
        // Replicate order walks the plate by row too, so rows with equal keys stay in that order.
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                add(WellIndex(r, c), plate.Well(r, c), false);
    }
    // Tubes end up last in row and column order; in replicate order their keys mix them with the
    // wells.
    for (int t = 1; t <= kTubes; ++t)
        add(TubeIndex(t), plate.Tube(t), true);
    return rows;
}

int WellListWidth(int currentWidth, int rowCount)
{
    // The result can be passed back in as the current width: 240 + 17 = 257 still counts as
    // narrow, and 520 as expanded.
    return (currentWidth > 269 ? 520 : 240) + (rowCount >= 10 ? 17 : 0);
}
} // namespace Kelvara
