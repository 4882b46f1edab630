#include "legacy/gen25/CZarvoWorklistFile25.h"

#include "legacy/worklist/CZarvoWorklist.h"
#include "worklist/ZarvoBinaryReader.h"

#include <cstring>
#include <iterator>

namespace ZarvoLegacy
{
namespace
{
const char kMagic[8] = {'Z', 'B', 'i', 'n', '0', '.', '9', '3'};
const char* const kAssays2004[] = {"Ferrowin", "Solvane",    "Tramo",      "MultiDrevane",        "MARLO",
                                   "Orbanel",  "SolvaneZOD", "SolvaneSSc", "6-Parameter Tivan-96"};
const char* const kAssays2003[] = {"Ferrowin", "Solvane", "Tramo", "MultiDrevane",
                                   "MARLO",    "Orbanel", "SolvaneZOD", "Check"};
constexpr int kTubes = 10;
constexpr int kSpareRecords = 6;

struct Reader
{
    CZarvoBinaryReader& in;

    bool Int(int& out)
    {
        qint32 value = 0;
        if (!in.Int32(value))
            return false;
        out = value;
        return true;
    }
    bool Ranged(int& out, int low, int high)
    {
        int value = 0;
        if (!Int(value) || value < low || value > high)
            return false;
        out = value;
        return true;
    }
    bool Text(std::string& out)
    {
        QString text;
        if (!in.Text(text))
            return false;
        out = text.toLatin1().toStdString();
        return true;
    }
    bool Skip(int int32s) { return in.Bytes(nullptr, qsizetype(int32s) * 4); }
};
} // namespace

bool CZarvoWorklistFile25::Read(CZarvoBinaryReader& in, CZarvoWorklist& w) const
{
    const bool build2003 = m_form == EZarvoLegacyForm::Zarvo25_2003;
    Reader r{in};
    char magic[sizeof(kMagic)];
    if (!in.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        return false;
    int assay = 0;
    const int assays = build2003 ? int(std::size(kAssays2003)) : int(std::size(kAssays2004));
    if (!r.Ranged(assay, 0, assays - 1))
        return false;
    w.m_assayName = build2003 ? kAssays2003[assay] : kAssays2004[assay];
    if (!r.Ranged(w.m_acquisitionOrder, 0, 1) || !r.Text(w.m_sampleGroupName) || !in.Flag(w.m_capillaryWashState) ||
        !r.Ranged(w.m_capillaryWashTime, 0, 9) || !in.Flag(w.m_mixerWashState))
        return false;
    if (w.m_capillaryWashState && w.m_mixerWashState)
        w.m_capillaryWashState = false;
    if (!in.Flag(w.m_mixerState) || !r.Ranged(w.m_mixTime, 0, 9) || !r.Ranged(w.m_mixSpeed, 0, 5))
        return false;
    // The settings block: [0] the time after mixing (always 120), [1]-[4] kept, [5] the format version,
    // [6] the quick-clean frequency, [7] the clog switch, [8] kept.
    int ignoredMaxTime = 0;
    if (!r.Int(ignoredMaxTime))
        return false;
    w.m_maxAllowedTimeAfterMix = 120;
    for (int& spare : w.m_spare)
        if (!r.Int(spare))
            return false;
    if (!r.Int(w.m_docVersion) || !r.Int(w.m_quickCleanFrequency) || !r.Int(w.m_assayIntegers[0]) ||
        !r.Int(w.m_assayIntegers[1]))
        return false;
    const int version = build2003 ? 0 : w.m_docVersion;
    if (version > 3)
        w.m_rcsEnable = w.m_assayIntegers[0] == 1;
    auto extension = [&] { return r.Text(w.m_settingsFileName) && r.Int(w.m_operationAfterClog) &&
                                  r.Text(w.m_adjustSettingsWell); };
    if (version == 3 && !extension())
        return false;
    int format = 0;
    if (!r.Ranged(format, 0, 1) || !r.Skip(4))
        return false;
    w.m_tray = std::make_unique<CZarvoTray>();
    w.m_tray->Create(format, kTubes);
    w.m_tubeCount = kTubes;
    ZarvoWorklistRecord record;
    const int wells = w.m_tray->GetNumRows() * w.m_tray->GetNumColumns();
    for (int i = 0; i < wells; ++i)
    {
        CZarvoWell* well = nullptr;
        if (!ReadWorklistRecord(in, record) || w.m_tray->GetWell(record.row, record.number, well) != 0)
            return false;
        StoreWorklistRecord(record, *well);
    }
    for (int i = 0; i < kTubes; ++i)
    {
        CZarvoTube* tube = nullptr;
        if (!ReadWorklistRecord(in, record) || w.m_tray->GetTube(record.number, tube) != 0)
            return false;
        StoreWorklistRecord(record, *tube);
    }
    if (build2003)
        return true;
    for (int i = 0; i < kSpareRecords; ++i)
        if (!ReadWorklistRecord(in, record))
            return false;
    if (version == 5)
    {
        float threshold = 0.0f;
        if (!extension() || !in.Bytes(&threshold, sizeof threshold) || !r.Skip(1))
            return false;
        w.m_clogThreshold = threshold;
    }
    return true;
}

int CZarvoWorklistFile25::WellName(const std::string& name, int& row, int& column) const
{
    // A name too short to hold a column, or a column that is no number, leaves the outputs.
    if (name.size() < 2)
        return 1;
    int number = 0;
    for (size_t i = 1; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9' || number > 100000)
            return 1;
        number = number * 10 + (name[i] - '0');
    }
    row = name[0] == 'T' ? 0 : static_cast<unsigned char>(name[0]) - 64;
    column = number;
    return 0;
}
} // namespace ZarvoLegacy
