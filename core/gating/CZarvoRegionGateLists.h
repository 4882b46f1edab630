// The gating engine's region list and gate list: numbering, ownership, the events' region and gate bits,
// gate definitions and the lists' FCS keywords.
#pragma once

#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoGate;
class CZarvoRegion;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoRegionGateLists
{
public:
    static constexpr int kMaxRegions = 16;
    static constexpr int kMaxGates = 32;
    // The regions the generation's engine holds at most: kMaxRegions in the current core, up to 32.
    static int RegionLimit();
    // A new region of a keyword type word ("RECTREGION", "HISTMARKER", ...) and a new gate, in the
    // generation's form; null for an unknown type.
    static CZarvoRegion* NewRegionOfType(const QByteArray& type);
    static CZarvoGate* NewGate();

    // Regions and gates made here are attached to `engine`; `plots` drop what the lists destroy.
    CZarvoRegionGateLists(CZarvoRegionGatingEngine& engine, ZarvoPlotLayouts& plots);
    CZarvoRegionGateLists(const CZarvoRegionGateLists&) = delete;
    CZarvoRegionGateLists& operator=(const CZarvoRegionGateLists&) = delete;

    void SetEventRepository(CZarvoEventRepository* repository) { m_pRepository = repository; }
    CZarvoEventRepository* GetEventRepository() const { return m_pRepository; }
    void ClearRegions();
    void ClearGates();

    int AddRegion(CZarvoRegion* region);
    int GetGlobalRegionCount() const;
    int GetRegionAt(int number, CZarvoRegion*& region) const;
    int GetRegionIndex(const CZarvoRegion* region) const;
    int FindRegion(const QString& name, CZarvoRegion*& region) const;
    // Empties the slot without freeing its region; the caller takes the region over.
    void ReleaseRegion(int number);
    // Removes the region from every plot slot and frees it; the caller has taken it out of the list.
    void DestroyRegion(CZarvoRegion* region);
    // Closes up the empty slots: the regions behind them change numbers.
    void CompactRegions();

    int AddGate(CZarvoGate* gate);
    int CreateGate(const QString& name, const QString& definition);
    int GetGateCount() const;
    int GetGateAt(int number, CZarvoGate*& gate) const;
    int FindGateIndex(const CZarvoGate* gate) const;
    int FindGate(const QString& name, CZarvoGate*& gate) const;
    int GetGateNameAndDef(int number, QString& name, QString& definition) const;
    int SetGateName(const QString& oldName, const QString& newName);
    int SetGateDefinition(const QString& name, const QString& definition, quint16& plotMask);
    int RemoveGate(const QString& name, quint16& plotMask);
    bool GateUsesRegion(int region, const CZarvoGate* gate) const;
    // Takes the gate out of the plots and the list and frees it.
    void DestroyGate(int index);

    int EvaluateRegion(CZarvoRegion* region);
    int EvaluateAllEvents();
    int EvaluateRegionsForEvents(int first, int last);
    int EvaluateGate(CZarvoGate* gate);
    int EvaluateAllActiveGates();
    int EvaluateGatesForEvents(int first, int last);
    void ReEvaluateGatesUsingRegions(const QList<int>& regions, quint16& plotMask);
    void RemoveRegionFromGates(int region, quint16& plotMask, quint32& gateMask);

    int WriteRegionsFCS(CZarvoFCSFile* file);
    int WriteGatesFCS(CZarvoFCSFile* file);
    int ReadRegionsFCS(CZarvoFCSFile* file);
    int ReadGatesFCS(CZarvoFCSFile* file);

private:
    void WriteRegionBits(const std::vector<int>& regionSlots, int first, int last);
    // Gates listed with whether each is written with its evaluation (true) or false.
    void WriteGateBits(const std::vector<std::pair<int, bool>>& gates, int first, int last);
    // Every gate from position `first` on, with whether it is active.
    std::vector<std::pair<int, bool>> GatesFrom(int first) const;

    CZarvoRegionGatingEngine& m_Engine;
    ZarvoPlotLayouts& m_Plots;
    CZarvoEventRepository* m_pRepository = nullptr;
    std::vector<CZarvoRegion*> m_Regions;
    std::vector<CZarvoGate*> m_Gates;
};
