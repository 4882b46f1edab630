/*
 * Keeps the fixed lists behind the wash-tube and quick-clean choices, with lookups between a
 * stored value and its place in a list, and derives this build's worklist field table from the
 * default one. The lookups never fail: what they don't find becomes the first item or code 0. Each
 * list is a function-local static, built on the first call and handed out by reference, so callers
 * share one copy.
 */
#include "older/TOlderFramework.h"

#include "worklist/TWorklist.h"
#include "worklist/TWorklistFields.h"

#include <cstring>

namespace OlderFramework
{
const std::array<TWashTubeCode, 5>& WashTubeCodes()
{
    static const std::array<TWashTubeCode, 5> codes = {{{0, "Default Tubes"},
                                                        {6, "T04 & T06"},
                                                        {9, "T07 & T09"},
                                                        {10, "T08 & T10"},
                                                        {15, " w2  &  w5"}}};
    return codes;
}

// Item and code convert back and forth for listed codes: 9 gives item 2, which gives 9 again. An
// unlisted code such as 7 gives item 0 and so comes back as 0.
int WashTubeItemOf(int code)
{
    const auto& codes = WashTubeCodes();
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i].Code == code)
            return static_cast<int>(i);
    return 0;
}

int WashTubeCodeOf(int item)
{
    const auto& codes = WashTubeCodes();
    return item >= 0 && item < int(codes.size()) ? codes[static_cast<std::size_t>(item)].Code : 0;
}

const std::array<int, 4>& QuickCleanFrequencies()
{
    static const std::array<int, 4> frequencies = {96, 48, 24, 12};
    return frequencies;
}

const std::array<const char*, 4>& QuickCleanFrequencyTexts()
{
    // Entry for entry in the order of QuickCleanFrequencies, since both are indexed by the same
    // item.
    static const std::array<const char*, 4> texts = {"Once at the end of plate.", "Every 48 samples.",
                                                     "Every 24 samples.", "Every 12 samples."};
    return texts;
}

int QuickCleanItemOf(int frequency)
{
    const auto& frequencies = QuickCleanFrequencies();
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        if (frequencies[i] == frequency)
            return static_cast<int>(i);
    // An unlisted frequency, say 30, shows as the first item, the one for 96.
    return 0;
}

bool LinkModeOf(int recordVersion)
{
    return recordVersion == 3 || recordVersion >= 5;
}

const TWorklistVersionTable& WorklistVersionTable()
{
    // The framework's fields, with this build's version thresholds; the record version is kept as it is.
    static const TWorklistVersionTable table = [] {
        TWorklistVersionTable t;
        // The field is taken by value, so the changes below leave the default table untouched.
        for (TWorklistField field : DefaultWorklistVersionTable().Fields)
        {
            const char* name = field.Name;
            auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
            if (is("CleanType") || is("CleanShutdownTube"))
                continue;
            if (is("TimeOuts"))
            {
                // The record's first two limit places are the extended-timeout flags: this build has no
                // timeout option, so they stay off (the high limit goes into its own place only).
                field.Write = [](TWorklist&, ZarvoWorklistProperties& r) {
                    r.wellExtendedTimeOut = 0;
                    r.tubeExtendedTimeOut = 0;
                };
                field.Read = nullptr;
            }
            else if (is("AppendAllowed") || is("CapillaryWashTube"))
            {
                field.WriteFrom = field.ReadFrom = 8;
                field.ReadTo = INT_MAX;
            }
            else if (field.WriteFrom != INT_MIN)
            {
                // Fields with a lower version limit get 6 instead; INT_MIN means no limit, and
                // such fields pass unchanged.
                field.WriteFrom = field.ReadFrom = 6;
                field.ReadTo = INT_MAX;
            }
            t.Fields.push_back(field);
        }
        return t;
    }();
    return table;
}
} // namespace OlderFramework
