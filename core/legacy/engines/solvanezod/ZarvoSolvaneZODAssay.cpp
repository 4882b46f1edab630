/*
 * Builds both editions' tables from one set of texts. MakeFirst writes them out; MakeSecond copies
 * the result and renames the channels through Substitute, then replaces the few pieces that
 * renaming cannot give. Each edition is built once, on first use, and handed out by constant
 * reference, the second one building the first on the way. EditionOfParameters compares a data
 * set's names with both. Positions carry meaning throughout: gates name regions by index, and
 * engine code addresses parameters by slot.
 */
#include "legacy/engines/solvanezod/ZarvoSolvaneZODAssay.h"

#include <algorithm>

namespace ZarvoSolvaneZOD
{
namespace
{
Edition MakeFirst()
{
    Edition e;
    // The order is the order of the event's slots, counted from 0: PM2Max is slot 4 and PM2LogMax
    // slot 9, the two that the second edition's engine overwrites with PM3.
    e.parameters = {{"FSCMax", "FS-P"},   {"FSCWidth", "FS-W"},   {"PM1Max", "FL1-P"},    {"PM1Width", "FL1-W"},
                    {"PM2Max", "FL2-P"},  {"PM2Width", "FL2-W"},  {"TimeMax", "TIME"},    {"FSCLogMax", "FS-PL"},
                    {"PM1LogMax", "FL1-PL"}, {"PM2LogMax", "FL2-PL"}};
    // The position is the region's number in the gate definitions, R0 to R4 from top to bottom, so
    // a region inserted in between would change the meaning of the gates below.
    e.regions = {
        {"Events of Interest", RegionKind::Rectangle, "FSCLogMax", "PM1LogMax"},
        {"SR-VAD-FMK", RegionKind::DotPlotMarker, "PM1LogMax", "PM2LogMax"},
        {"7 - AAD", RegionKind::DotPlotMarker, "PM2LogMax", "PM1LogMax"},
        {"FSCvsPM2 Events of Interest", RegionKind::Rectangle, "FSCLogMax", "PM2LogMax"},
        {"PM1 Histogram", RegionKind::HistogramMarker, "PM1Max", ""},
    };
    // R1 and R2 split the events into four groups without overlap: an event in R2 but not in R1 is
    // dead, one in both is late apoptotic, one in neither is live. The positive gates overlap
    // these groups, as "R1" takes in both mid and late apoptotic cells. Gates 0 and 13 are the two
    // rectangles to which label0 and label13 refer.
    e.gates = {
        {"Events of Interest", "R0"},
        {"Dead Cells", "(NOT R1) AND R2"},
        {"Dead Cells Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
        {"Late Apoptotic and Dying Cells", "R1 AND R2"},
        {"Late Apoptotic and Dying Cells Dot Plot Gated", "R0 AND R1 AND R2"},
        {"Live Cells", "(NOT R1) AND (NOT R2)"},
        {"Live Cells Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
        {"Mid Apoptotic Cells", "R1 AND (NOT R2)"},
        {"Mid Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
        {"SR-VAD-FMK Positive", "R1"},
        {"SR-VAD-FMK Positive Dot Plot Gated", "R0 AND R1"},
        {"7-AAD Positive", "R2"},
        {"7-AAD Positive Dot Plot Gated", "R0 AND R2"},
        {"FSCvsPM2 Events of Interest", "R3"},
        {"Dead Cells FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND R2"},
        {"Late Apoptotic and Dying Cells FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND R2"},
        {"Live Cells FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND (NOT R2)"},
        {"Mid Apoptotic Cells FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND (NOT R2)"},
        {"SR-VAD-FMK Positive FSCvsPM2 Dot Plot Gated", "R3 AND R1"},
        {"7-AAD Positive FSCvsPM2 Dot Plot Gated", "R3 AND R2"},
        {"PM1 Histogram Gated", "R4"},
        {"FSC vs PM1 Dot Plot Gated PM1 Histogram Gated", "R0 AND R4"},
        {"FSC vs PM2 Dot Plot Gated PM1 Histogram Gated", "R3 AND R4"},
    };
    // The commas place each title over its columns: the first piece has ten, for the three sample
    // cells and the seven of the first quadrant group.
    e.groupTitles = {
        ",,,, Total Cell Count By Region,,,,,,",
        "Total Cell Concentration By Region (cells/mL),,,,,,,",
        " Total Population (Percent of Total),,,,,,",
        "Mean Fluorescence for PM1/Green Signal (Total Population),,,,,,",
        " Median Fluorescence for PM1/Green Signal (Total Population),,,,,,",
        "%%CV Fluorescence for PM1/Green Signal (Total Population),,,,,,",
        " Mean Fluorescence for PM2 Signal (Total Population),,,,,,",
        " Median Fluorescence for PM2 Signal (Total Population),,,,,,",
        " %%CV Fluorescence for PM2 Signal (Total Population),,,,,,",
        " Gated Cell Count By Region,,,,,,",
        " Gated Cell Concentration By Region (cells/mL),,,,,,",
        " Gated Population (Percent of Gated),,,,,,,",
        " Gated Population (Percent of Total),,,,,,",
        " Mean Fluorescence for PM1/Green Signal (Gated Population),,,,,,",
        " Median Fluorescence for PM1/Green Signal (Gated Population),,,,,,",
        " %%CV Fluorescence for PM1/Green Signal (Gated Population),,,,,,",
        " Mean Fluorescence for PM2 Signal (Gated Population),,,,,,",
        " Median Fluorescence for PM2 Signal (Gated Population),,,,,,",
        " %%CV Fluorescence for PM2 Signal (Gated Population),,,,,,,,",
        " Total Events,,,,,,,,,,,",
        " Gated Events,,,,,,,,,,,,,",
        " Dot Plot Gate Position,,,, Quadrant Marker,, Quadrant Marker,,,,,,,,,, Voltages,,,,",
    };
    // Six cells, used once for each of the nineteen quadrant statistics. The pieces come to 3 + 7
    // + 7 + 54 + 7 + 42 cells here and 49 in the rest, 169 in all, which is kColumnCount; a
    // changed title must keep that sum.
    const std::string quadrants = " LL, LR, UR, UL, LR + UR, UL + UR,";
    e.columnTitles = {" Sample No., Sample ID, No. of Events,", " Gated," + quadrants, quadrants + " Cell Count Gated,"};
    for (int i = 0; i < 9; ++i)
        e.columnTitles.push_back(quadrants);
    e.columnTitles.push_back(quadrants + " Cell Count Total,");
    for (int i = 0; i < 7; ++i)
        e.columnTitles.push_back(quadrants);
    // \xB5 is a single byte, so these texts are not UTF-8. The escape ends at the "L" because that
    // is no hexadecimal digit; a letter from A to F in its place would be read as part of it.
    const std::vector<std::string> rest = {
        "  %% Inside Gate, %% Outside Gate,",
        " PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %%CV, %% of All "
        "Histogram Events,",
        "  PM1 Gated Events Count, PM1 Gated Events Mean, PM1 Gated Events Median, PM1 Gated Events Std Dev, PM1 "
        "Gated Events %%CV, %% of Gated Histogram Events,",
        " PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %%CV, %% of All "
        "Histogram Events,",
        " PM1 Gated Events Count, PM1 Gated Events Mean, PM1 Gated Events Median, PM1 Gated Events Std Dev, PM1 "
        "Gated Events %%CV, %% of Gated Histogram Events,",
        " PM1 Lower Bound, PM1 Upper Bound,",
        " X1, Y1, X2, Y2,",
        " X, Y, Angle X, Angle Y,",
        " Total Cells/\xB5L, Gated Cells/\xB5L, Acquisition Volume (\xB5L), Acquisition Time (s), Date of "
        "Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,",
        " PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xB5L/s),",
        " User Login Name, User Full Name,",
    };
    e.columnTitles.insert(e.columnTitles.end(), rest.begin(), rest.end());
    // Both must be spelled as in the parameter table, since they are look-up names.
    e.green = "PM1Max";
    e.red = "PM2Max";
    e.label0 = "FSC vs PM1 gated,";
    e.label13 = "FSC vs PM2 gated,";
    e.dash = " -,";
    return e;
}

Edition MakeSecond()
{
    const Edition& first = FirstEdition();
    const auto& table = SecondEditionSubstitution();
    Edition e = first;
    e.second = true;
    // The parameters are the detector's channels in their frame slots: PM1 stays where it is and PM3 takes
    // the slot of PM2, which this edition does not read; the regions and statistics then name them through
    // the substitution.
    const std::vector<std::pair<std::string, std::string>> channels = {{"PM2", "PM3"}, {"FL2", "FL3"}};
    // The main table would be wrong here: it would call slot 2 PM3Max and slot 4 PM1Max, while the
    // detector's PM1 stays in slot 2 and PM3 arrives in slot 4.
    for (ParameterRow& p : e.parameters)
    {
        p.name = Substitute(p.name, channels);
        p.shortName = Substitute(p.shortName, channels);
    }
    for (RegionRow& r : e.regions)
    {
        r.name = Substitute(r.name, table);
        r.x = Substitute(r.x, table);
        r.y = Substitute(r.y, table);
    }
    // The definitions stay as they are, because they refer to regions by number and the regions
    // keep their order.
    for (GateRow& g : e.gates)
        g.name = Substitute(g.name, table);
    for (std::string& t : e.groupTitles)
        t = Substitute(t, table);
    for (std::string& t : e.columnTitles)
        t = Substitute(t, table);
    // The edition's own voltage block: two more group-title commas and the compensation columns.
    e.groupTitles.back() += ",,";
    // This has to run after the substitution, as it looks for what " PM1, PM2, FSC Gain," has
    // become. The rfind from position 0 is a test for a prefix. Five cells become seven, which
    // takes the row from 169 to 171; if the first edition's title is reworded, nothing matches and
    // the columns are not added.
    for (std::string& t : e.columnTitles)
        if (t.rfind(" PM3, PM1, FSC Gain,", 0) == 0)
            t = " PM1, PM3, PM1 Compensation, PM3 Compensation, FSC Gain, FSC Threshold, Flow Rate (\xB5L/s),";
    // Green becomes PM3Max and red PM1Max, which are slots 4 and 2 of the table above.
    e.green = Substitute(first.green, table);
    e.red = Substitute(first.red, table);
    e.label0 = Substitute(first.label0, table);
    e.label13 = Substitute(first.label13, table);
    e.dash = " ---,";
    return e;
}
} // namespace

std::string Substitute(const std::string& text, const std::vector<std::pair<std::string, std::string>>& table)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size())
    {
        // Replaced text goes straight to the output and is never scanned again, so "PM1, PM2"
        // gives "PM3, PM1". An empty key is passed over because it would match everywhere without
        // moving on, and the loop would not end. Between keys of equal length the earlier row
        // wins.
        const std::pair<std::string, std::string>* best = nullptr;
        for (const auto& row : table)
            if (!row.first.empty() && text.compare(at, row.first.size(), row.first) == 0 &&
                (!best || row.first.size() > best->first.size()))
                best = &row;
        if (best)
        {
            out += best->second;
            at += best->first.size();
        }
        else
            out += text[at++];
    }
    return out;
}

const std::vector<std::pair<std::string, std::string>>& SecondEditionSubstitution()
{
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"PM1", "PM3"}, {"PM2", "PM1"}, {"FL2", "FL3"}, {"FSCvsPM2", "FSCvsPM1"}};
    return table;
}

const Edition& FirstEdition()
{
    static const Edition edition = MakeFirst();
    return edition;
}

const Edition& SecondEdition()
{
    static const Edition edition = MakeSecond();
    return edition;
}

int EditionOfParameters(const std::vector<std::string>& names)
{
    // Only the leading names count: a longer list still matches, a shorter one never does. The
    // order matters as well as the spelling. No list can match both editions, since they differ at
    // index 4, PM2Max against PM3Max.
    const auto matches = [&](const Edition& e)
    {
        if (names.size() < e.parameters.size())
            return false;
        for (size_t i = 0; i < e.parameters.size(); ++i)
            if (names[i] != e.parameters[i].name)
                return false;
        return true;
    };
    return matches(FirstEdition()) ? 1 : matches(SecondEdition()) ? 2 : 0;
}
} // namespace ZarvoSolvaneZOD
