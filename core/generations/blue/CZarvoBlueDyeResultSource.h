// The dye assays' result rows over a blue-laser engine: gates and regions by number, statistics by the FCS
// short names, the blue builds' date form and text cleaning.
#pragma once

#include "generations/blue/ZarvoDyeResultSource.h"

class CZarvoAssayEngine;
class CZarvoEventRepository;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoBlueDyeResultSource : public ZarvoDyeResultRow::CSource
{
public:
    CZarvoBlueDyeResultSource(CZarvoAssayEngine& engine, CZarvoRegionGatingEngine& gating,
                              CZarvoEventRepository& repository, QString worklist);

    bool GateOn(int gate) override;
    double GateCount(int gate) override;
    double TotalEvents() override;
    ZarvoDyeResultRow::Statistics GateStatistics(const char* shortName, int gate) override;
    bool GatingRectangle(int region, ZarvoDyeResultRow::Rectangle& rect) override;
    bool MarkerLine(int region, ZarvoDyeResultRow::Line& line) override;
    double FlowVolume() override;
    double FlowRate() override;
    double FlowDurationMs() override;
    QString AcquisitionDate() override;
    QString AcquisitionTime() override;
    QString AnalysisDate() override;
    QString AnalysisTime() override;
    long long HighVoltage(int pmt) override;
    long long FscGain() override;
    long long MasterThreshold() override;
    double ColorCorrection(int row, int column) override;
    long long SampleCounter() override;
    QString SampleID() override;
    QString UserLogin() override;
    QString UserFullName() override;
    QString Worklist() override;

    // Every gate of the row and its first three regions exist.
    bool Complete(int gates) const;

private:
    CZarvoAssayEngine& m_engine;
    CZarvoRegionGatingEngine& m_gating;
    CZarvoEventRepository& m_repository;
    QString m_worklist;
};
