// The CFSE screening assay of the oldest library: two tracking dyes, read on PM1 and PM2 (on PM3 and PM1 of
// the type-2 instrument), screened on two forward-scatter dot plots and on the plane of the two dyes; the
// gates and the result row are the blue dye-tracking build's, the compensation matrix travels in the data
// sets. The plate form differs only in its protocols.
#pragma once

#include "legacy/engines/cfse/CZarvoCFSEAssayEngine.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCFSEScreenAssayEngine : public CZarvoCFSEAssayEngine
{
public:
    ~CZarvoCFSEScreenAssayEngine() override;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    // The base's keywords (their failure passed on), then the assay type, the data's instrument type, the
    // dot-plot axis and the compensation matrix.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The shared dye-tracking row (the dyes on PM3 and PM1 for data of type 2): 1 as the cytotoxicity row.
    int WriteCSV(CZarvoCSVFile* file) override;
    int PrepareProtocols() override;
    int PrepareGates() override;

protected:
    const char* AssayType() const override { return "QUENMOR"; }
    Dyes DyesOf(int16_t type) const override;
    const std::vector<ZarvoBlueLayout::ParameterRow>& ParameterRows() const override;
    const std::vector<ZarvoBlueLayout::RegionRow>& RegionRows() const override;
    std::string Fill(const char* text, const Dyes& dyes) const override;
    // The compensation matrix, once the host has been told of the layout.
    int EndOwnRead(CZarvoFCSFile* file) override;
};

class ZARVO_EXPORT CZarvoCFSEScreenAssayEngineTivan96 : public CZarvoCFSEScreenAssayEngine
{
public:
    ~CZarvoCFSEScreenAssayEngineTivan96() override;
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
