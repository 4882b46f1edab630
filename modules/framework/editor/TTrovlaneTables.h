// The worklist page's fixed tables: what each entry of a choice stands for in the worklist, and what each
// assay code changes of the page's defaults and fields.
#pragma once

#include <QString>

#include <array>

struct TTextCode
{
    const char* Text;
    int Code;
};

// QuickCleanFrequency: samples between quick cleans. The last entry only with Quick Clean.
extern const std::array<TTextCode, 4> QuickCleanFrequencies;
constexpr int QuickCleanOnlyFrequency = 12;
// cbWashTubes: the tube pair washing capillary and mixer.
extern const std::array<TTextCode, 8> WashTubePairs;
// The operation after a clog: 0 off.
extern const std::array<TTextCode, 4> ClogOperations;
// cbZarvoLink: the document version of a worklist for the automation server, and without.
constexpr int AutomationDocVersion = 11;
constexpr int PlainDocVersion = 4;

// The entry of a code; -1 when none has it.
template <size_t N> int EntryOfCode(const std::array<TTextCode, N>& table, int code)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i].Code == code)
            return int(i);
    return -1;
}

struct TAssayDefaults
{
    int AssayCode;
    int UnacquiredEvents;      // events set for every container not to be acquired; 0: none
    bool AssayGroup;           // the assay-specific group
    bool FerrowinPanel;        // dilution factor and original volume shown in the group
    int LimitPanelTop;         // -1: not moved
    int HighLimit;             // 0: unchanged
    const char* AssayBoxName;  // put first in the assay box and chosen; null: none
    bool PerContainerMixing;   // mix time and speed kept per container
    bool DilutionFields;       // dilution factor and original volume follow the selection
    bool LimitFields;          // concentration limits follow the selection
    bool QuellmarBox;          // cbRCS enabled with the selection, hidden otherwise
    bool ReagentChoice;        // ReagentType enabled with the selection
};

// The row of an assay code; the neutral row for codes without one.
const TAssayDefaults& AssayDefaultsOf(int assayCode);
