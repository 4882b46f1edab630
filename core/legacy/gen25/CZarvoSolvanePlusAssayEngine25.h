// The plate expression engine of the Zarvo25 builds. The 2004 build writes the Zarvo30 result layout under
// the software name "Solvane ZOD"; the 2003 build writes its own older layout ("Solvane Plus": other column
// groups in another order, gates G1-G23 taken by index) and reads no dot-plot axis back from a data set.
#pragma once

#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoSolvanePlusAssayEngineTivan96_2004 : public CZarvoSolvanePlusAssayEngineTivan96
{
public:
    int WriteCSV(CZarvoCSVFile* file) override;
};

class ZARVO_EXPORT CZarvoSolvanePlusAssayEngineTivan96_2003 : public CZarvoSolvanePlusAssayEngineTivan96
{
public:
    // The base's keywords only: the dot-plot axis stays as it is.
    int BeginReadFCS(CZarvoFCSFile* file) override { return CZarvoAssayEngine::BeginReadFCS(file); }
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* /*file*/) override { return 0; }
    // The header block when the file is empty and the sample line, in one write: a failed write leaves the
    // file as it was and answers 1. 1 and nothing written when a part, a gate or R0 to R2 is missing.
    int WriteCSV(CZarvoCSVFile* file) override;

    // The title line and the column line (with "WorkList" when worklist), each with its CR LF.
    static std::string TitleLine();
    static std::string ColumnLine(bool worklist);
    // The sample line with its CR LF into line; false (line empty) when a part, a gate or R0 to R2 is missing.
    bool SampleLine(std::string& line) const;
};
} // namespace ZarvoLegacy
