// Which worklist fields the property record carries at which document version, and how versions are
// converted on the way: one table, which a program of another generation replaces.
#pragma once

#include "ZarvoCoreExports.h"

#include <climits>
#include <utility>
#include <vector>

class TWorklist;

struct TWorklistField
{
    const char* Name;
    // Versions (after conversion) at which the field is written, and at which it is read.
    int WriteFrom;
    int ReadFrom;
    int ReadTo;
    void (*Write)(TWorklist& worklist, ZarvoWorklistProperties& record);
    void (*Read)(TWorklist& worklist, const ZarvoWorklistProperties& record);
    // What the model holds when the record's version does not carry the field (null: it keeps its value).
    void (*Absent)(TWorklist& worklist);
};

struct TWorklistVersionTable
{
    // Versions the model takes over when writing (4 -> 9 ...) and when reading (8 -> 10 ...).
    std::vector<std::pair<int, int>> WriteConversion;
    std::vector<std::pair<int, int>> ReadConversion;
    // In the order they are copied.
    std::vector<TWorklistField> Fields;

    static int Convert(const std::vector<std::pair<int, int>>& conversion, int version);
};

// The table of this framework generation.
const TWorklistVersionTable& DefaultWorklistVersionTable();
// The table worklists use (the default until replaced); null puts the default back.
const TWorklistVersionTable& WorklistVersionTable();
void SetWorklistVersionTable(const TWorklistVersionTable* table);
