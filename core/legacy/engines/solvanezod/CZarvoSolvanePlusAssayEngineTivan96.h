// The plate apoptosis assay "SolvaneZOD": two quadrant markers split the SR-VAD-FMK and 7-AAD signals into
// live, mid apoptotic, late apoptotic and dying, and dead cells, over all events and inside the
// events-of-interest rectangle of either FSC dot plot, plus a histogram marker; one result row per well.
// The first edition reads SR-VAD-FMK on PM1 and 7-AAD on PM2 and runs the apoptosis-enzyme plate protocols;
// the second reads them on PM3 and PM1, runs its own protocols and writes two compensation columns. Both
// stand on the engine base and share the tables and the writer of ZarvoSolvaneZOD.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <cstdint>
#include <string>

namespace ZarvoSolvaneZOD
{
struct Edition;
}

namespace ZarvoLegacy
{
class CZarvoCSVFile;

// What the two editions share: set-up, keywords and the result row, each for one edition's tables.
namespace ZarvoSolvaneZODEngine
{
ZARVO_EXPORT int PrepareEventDetection(CZarvoAssayEngine& engine, const ZarvoSolvaneZOD::Edition& edition);
ZARVO_EXPORT int PrepareRegions(CZarvoAssayEngine& engine, const ZarvoSolvaneZOD::Edition& edition);
ZARVO_EXPORT int PrepareGates(CZarvoAssayEngine& engine, const ZarvoSolvaneZOD::Edition& edition);
// The axis of "ZRV$SOLVANEDOTPLOTAXIS" (0 when absent or not a number) into the engine's SetDotPlotAxis.
ZARVO_EXPORT void ReadDotPlotAxis(CZarvoAssayEngine& engine, CZarvoFCSFile* file);
// A WARNING when the data set's parameter names are the other edition's.
ZARVO_EXPORT void WarnOtherEdition(CZarvoAssayEngine& engine, CZarvoFCSFile* file,
                                   const ZarvoSolvaneZOD::Edition& edition);
// Where the data set's keywords begin; WriteKeywords writes behind those written from there.
ZARVO_EXPORT qint64 DataSetStart(CZarvoFCSFile* file);
ZARVO_EXPORT int WriteKeywords(CZarvoAssayEngine& engine, CZarvoFCSFile* file, qint64 start);
// The analysis date and time are the engine's own texts, which only it can reach. The header names
// softwareName where one is given, else the engine.
ZARVO_EXPORT int WriteCSV(CZarvoAssayEngine& engine, const ZarvoSolvaneZOD::Edition& edition, CZarvoCSVFile* file,
                          const std::string& analysisDate, const std::string& analysisTime,
                          const char* softwareName = nullptr);
// 10^decades as the crossing writes it: rounded up only above a half, kept within the int range.
ZARVO_EXPORT int CrossingPosition(float decades);
// The tables of edition 1 or 2.
ZARVO_EXPORT const ZarvoSolvaneZOD::Edition& Tables(int edition);
} // namespace ZarvoSolvaneZODEngine

// The operations both editions share, each on its edition's tables; each edition is its own class on the
// engine base through it, neither derives from the other.
template <int kEdition> class TZarvoSolvaneZODAssayEngine : public CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "SolvaneZOD";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "ZOD";
        return 0;
    }
    // Every data set "SOLVANEAFP", which the other edition writes too.
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override
    {
        return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "SOLVANEAFP", checkVersion);
    }
    // The base's keywords, then the dot-plot axis; the base's failure is passed on. A data set of the
    // other edition is read with a WARNING: its channels are not this edition's.
    int BeginReadFCS(CZarvoFCSFile* file) override
    {
        const int base = CZarvoAssayEngine::BeginReadFCS(file);
        ZarvoSolvaneZODEngine::WarnOtherEdition(*this, file, ZarvoSolvaneZODEngine::Tables(kEdition));
        ZarvoSolvaneZODEngine::ReadDotPlotAxis(*this, file);
        return base;
    }
    // The base's keywords, then "ZRV$ASSAYTYPE" and "ZRV$SOLVANEDOTPLOTAXIS"; the base's failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override
    {
        if (!file)
            return 1;
        const qint64 start = ZarvoSolvaneZODEngine::DataSetStart(file);
        if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
            return base;
        return ZarvoSolvaneZODEngine::WriteKeywords(*this, file, start);
    }
    // The header block when the file is empty and the row, in one write: a failed write leaves the file as
    // it was and answers 1. 1 and nothing written when a part, a gate or R0 to R2 is missing.
    int WriteCSV(CZarvoCSVFile* file) override
    {
        return ZarvoSolvaneZODEngine::WriteCSV(*this, ZarvoSolvaneZODEngine::Tables(kEdition), file,
                                               m_strAnalysisDate, m_strAnalysisTime);
    }
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override
    {
        ZarvoSolvaneZODEngine::ReadDotPlotAxis(*this, file);
        return 0;
    }
    // Keeps the low 16 bits.
    void SetDotPlotAxis(int axis) override { m_nDotPlotAxis = static_cast<std::int16_t>(axis); }
    int GetDotPlotAxis() const override { return m_nDotPlotAxis; }
    int PrepareEventDetection() override
    {
        return ZarvoSolvaneZODEngine::PrepareEventDetection(*this, ZarvoSolvaneZODEngine::Tables(kEdition));
    }
    int PrepareRegions() override
    {
        return ZarvoSolvaneZODEngine::PrepareRegions(*this, ZarvoSolvaneZODEngine::Tables(kEdition));
    }
    int PrepareGates() override
    {
        return ZarvoSolvaneZODEngine::PrepareGates(*this, ZarvoSolvaneZODEngine::Tables(kEdition));
    }

private:
    std::int16_t m_nDotPlotAxis = 0;
};

class ZARVO_EXPORT CZarvoSolvanePlusAssayEngineTivan96 : public TZarvoSolvaneZODAssayEngine<1>
{
public:
    ~CZarvoSolvanePlusAssayEngineTivan96() override;
    // All seven arguments to the base's.
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float reserved,
                            float time, CZarvoEvent* event) override;
    // The sequencer, the apoptosis-enzyme plate adjustment and sampling, quick clean, pump reset, backflush;
    // 1 when a protocol cannot be made or bound, so that the failed set-up is reported.
    int PrepareProtocols() override;
};

class ZARVO_EXPORT CZarvoSolvanePlusv2AssayEngineTivan96 : public TZarvoSolvaneZODAssayEngine<2>
{
public:
    ~CZarvoSolvanePlusv2AssayEngineTivan96() override;
    // The base's, then PM1 and PM3 (mask 5) with the PM3 flag set; a failing base is answered at once and
    // leaves the base's selection.
    int Initialize(CZarvoInstrumentDriver* driver) override;
    // The base's ten values with the frame's PM3 channel in the slots this edition names PM3: the base
    // stores PM2 there, which this edition does not read.
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float reserved,
                            float time, CZarvoEvent* event) override;
    // As the first edition's, with this edition's own adjustment and sampling.
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
