// The five-parameter expression engine of ZarvoSolvanePlus20 (forward and side scatter and up to three
// colours on the plate instrument) and its single-tube variant: the parameter layout of each instrument
// configuration and the filling of each event, the data-set keywords (assay type, error/warning count,
// high-concentration trigger, channel baselines) and compatibility rule, the default regions, markers and
// gates of the module program's three plots, the 252-column result CSV file and the conversion of
// version-1.0 data files.
#pragma once

#include "engine/CZarvoAssayEngine.h"
#include "generations/2011/Zarvo2011EngineTables.h"

class CZarvoCSVFile;

class ZARVO_EXPORT CZarvo5ParamSolvanePlusAssayEngine : public CZarvoAssayEngine
{
public:
    static inline const QString kAssayType = QStringLiteral("SOLVANEPLUS20");
    static constexpr int kStoredBaselines = 5;
    static constexpr int kRegionCount = 17;
    static constexpr int kGateCount = 29;

    CZarvo5ParamSolvanePlusAssayEngine();

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool sameConfiguration, bool sameInstrument) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int EndReadFCS(CZarvoFCSFile* file) override;
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int SetCapillaryRunSpeed(int speed) override;
    void ResetAssayParams() override;
    void SetEventParameters(float* linear, float* logarithmic, int channels, float width, float area, float time,
                            float* values) override;
    long GetMaxTimeToAcquire(bool extended, bool well) override;
    long GetHighConcentrationTrigger() override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    // This build's record: photodiodes 0 and 1, PMTs 0 to 3, then the master channel and its threshold.
    int ApplyAssaySettings() override;
    void GetNumErrorWarnings(bool& valid, long& count) override;

    // The detector numbering of a configuration (1 to 4) in the driver; 0 and other codes change nothing.
    static void UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration);
    // The layout of a configuration (any other than 1 to 3 is 4's); converted: the conversion's long name
    // of SSC-HLin.
    static Zarvo2011EngineTables::Layout LayoutOf(int configuration, bool converted = false);

    // Sample start: the error/warning total so far and the live baselines.
    void UpdateLastNumErrWarnings();
    long GetESFStepTime() const { return m_lnESFStepTime; }
    void SetESFStepTime(long ms);
    // The stored baseline of channels 0 to 4, 0 for any other.
    long GetStoredBaseline(int channel) const;
    // The event detection's baseline, 0 without one.
    int GetLiveBaseline(int channel);
    long GetErrorCount() const { return m_lnErrWarnCount; }
    bool IsErrorCountValid() const { return m_bCountValid; }
    long GetStoredTrigger() const { return m_lnHighConcentrationTrigger; }

    // Rewrites every data set of a version-1.0 file into the current layout as a new file; true when it was
    // written. The source is only read.
    bool ConvertSolvanePlus10FCS(const QString& source, const QString& destination);
    // A version-1.0 data set's instrument settings applied to a driver.
    static void ReadSolvanePlus10InstrumentSettings(CZarvoInstrumentDriver* driver, CZarvoFCSFile* file);

protected:
    // The prepared adjust-settings protocol takes its speed-dependent step from the engine again.
    void RefreshAdjustSettingsProtocol();
    // The single-tube variant's application record differs.
    virtual bool IsSingleTube() const { return false; }

private:
    int ErrorWarningEntries();
    // The worklist file name the rows carry: the active worklist's, else the one the engine keeps.
    QString GetCSVWorklistName();
    // Records the channel map of the data-set configuration in the active repository.
    void MapChannels();
    void CompleteEllipticalRegions();

    long m_lnESFStepTime = 10000;
    long m_lnErrWarnAtStart = 0;
    long m_lnErrWarnCount = 0;
    bool m_bCountValid = true;
    long m_baselines[kStoredBaselines] = {};
    Zarvo2011EngineTables::CEventFill m_fill;
    // The column set (instrument type and worklist column) of the CSV block rows go to; -1 unknown.
    int m_nCSVColumns = -1;
};

class ZARVO_EXPORT CZarvo5ParamSolvanePlusAssayEngineTivan : public CZarvo5ParamSolvanePlusAssayEngine
{
public:
    int PrepareProtocols() override;

protected:
    bool IsSingleTube() const override { return true; }
};
