// What the two CFSE dye engines (cytotoxicity, screening) share: forward scatter and two dyes whose
// detectors follow the instrument type, a marker file telling which instrument this is, the data's own
// type taken from a data set and given back by ResetAssayParams, the dot-plot axis, four regions on the
// dyes re-bound by name, and the host told through its display-update call-back when the layout changes.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"
#include "legacy/engine/CZarvoAssayEngine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCFSEAssayEngine : public CZarvoAssayEngine
{
public:
    // The host's device pointer and the instrument type the layout now follows; its result is
    // ResetAssayParams's.
    using DisplayUpdateCallback = int (*)(intptr_t context, int16_t type);

    // The photomultiplier (1 to 3) of each dye and the run driver's mask and third-channel flag.
    struct Dyes
    {
        int first;
        int second;
        uint16_t mask;
        bool pm3InUse;
    };

    // 2 when "Talvorin.txt" can be read in the program's folder (ZARVO_ROOT), else 1; 1 without a folder.
    static int16_t MarkerInstrumentType();

    // The marker decides the instrument type, then the base builds the parts; the mask follows the type.
    int Initialize(CZarvoInstrumentDriver* driver) override;
    // The assay keyword; with the flag the data set's instrument type must be the engine's (a type-1 engine
    // also takes data sets without one).
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords (its failure is passed on), the dot-plot axis, the data's instrument type (1
    // when absent or not a decimal number), the parameters and mask of that type, and the host told.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file) override;
    void SetDotPlotAxis(int axis) override { m_nDotPlotAxis = static_cast<int16_t>(axis); }
    int GetDotPlotAxis() const override { return m_nDotPlotAxis; }
    // The ten parameters with the dyes of the data's instrument type, and the forward-scatter trigger.
    int PrepareEventDetection() override;
    // The four regions on the dyes of the instrument type; 1 without a gating engine.
    int PrepareRegions() override;
    // The dyes' detectors into their parameters.
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width,
                            float reserved, float time, CZarvoEvent* event) override;

    int16_t GetInstrumentType() const { return m_nInstrumentType; }
    int16_t GetDataInstrumentType() const { return m_nDataInstrumentType; }
    // Back to the instrument's own type: parameters, mask and the four regions by name; the call-back's
    // result, 0 without one.
    int ResetAssayParams();
    void RegisterDisplayUpdateCallback(DisplayUpdateCallback callback) { m_pDisplayUpdate = callback; }

    // The legacy long name of a short parameter name ("FL3-PL" "PM3LogMax").
    static std::string LongName(const std::string& shortName);
    // The dye of a PM number in a short name: "FL1"; the detection channel behind it.
    static const char* Channel(int pm);
    static int DetectionChannel(int pm);

protected:
    virtual const char* AssayType() const = 0;
    virtual Dyes DyesOf(int16_t type) const = 0;
    virtual const std::vector<ZarvoBlueLayout::ParameterRow>& ParameterRows() const = 0;
    virtual const std::vector<ZarvoBlueLayout::RegionRow>& RegionRows() const = 0;
    // The placeholders of the shared tables by the dyes ("label", "dye1"...).
    virtual std::string Fill(const char* text, const Dyes& dyes) const = 0;
    // What PrepareRegions resets besides the axis.
    virtual void ResetRegionSettings() {}
    // The engine's own keywords read after the axis, and what it reads once the host has been told.
    virtual void ReadOwnKeywords(CZarvoFCSFile* /*file*/) {}
    virtual int EndOwnRead(CZarvoFCSFile* /*file*/) { return 0; }

    // The ten parameters alone, by the data's instrument type.
    int DeclareParameters();
    // The mask of a type; none for a type the engine does not know.
    void SelectDetectors(int16_t type);
    // The call-back's result, 0 when none is registered.
    int CallDisplayUpdate(int16_t type);
    // A keyword's value, empty when absent; whether it was there.
    static bool Keyword(CZarvoFCSFile* file, const char* keyword, std::string& value);
    // A decimal number and nothing else (blanks behind it allowed).
    static bool Decimal(const std::string& text, long& value);

    int16_t m_nDotPlotAxis = 0;
    int16_t m_nInstrumentType = 1;
    int16_t m_nDataInstrumentType = 1;
    DisplayUpdateCallback m_pDisplayUpdate = nullptr;
};
} // namespace ZarvoLegacy
