// The viability-count assay: nucleated cells on log forward scatter against log PM1, the non-viable ones
// among them on log PM1 against log PM2 and, while the "Apoptotic" marker is on, the mid-apoptotic ones
// apart from the dead; each sample is one result row of counts, concentrations in the original sample and
// statistics, with the reagent's lot and expiry. The plate form differs only in its protocols.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"

#include <string>
#include <utility>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoGate;

class ZARVO_EXPORT CZarvoFerrowinAssayEngine : public CZarvoAssayEngine
{
public:
    static constexpr int kRegionCount = 3;
    static constexpr int kGateCount = 6;
    static constexpr int kColumnCount = 73;

    CZarvoFerrowinAssayEngine();

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's, then the reagent's lot and expiry.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "FERROWIN", the lot and the expiry.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The result row, after the header when the file is empty; 1 and no row when a part is missing.
    int WriteCSV(CZarvoCSVFile* file) override;
    int GetTerminationCountGateName(std::string& name, bool skip) const override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    virtual int GetReagentLotNumber(std::string& lot) const;
    virtual int SetReagentLotNumber(const std::string& lot);
    virtual int GetReagentExpirationDate(std::string& date) const;
    virtual int SetReagentExpirationDate(const std::string& date);

    // 10 to the power x, rounded with an exact half going down: a threshold column.
    static int Threshold(float x);
    static int RoundThreshold(float value);

protected:
    // The single-tube or the plate protocol set, in their orders.
    int AddProtocols(bool plate);
    // What the clustering engine changes in the row.
    struct RowForm
    {
        bool clustering = false;
    };
    // The header block and the row in form; 1 and no row when a part is missing (a header written stays).
    int WriteResult(CZarvoCSVFile* file, const RowForm& form);
    // The automatic analysis's cells behind the user names; false when its gates are missing.
    virtual bool AppendAnalysis(std::string& /*row*/) { return true; }
    // The base's keywords, then "ZRV$ASSAYTYPE" assayType, the lot, the expiry and extra.
    int WriteAssayKeywords(CZarvoFCSFile* file, const char* assayType,
                           const std::vector<std::pair<std::string, std::string>>& extra = {});

    std::string m_strReagentLotNumber = "0";
    std::string m_strReagentExpirationDate;
};

class ZARVO_EXPORT CZarvoFerrowinAssayEngineKemwa : public CZarvoFerrowinAssayEngine
{
public:
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
