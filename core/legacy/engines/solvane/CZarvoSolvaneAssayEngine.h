// The single-pair expression assay: forward scatter, PM1 and PM2 per cell, three dot-plot rectangles and a
// marker on each PM channel; the host tells by its gates' states which gating its histograms show, and each
// sample is one 45-column result row of PM1 and PM2 statistics. The plate form differs only in its
// protocols.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoSolvaneAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kColumnCount = 45;

    // PM1 parent, PM1 positive, PM2 parent, PM2 positive; null is all events.
    using Populations = std::array<CZarvoGate*, 4>;

    ~CZarvoSolvaneAssayEngine() override;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then the dot-plot axis from "ZRV$SOLVANEDOTPLOTAXIS" (0 when absent or not a
    // number); 0 whatever the base answered.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "SOLVANE" and the axis; the base's failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The header block when the file is empty and the result row, in one write: a failed write leaves the
    // file as it was and answers 1. 1 and nothing written without a repository or a gating engine.
    int WriteCSV(CZarvoCSVFile* file) override;
    // Keeps the low 16 bits.
    void SetDotPlotAxis(int axis) override { m_nDotPlotAxis = static_cast<std::int16_t>(axis); }
    int GetDotPlotAxis() const override { return m_nDotPlotAxis; }
    // 1 when a protocol cannot be made or bound, so that the failed set-up is reported.
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    // The table of populations by gate-state key, from the gating engine's gates (a gate it lacks: all).
    void BuildGateStateTable();
    // The populations of the gates on now; all events for a combination the table lacks.
    Populations FindPopulationGates() const;
    const std::map<std::uint16_t, Populations>& GetGateStateTable() const { return m_GateStateTable; }

    // The column line without its line end, "WorkList" last when a worklist is named.
    static std::string ColumnLine(bool worklist);
    // The axis a "ZRV$SOLVANEDOTPLOTAXIS" value names: its leading decimal number, 0 for an empty or
    // non-numeric text.
    static int ParseDotPlotAxis(const std::string& value);
    // A rectangle coordinate in decades as the cursor column writes it: 10^c rounded up only above a
    // half, 0 for c < 0.
    static int CursorPosition(float decades);

private:
    std::string ResultRow(const Populations& populations, const std::string& worklist);
    std::string Header(const std::string& worklist) const;

    std::map<std::uint16_t, Populations> m_GateStateTable;
    std::int16_t m_nDotPlotAxis = 0;
};

// The plate instrument's form: the worklist sequencer, the plate adjustment and sampling run, the plate's
// quick clean and backflush without their prompts.
class ZARVO_EXPORT CZarvoSolvaneAssayEngineTivan96 : public CZarvoSolvaneAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
