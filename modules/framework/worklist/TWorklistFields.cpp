/*
 * Holds the table that drives the copying of worklist settings to and from the library's property
 * record. Each entry pairs a version range with small functions that write the field, read it, or
 * reset it when the record's version does not carry it. TWorklist converts its version with
 * Convert and then walks the entries in order. WorklistVersionTable supplies the table in use,
 * either the built-in one or one set by SetWorklistVersionTable.
 */
#include "worklist/TWorklistFields.h"

#include "worklist/TWorklist.h"

#include <cstring>

namespace
{
// The ends of the int range make the version comparisons succeed for every version, so these
// fields need no special case.
constexpr int Always = INT_MIN;
constexpr int Ever = INT_MAX;

// A Latin-1 text into a NUL-terminated field of size bytes, cut to fit.
template <size_t N> void Put(char (&field)[N], const QString& text, size_t size = N)
{
    // One byte is kept back for the terminating NUL: with size 5, as for QuickCleanWell, at most
    // four characters are stored. A size above N would write past the field.
    const QByteArray bytes = text.toLatin1().left(static_cast<qsizetype>(size) - 1);
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// At most limit characters of a field the library may have filled to its end.
template <size_t N> QString Take(const char (&field)[N], size_t limit = N)
{
    // strnlen stops at the first NUL or after most bytes, so a field without a terminator is not
    // read beyond its end. The smaller of limit and N wins, which keeps a large limit harmless.
    const size_t most = limit < N ? limit : N;
    return QString::fromLatin1(field, static_cast<qsizetype>(strnlen(field, most)));
}

// Each entry gives the name, WriteFrom, ReadFrom, ReadTo, then the write, read and absent
// functions; a null function is skipped by the caller. The lambdas must stay without captures,
// since only those convert to the plain function pointers of TWorklistField.
const std::vector<TWorklistField>& Fields()
{
    using W = TWorklist;
    using R = ZarvoWorklistProperties;
    static const std::vector<TWorklistField> fields = {
        {"AssayCode", Always, Always, Ever, [](W& w, R& r) { r.assayType = w.AssayCode; },
         [](W& w, const R& r) { w.AssayCode = static_cast<uint8_t>(r.assayType); }, nullptr},
        {"AcquisitionOrder", Always, Always, Ever, [](W& w, R& r) { r.acquisitionOrder = w.AcquisitionOrder; },
         [](W& w, const R& r) { w.AcquisitionOrder = static_cast<uint8_t>(r.acquisitionOrder); }, nullptr},
        {"Name", Always, Always, Ever, [](W& w, R& r) { Put(r.worklistName, w.Name); },
         [](W& w, const R& r) { w.Name = Take(r.worklistName); }, nullptr},
        // The library keeps the mixer wash alone when both are on; the model says so on both roads.
        {"Washes", Always, Always, Ever,
         [](W& w, R& r) {
             // Writing can change the model too: with MixerWash on and CapillaryWash off, both
             // flags go out as 1, and the read function turns that pair back into mixer wash
             // alone.
             if (w.MixerWash)
                 w.CapillaryWash = true;
             r.capillaryWashState = w.CapillaryWash ? 1 : 0;
             r.capillaryWashTime = w.CapillaryWashTime;
             r.mixerWashState = w.MixerWash ? 1 : 0;
         },
         [](W& w, const R& r) {
             w.CapillaryWash = r.capillaryWashState != 0;
             w.CapillaryWashTime = static_cast<uint8_t>(r.capillaryWashTime);
             w.MixerWash = r.mixerWashState != 0;
             if (w.CapillaryWash && w.MixerWash)
                 w.CapillaryWash = false;
         },
         nullptr},
        {"Mixer", Always, Always, Ever,
         [](W& w, R& r) {
             r.mixerState = w.MixerOn ? 1 : 0;
             r.mixTime = w.MixTime;
             r.mixSpeed = w.MixSpeed;
             r.maxAllowedTimeAfterMix = w.MaxTimeAfterMix;
         },
         [](W& w, const R& r) {
             w.MixerOn = r.mixerState != 0;
             w.MixTime = static_cast<uint8_t>(r.mixTime);
             w.MixSpeed = static_cast<uint8_t>(r.mixSpeed);
         },
         nullptr},
        // Converted before the table is run.
        {"DocVersion", Always, Always, Ever, [](W& w, R& r) { r.docVersion = w.DocVersion; }, nullptr, nullptr},
        {"QuickCleanFrequency", Always, Always, Ever, [](W& w, R& r) { r.quickCleanFrequency = w.QuickCleanFrequency; },
         [](W& w, const R& r) { w.QuickCleanFrequency = r.quickCleanFrequency; }, nullptr},
        // The concentration limits have no place in the record and keep their values.
        {"TimeOuts", Always, Always, Ever,
         [](W& w, R& r) {
             r.wellExtendedTimeOut = w.WellTimeout ? 1 : 0;
             r.tubeExtendedTimeOut = w.TubeTimeout ? 1 : 0;
         },
         [](W& w, const R& r) {
             w.WellTimeout = r.wellExtendedTimeOut == 1;
             w.TubeTimeout = r.tubeExtendedTimeOut == 1;
         },
         nullptr},
        {"HighConcLimit", Always, Always, Ever, [](W& w, R& r) { r.highConcWarningLimit = static_cast<int16_t>(w.HighConcLimit); },
         [](W& w, const R& r) { w.HighConcLimit = static_cast<uint16_t>(r.highConcWarningLimit); }, nullptr},
        {"CleanType", Always, Always, Ever, [](W& w, R& r) { r.cleanType = static_cast<int16_t>(w.CleanType); },
         [](W& w, const R& r) { w.CleanType = r.cleanType; }, nullptr},
        {"SettingsFileName", 8, 10, 11, [](W& w, R& r) { Put(r.settingsFileName, w.SettingsFileName); },
         [](W& w, const R& r) { w.SettingsFileName = Take(r.settingsFileName); },
         [](W& w) { w.SettingsFileName.clear(); }},
        {"ClogOperation", 8, 10, 11, [](W& w, R& r) { r.automaticClogDetection = static_cast<int16_t>(w.ClogOperation); },
         [](W& w, const R& r) { w.ClogOperation = r.automaticClogDetection; }, nullptr},
        {"ClogThreshold", 8, 10, 11, [](W& w, R& r) { r.clogThreshold = static_cast<float>(w.ClogThreshold); },
         [](W& w, const R& r) { w.ClogThreshold = r.clogThreshold; }, nullptr},
        {"AdjustSettingsWell", 8, 10, 11, [](W& w, R& r) { Put(r.adjustSettingsWell, w.AdjustSettingsWell); },
         [](W& w, const R& r) { w.AdjustSettingsWell = Take(r.adjustSettingsWell, 5); }, nullptr},
        {"BackflushWell", 8, 10, 11, [](W& w, R& r) { Put(r.backflushWell, w.BackflushWell); },
         [](W& w, const R& r) { w.BackflushWell = Take(r.backflushWell, 5); }, nullptr},
        {"QuickCleanWell", 8, 10, 11, [](W& w, R& r) { Put(r.quickCleanWell, w.QuickCleanWell, 5); },
         [](W& w, const R& r) { w.QuickCleanWell = Take(r.quickCleanWell, 5); }, nullptr},
        {"AppendAllowed", 8, 10, 11, [](W& w, R& r) { r.appendAllowed = w.AppendAllowed ? 1 : 0; },
         [](W& w, const R& r) { w.AppendAllowed = r.appendAllowed != 0; }, [](W& w) { w.AppendAllowed = false; }},
        {"CapillaryWashTube", 8, 10, 11, [](W& w, R& r) { r.capillaryWashTube = w.CapillaryWashTube; },
         [](W& w, const R& r) { w.CapillaryWashTube = r.capillaryWashTube; }, [](W& w) { w.CapillaryWashTube = 0; }},
        {"CleanShutdownTube", 11, 11, Ever,
         [](W& w, R& r) {
             // A disabled shutdown goes out as tube -1, and the model's tube number is overwritten
             // with it, so an earlier choice is not kept after writing.
             if (!w.CleanShutdownEnabled)
                 w.CleanShutdownTube = -1;
             r.cleanAndShutdownTube = static_cast<int16_t>(w.CleanShutdownTube);
         },
         [](W& w, const R& r) {
             w.CleanShutdownTube = r.cleanAndShutdownTube;
             // The record has no flag of its own for this, so the tube number decides: 7 reads as
             // enabled, while -1 or 4 reads as disabled.
             w.CleanShutdownEnabled = w.CleanShutdownTube >= 5 && w.CleanShutdownTube <= 9;
         },
         [](W& w) {
             // For a record read as version 10, this stops a tube chosen earlier in the same
             // object from surviving the read.
             w.CleanShutdownTube = -1;
             w.CleanShutdownEnabled = false;
         }},
    };
    return fields;
}

// Not owned; null selects the default table.
const TWorklistVersionTable* gTable = nullptr;
} // namespace

// The first matching pair decides and its result is not looked up again, so chains do not form. A
// version without a pair comes back unchanged, as 9 does in both default lists.
int TWorklistVersionTable::Convert(const std::vector<std::pair<int, int>>& conversion, int version)
{
    for (const auto& [from, to] : conversion)
        if (from == version)
            return to;
    return version;
}

const TWorklistVersionTable& DefaultWorklistVersionTable()
{
    // The first list is for writing, the second for reading: 8 is written as 11 but read as 10.
    // The table is built on the first call and lives until the program ends, so references to it
    // stay valid.
    static const TWorklistVersionTable table{{{4, 9}, {8, 11}, {10, 11}}, {{8, 10}, {10, 10}}, Fields()};
    return table;
}

const TWorklistVersionTable& WorklistVersionTable()
{
    return gTable ? *gTable : DefaultWorklistVersionTable();
}

// Keeps only the pointer, so the table must outlive its use here. A worklist looks the table up on
// each read or write, so a replacement also applies to worklists that already exist.
void SetWorklistVersionTable(const TWorklistVersionTable* table)
{
    gTable = table;
}
