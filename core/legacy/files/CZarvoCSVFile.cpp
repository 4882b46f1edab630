#include "legacy/files/CZarvoCSVFile.h"

#include "legacy/files/ZarvoLegacyText.h"

#include <QFileInfo>

#include <array>
#include <deque>
#include <vector>

namespace ZarvoLegacy
{
namespace
{
// "µ" is the code-page byte 0xB5.
#define MU "\xB5"

struct Group
{
    const char* heading;
    std::vector<const char*> names;
};

const std::vector<const char*> kTotal = {"Count",    "% of All Events", "Cells/mL",   "x - Mean", "x - Median",
                                         "x - %CV", "y - Mean",        "y - Median", "y - %CV"};
const std::vector<const char*> kRegion = {"Count",      "Cells/mL", "% of Total Cells", "% of Gated Cells",
                                          "x - Mean",   "x - Median", "x - %CV",        "y - Mean",
                                          "y - Median", "y - %CV"};
const std::vector<const char*> kMarker = {"Count",    "Cells/mL",   "% of Total Cells", "% of Gated Cells",
                                          "x - Mean", "x - Median", "x - %CV"};
const std::vector<const char*> kBounds = {"Lower Bound", "Upper Bound"};
const std::vector<const char*> kRect = {"X1", "X2", "Y1", "Y2"};
const std::vector<const char*> kQuad = {"X", "Y", "Angle 1", "Angle 2"};

std::vector<Group> PlotGroups(const char* plot)
{
    const std::string p = std::string(" (Plot ") + plot + ")";
    static std::deque<std::string> texts; // keeps the headings alive (a deque never moves them)
    auto h = [&](const char* heading)
    {
        texts.push_back(std::string(heading) + p);
        return texts.back().c_str();
    };
    std::vector<Group> groups;
    texts.push_back(std::string("Plot ") + plot);
    groups.push_back({texts.back().c_str(), {"Type", "Axis", "Gated On"}});
    groups.push_back({h("Total Population"), kTotal});
    groups.push_back({h("Quad Stat - LowerLeft Region"), kRegion});
    groups.push_back({h("Quad Stat - LowerRight Region"), kRegion});
    groups.push_back({h("Quad Stat - UpperLeft Region"), kRegion});
    groups.push_back({h("Quad Stat - UpperRight Region"), kRegion});
    groups.push_back({h("QuadStat Marker Position"), kQuad});
    for (const char* n : {"1", "2", "3"})
    {
        texts.push_back(std::string("Histogram - Marker ") + n + " Region" + p);
        groups.push_back({texts.back().c_str(), kMarker});
        texts.push_back(std::string("Marker ") + n + " Position" + p);
        groups.push_back({texts.back().c_str(), kBounds});
    }
    groups.push_back({h("Rectangular Region"), kRegion});
    return groups;
}

struct Tables
{
    std::array<const char*, CZarvoCSVFile::kColumns> headings{};
    std::array<const char*, CZarvoCSVFile::kColumns> names{};

    Tables()
    {
        std::vector<Group> groups;
        groups.push_back({"", {"Sample Number", "Sample ID", "Number of Events", "Termination Count", "Count Gate",
                               "Dilution Factor", "Original Volume"}});
        groups.push_back({"Plot 1", {"Type", "Axis"}});
        groups.push_back({"RectRegion Position (Plot 1)", kRect});
        groups.push_back({"Histogram Marker Position (Plot 1)", kBounds});
        for (Group& g : PlotGroups("2"))
            groups.push_back(g);
        groups.push_back({"RectRegion Position (Plot 2)", kRect});
        for (Group& g : PlotGroups("3"))
            groups.push_back(g);
        groups.push_back({"RectRegion Position (Plot 3)",
                          {"X1", "X2", "Y1", "Y2", "Cells/" MU "L", "Total Volume (" MU "L)", "Acquisition Time (s)",
                           "Date of Acquisition", "Time of Acquisition", "Date of Analysis", "Time of Analysis"}});
        groups.push_back({"Voltages", {"PM1", "PM2", "PM3"}});
        groups.push_back({"Compensation",
                          {"PM1 - %PM2", "PM1 - %PM3", "PM2 - %PM3", "PM2 - %PM1", "PM3 - %PM1", "PM3 - %PM2",
                           "FSC Gain", "Threshold Parameter", "Threshold Value", "Flow Rate (" MU "L/s)",
                           "User Login Name", "User Full Name"}});
        size_t column = 0;
        for (const Group& group : groups)
        {
            for (size_t i = 0; i < group.names.size() && column < names.size(); ++i, ++column)
            {
                headings[column] = i == 0 ? group.heading : "";
                names[column] = group.names[i];
            }
        }
        for (; column < names.size(); ++column)
            headings[column] = names[column] = "";
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}
} // namespace

CZarvoCSVFile::~CZarvoCSVFile()
{
    close();
}

int CZarvoCSVFile::Open(const QString& path, int mode)
{
    if (mode == 1)
        return CZarvoFile::Open(path, ZarvoCreate) == 0 ? 0 : 1;
    if (mode == 2)
    {
        if (!QFileInfo(path).isFile())
            return 1;
        return CZarvoFile::Open(path, ZarvoUpdate) == 0 ? 0 : 1;
    }
    return 6;
}

const char* CZarvoCSVFile::GroupHeading(int column)
{
    return column >= 0 && column < kColumns ? TheTables().headings[size_t(column)] : "";
}

const char* CZarvoCSVFile::ColumnName(int column)
{
    return column >= 0 && column < kColumns ? TheTables().names[size_t(column)] : "";
}

std::string CZarvoCSVFile::HeaderRows()
{
    std::string group, names;
    for (int i = 0; i < kColumns; ++i)
    {
        group += std::string(GroupHeading(i)) + ",";
        names += std::string(ColumnName(i)) + ",";
    }
    return ZarvoLegacyText::Line(group) + ZarvoLegacyText::Line(names);
}
} // namespace ZarvoLegacy
