// The CD3/CD4 counting assay: CD3 on PM2 against CD4 or CD8 (CDx) on PM1, counted by a rectangle or by
// quadrants, with or without the events-of-interest gate; the reagent's type, lot and expiry go into every
// data set and result row. The plate form runs CD3/CD4 worklists through its sequencer and owns the
// worklist the sequencer reads.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZarvoLegacy
{

class ZARVO_EXPORT CZarvoHalbrin4AssayEngine : public CZarvoAssayEngine
{
public:
    // Cells of the column line before the worklist cell, and after it.
    static constexpr int kColumnsBeforeWorklist = 61;
    static constexpr int kColumnCount = 73;

    ~CZarvoHalbrin4AssayEngine() override;

    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then the three reagent texts (empty where the data set lacks them); 0.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // The base's keywords, then the assay type and the reagent texts; the base's failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The header block when the file is empty and the result row, in one write: a failed write leaves the
    // file as it was and answers 1. 1 and nothing written when a part, gate or region is missing.
    int WriteCSV(CZarvoCSVFile* file) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    virtual int GetReagentType(std::string& text) const;
    virtual int SetReagentType(const std::string& text);
    virtual int GetReagentLotNumber(std::string& text) const;
    virtual int SetReagentLotNumber(const std::string& text);
    virtual int GetReagentExpirationDate(std::string& text) const;
    virtual int SetReagentExpirationDate(const std::string& text);

    // The column line without its line end; "WorkList," among the cells when a worklist is named.
    static std::string ColumnLine(bool worklist);
    static std::string BlockTitleLine();
    // Where two quadrant lines (rotation in degrees, X intercept) cross: the CDx and CD3 cursor values.
    static void QuadrantCentre(float r1, float b1, float r2, float b2, int& cdx, int& cd3);
    // A value brought to an integer: up only above a half.
    static int RoundHalfDown(float value);

protected:
    std::string m_strReagentType;
    std::string m_strReagentLotNumber;
    std::string m_strReagentExpirationDate;

private:
    std::string Header(bool worklist) const;
};

class ZARVO_EXPORT CZarvoHalbrin4AssayEngineTivan96 : public CZarvoHalbrin4AssayEngine
{
public:
    ~CZarvoHalbrin4AssayEngineTivan96() override;
    int PrepareProtocols() override;

    void SetWorklistInfo(int firstReagentType, int reagentMix)
    {
        m_nFirstReagentType = firstReagentType;
        m_nReagentMix = reagentMix;
    }
    // The first reagent type; the reagent mix into mix.
    int GetWorklistInfo(int& mix) const
    {
        mix = m_nReagentMix;
        return m_nFirstReagentType;
    }
    void SetCurrentReagentType(const std::string& text) { m_strCurrentReagentType = text; }
    void GetCurrentReagentType(std::string& text) const { text = m_strCurrentReagentType; }
    void SetCurrentLotNumber(const std::string& text) { m_strCurrentLotNumber = text; }
    void GetCurrentLotNumber(std::string& text) const { text = m_strCurrentLotNumber; }
    void SetCurrentExpirationDate(const std::string& text) { m_strCurrentExpirationDate = text; }
    void GetCurrentExpirationDate(std::string& text) const { text = m_strCurrentExpirationDate; }

    // The worklist the sequencer read: the engine owns it and runs it.
    void AdoptWorklist(std::unique_ptr<CZarvoWorklist> worklist);
    // Frees the worklist the engine owns and runs none.
    void DropWorklist();
    CZarvoWorklist* GetOwnedWorklist() const { return m_pOwnedWorklist.get(); }
    // Another worklist (the host's) frees the one the engine owns; none keeps it (a paused run gets it back).
    int SetWorklist(CZarvoWorklist* worklist) override;


private:
    int m_nFirstReagentType = 0;
    int m_nReagentMix = -1;
    std::string m_strCurrentReagentType;
    std::string m_strCurrentLotNumber;
    std::string m_strCurrentExpirationDate;
    std::unique_ptr<CZarvoWorklist> m_pOwnedWorklist;
};
} // namespace ZarvoLegacy
