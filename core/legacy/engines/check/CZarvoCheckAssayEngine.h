// The instrument check of the oldest generation: three timed replicates of reference beads give their
// concentration and mean FSC, PM1 and PM2 (and, in the third-PMT edition, PM3) signals, averaged with
// their CVs into one row of the check history log. The engine keeps no event log.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/check/CZarvoCheckProtocols.h"

#include <QString>

#include <string>

namespace ZarvoLegacy
{
class CZarvoCheckCSVFile;
struct ZarvoCheckLayout;
struct ZarvoCheckRun;

namespace ZarvoCheckMaths
{
// Up only when the part above the floor exceeds 0.5: 2.5 gives 2, 2.51 gives 3, -2.5 gives -3; the 32-bit
// range bounds the result.
ZARVO_EXPORT int Round(double value);
// (x1 + x2 + x3) / 3 in single precision.
ZARVO_EXPORT float Average(const float x[3]);
// The sample deviation (divisor 2) in percent of the average; 0 for an average of 0.
ZARVO_EXPORT float Cv(const float x[3], float average);
// 2 to the power (setting - 1) as written for the FSC gain.
ZARVO_EXPORT int FscGain(int setting);
} // namespace ZarvoCheckMaths

class ZARVO_EXPORT CZarvoCheckAssayEngine : public CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override;
    int GetExtName(std::string& name) const override;
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override;
    // The base's keywords, then "ZRV$ASSAYTYPE" "CHECK".
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // One run row into the history log; 1, writing nothing, when a part is missing, the file is no history
    // log or holds another layout, or the write fails.
    // 1 and an ERROR in the log for a run without events: it never enters the QC history.
    int WriteCSV(CZarvoCSVFile* file) override;
    static constexpr const char* kNoEventsText = "The check run acquired no events: it is not entered in the QC history.";
    int GetTerminationCountGateName(std::string& name, bool skip) const override;

    // The check keeps no log.
    int AddLogEntry(int type, const std::string& text) override;
    int GetAllLogEntries(int mask, std::string& text) override;
    int ExportLog(const std::string& path) override;
    int ResetLogFile() override;
    int GetNumLogEntries() const override;
    int GetLogEntry(int index, int& type, std::string& text) override;
    int ExtractLog(const std::string& path) override;

    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;

    int SetBeadLotNumber(const std::string& lot);
    int SetBeadExpirationDate(const std::string& date);
    int SetExpectedParticles(long particles);
    int GetBeadLotNumber(std::string& lot) const;
    int GetBeadExpirationDate(std::string& date) const;
    int GetExpectedParticles(long& particles) const;

    // The history log, opened (created empty when missing, its "Log" folder too); 3 when the log has no
    // place, else the open's failure.
    int OpenHistoryCSVFile(CZarvoCheckCSVFile*& file);
    // Closes and deletes an open log and clears the pointer; 1 for none or one that is not open.
    int CloseHistoryCSVFile(CZarvoCheckCSVFile*& file);
    // "<root>/Log/ZarvoCheckLog.csv" with the root ZARVO_ROOT or the folder above programFolder; 3 when
    // there is no root and the program's folder has no parent.
    static int HistoryLogPath(const QString& root, const QString& programFolder, QString& path);

    // The run row's values from the engine's gates, regions, repository and instrument; false when a part
    // the row needs is missing.
    virtual bool ComputeRun(ZarvoCheckRun& run) const;
    virtual const ZarvoCheckLayout& Layout() const;

protected:
    // Replicate, mean and threshold figures of the layout's measures; the editions differ in the PM3 row.
    virtual int RegionCount() const { return 5; }
    virtual bool MeansOnlyWithConcentration() const { return false; }

private:
    std::string m_strBeadLotNumber;
    int32_t m_nExpectedParticles = 0;
    std::string m_strBeadExpirationDate;
};

class ZARVO_EXPORT CZarvoCheckAssayEngineKemwa : public CZarvoCheckAssayEngine, public IZarvoCheckTubeSource
{
public:
    int PrepareProtocols() override;
    void SetCheckTubePosition(int row, int column)
    {
        m_nCheckTubeRow = row;
        m_nCheckTubeColumn = column;
    }
    int GetCheckTubeRow() const override { return m_nCheckTubeRow; }
    int GetCheckTubeColumn() const override { return m_nCheckTubeColumn; }

private:
    int m_nCheckTubeRow = 0;
    int m_nCheckTubeColumn = 0;
};

// The third-PMT edition: PM3 on, a PM3 marker among the bead gates and the 50-column layout.
class ZARVO_EXPORT CZarvoCheckAssayEngineQuarnel : public CZarvoCheckAssayEngineKemwa
{
public:
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    bool ComputeRun(ZarvoCheckRun& run) const override;
    const ZarvoCheckLayout& Layout() const override;

protected:
    int RegionCount() const override { return 6; }
    bool MeansOnlyWithConcentration() const override { return true; }
};
} // namespace ZarvoLegacy
