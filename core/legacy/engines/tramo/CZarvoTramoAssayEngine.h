// The annexin apoptosis assay: annexin on PM1 against 7-AAD on PM2 in four quadrants split by two cursor
// lines, outside the excess debris of a rectangle on forward scatter against PM1; each sample is one
// 79-column result row. The plate form differs only in its protocols.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoTramoAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kRegionCount = 3;
    static constexpr int kGateCount = 13;
    static constexpr int kColumnCount = 79;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "TRAMO".
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The result row, after the header when the file is empty; 1 and nothing written when a part is missing.
    int WriteCSV(CZarvoCSVFile* file) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    // The column line (without its line end), "WorkList" last when a worklist is named.
    static std::string ColumnLine(bool worklist);
    static std::string GroupLine();
    // The crossing of the cursor lines x = p1 + t1·y and y = p2 + t2·x (decades), angles in degrees.
    static void CursorCrossing(float p1, float a1, float p2, float a2, float& x, float& y);
};

class ZARVO_EXPORT CZarvoTramoAssayEngineTivan96 : public CZarvoTramoAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
