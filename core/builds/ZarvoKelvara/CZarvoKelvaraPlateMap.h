// The quantitation plate map: one record per well (plate wells 0-95, tubes 96-111) with its point type,
// data set, MFI, quantity, replicate group and dilution, the four lists of group heads, the replicate
// statistics, the standard-curve fit, and the analysis-setup text the map travels in.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

#include <array>
#include <vector>

struct KVWellInfo
{
    int dataset = -1;
    int pointType = 4;
    float mfi = -1.0f;
    float quantity = -1.0f;
    int replicate = -1;
    float dilution = 1.0f;
    QString label;
};

class ZARVO_EXPORT CZarvoKelvaraPlateMap
{
public:
    static constexpr int kWells = 112;
    static constexpr int kGroupTypes = 4; // standards, unknowns, controls, blanks
    static constexpr int kEmpty = 4;
    static constexpr int kExcluded = 5;
    static inline const QString kDefaultDilutions = QStringLiteral("1,2,3,4,5,8,10");

    struct Curve
    {
        float slope = 0.0f;
        float intercept = 0.0f;
        float residualSumOfSquares = 0.0f;
        float rSquared = 0.0f;
    };
    // What the analysis-setup text carries besides the wells.
    struct Settings
    {
        int parameter = -1;
        QString unit;
        QString quantities;
        QString dilutions = kDefaultDilutions;
    };

    CZarvoKelvaraPlateMap() { Reset(); }

    // Every well its default record and its own group; no group heads.
    void Reset();
    static bool IsWell(int well) { return well >= 0 && well < kWells; }
    // "A01" 0 ... "H12" 95, "T01" 96 ... "T16" 111, "w1" 106 ... "w6" 111; -1 for anything else.
    static int WellNumber(const QString& text);

    const KVWellInfo* Well(int well) const { return IsWell(well) ? &m_wells[static_cast<size_t>(well)] : nullptr; }
    KVWellInfo* Well(int well) { return IsWell(well) ? &m_wells[static_cast<size_t>(well)] : nullptr; }
    const std::vector<int>& Heads(int type) const { return m_heads[static_cast<size_t>(type)]; }

    void SetWellInfo(int well, int type, float quantity, float dilution, int replicate);
    // The 0-based position of the well's head in its type's list; -1 when it is not listed.
    int GroupIndex(int well) const;
    void AddGroupHead(int well, int type, bool sort);
    void RemoveGroupHead(int well, int type);
    void SortHeads();

    float AvgQtyForReplicate(int head) const;
    float CVQtyForReplicate(int head) const;
    float AvgMFIForReplicate(int head) const;
    // The first well (ascending) whose data set is the one given; -1 when none.
    int WellOfDataset(int dataset) const;
    // Labels, data sets and MFIs cleared; quantities too, except the standards'.
    void ClearAcquired();

    // The straight line through the standard groups' mean MFIs; with at least one point the curve is set
    // (zeros below three points) and the acquired unknowns and controls get their quantities. False, and
    // nothing changed, when no standard group has an acquired member.
    bool LinearRegression(Curve& curve);

    QString SetupText(const Settings& settings) const;
    // Reads an analysis setup into a fresh map: false, with map and settings untouched, for a record whose
    // well, type or replicate is not one of this map's (wells 0-111, types 0-5). The stored parameter is
    // taken only with takeParameter.
    bool ParseSetup(const QString& text, bool takeParameter, Settings& settings);

private:
    std::array<KVWellInfo, kWells> m_wells;
    std::array<std::vector<int>, kGroupTypes> m_heads;
};
