// The CFSE cytotoxicity assay of the oldest library: targets carry an orange dye read on PM1 (on PM3 of the
// type-2 instrument), dead cells a red dye on PM2; the gates and the result row are the blue cytotoxicity
// build's. The engine remembers which events the host's dot plots show. The plate form differs only in its
// protocols.
#pragma once

#include "legacy/engines/cfse/CZarvoCFSEAssayEngine.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCFSEVelloxAssayEngine : public CZarvoCFSEAssayEngine
{
public:
    ~CZarvoCFSEVelloxAssayEngine() override;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    // The base's keywords (their failure passed on), then the assay type, the data's instrument type, the
    // dot-plot axis and the display-events option.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The shared cytotoxicity row (the orange dye on PM3 only for data of type 2): 1 without a repository,
    // gating engine or a gate or region the row reads, and 1 on a file error (the file as it was).
    int WriteCSV(CZarvoCSVFile* file) override;
    // With the flag: "FSCvsPM1 Orange" when that gate is on, else "FSCvsPM2 Red" when on, else empty; 0.
    int GetTerminationCountGateName(std::string& name, bool skip) const override;
    int PrepareProtocols() override;
    int PrepareGates() override;

    virtual void SetDisplayEventsOption(int option) { m_nDisplayEventsOption = static_cast<int16_t>(option); }
    virtual int16_t GetDisplayEventsOption() const { return m_nDisplayEventsOption; }

protected:
    const char* AssayType() const override { return "FYNLORE"; }
    Dyes DyesOf(int16_t type) const override;
    const std::vector<ZarvoBlueLayout::ParameterRow>& ParameterRows() const override;
    const std::vector<ZarvoBlueLayout::RegionRow>& RegionRows() const override;
    std::string Fill(const char* text, const Dyes& dyes) const override;
    void ResetRegionSettings() override { SetDisplayEventsOption(0); }
    void ReadOwnKeywords(CZarvoFCSFile* file) override;

private:
    int16_t m_nDisplayEventsOption = 0;
};

class ZARVO_EXPORT CZarvoCFSEVelloxAssayEngineTivan96 : public CZarvoCFSEVelloxAssayEngine
{
public:
    ~CZarvoCFSEVelloxAssayEngineTivan96() override;
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
