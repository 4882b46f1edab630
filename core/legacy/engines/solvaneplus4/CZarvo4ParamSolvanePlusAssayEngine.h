// The four-parameter expression assay on the plate instrument: forward scatter and PM1 to PM3 per cell, three
// plots that the host shows either as a dot plot (rectangle and quadrant) or as a histogram (three markers),
// and one 231-column result row per sample with the population, quadrant, marker and rectangle statistics of
// plots 2 and 3. The host's plot settings travel with every data set.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvo4ParamSolvanePlusAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kColumnCount = 231;

    ~CZarvo4ParamSolvanePlusAssayEngine() override;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    // The base's, then all three photomultipliers and the detection again for four channels. A failed base
    // set-up is answered at once: what follows needs its parts.
    int Initialize(CZarvoInstrumentDriver* driver) override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, the plot settings ("ZRV$6ParamPlotSetting", 0 when absent or no number) and the
    // compensation matrix; 0 whatever the base answered.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // The base's keywords, "ZRV$ASSAYTYPE" "4PARAMSOLVANEPLUS", the plot settings and the compensation
    // matrix; the first failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The header block and title rows when the file is empty and the result row, in one write: a failed
    // write leaves the file as it was and answers 1.
    int WriteCSV(CZarvoCSVFile* file) override;
    // The termination gate's name whatever the flag says; 3 without one.
    int GetTerminationCountGateName(std::string& name, bool skip) const override;
    // The detected heights in this assay's parameter order (PM3 where the others keep the PM1 width).
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width,
                            float reserved, float time, CZarvoEvent* event) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    // The host's value; the engine never reads it.
    void SetPlotSettings(int settings) { m_nPlotSettings = settings; }
    int GetPlotSettings() const { return m_nPlotSettings; }

    // A position as the row writes it: rounded up only above a half (2.5 gives 2), after 10^v on a log axis.
    static int Position(float value, bool logAxis);
    // Both title rows, each title followed by a comma; " WorkList" behind the second when a worklist is named.
    static std::string TitleRows(bool worklist);

private:
    std::string Header(const std::string& worklist) const;
    std::string ResultRow(const std::string& worklist);

    int m_nPlotSettings = 0;
};
} // namespace ZarvoLegacy
