// The dye assays' shared result rows over a CFSE engine of this library: gates and regions by number,
// statistics by the long parameter names ("PM1Max"), dates "%d-%b-%Y" and "%H:%M:%S" in capitals, texts
// made safe by the library's one text rule; and the write of header and row as one piece.
#pragma once

#include "generations/blue/ZarvoDyeResultSource.h"

#include <string>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoCSVFile;
class CZarvoEventRepository;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoCFSEResultSource : public ZarvoDyeResultRow::CSource
{
public:
    CZarvoCFSEResultSource(const CZarvoAssayEngine& engine, const CZarvoRegionGatingEngine& gating,
                           const CZarvoEventRepository& repository, std::string worklist, std::string analysisDate,
                           std::string analysisTime);

    // Every gate of the row and its first three regions exist.
    bool Complete(int gates) const;
    const std::string& WorklistName() const { return m_worklist; }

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

    // "Date - " and today's date, the identification lines and the empty line.
    std::string HeaderBlock() const;
    // The header (when the file is empty) and the row in one write: 0, or 1 with the file as it was.
    static int Write(CZarvoCSVFile& file, const QString& header, const QString& row);

private:
    const CZarvoAssayEngine& m_engine;
    const CZarvoRegionGatingEngine& m_gating;
    const CZarvoEventRepository& m_repository;
    std::string m_worklist;
    std::string m_analysisDate;
    std::string m_analysisTime;
};
} // namespace ZarvoLegacy
