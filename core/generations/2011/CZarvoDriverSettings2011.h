// How the 2011 builds' instrument drivers tie detectors to data-set parameters and read settings back:
// every PMT and photodiode owns a linear and a logarithmic parameter, chosen from a data set by its
// instrument configuration; and the PMT settings saved and restored around a calibration.
#pragma once

#include "drivers/IZarvoDriverSettingsForm.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>

class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoDriverSettings2011 : public IZarvoDriverSettingsForm
{
public:
    using ParamPair = std::pair<int, int>; // linear, logarithmic parameter number (0-based)
    using ParamMap = std::map<int, ParamPair>;
    // A data set's keyword: true with its value when present.
    using KeywordLookup = std::function<bool(const QString& keyword, QString& value)>;

    static constexpr int kHighVoltageLow = 250;
    static constexpr int kHighVoltageHigh = 999;

    // The 2011 form of a driver; null for a driver of another generation.
    static CZarvoDriverSettings2011* Of(CZarvoInstrumentDriver* driver);

    IZarvoDriverSettingsForm* Clone() const override { return new CZarvoDriverSettings2011(*this); }
    int ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file) override;
    // Data sets of this form carry gain indices, as its reading takes them, at both parameters of each
    // detector in use; voltages likewise.
    bool ParameterSettings(CZarvoInstrumentDriver& driver, int count, QList<QByteArray>& gains,
                           QList<QByteArray>& voltages) override;
    // The same over any keyword source. 0, or 1 without a run driver.
    virtual int ReadSettings(CZarvoInstrumentDriver& driver, const KeywordLookup& keyword);

    // The newest pair of a detector wins.
    void SetPMTParamNo(int pmt, int linear, int logarithmic) { m_pmt[pmt] = {linear, logarithmic}; }
    void SetPDParamNo(int photodiode, int linear, int logarithmic) { m_pd[photodiode] = {linear, logarithmic}; }
    void ClearPMTParamMapping() { m_pmt.clear(); }
    void ClearPDParamMapping() { m_pd.clear(); }
    const ParamMap& PMTParamMap() const { return m_pmt; }
    const ParamMap& PDParamMap() const { return m_pd; }

    // On: keeps the gains of PMTs 0-3 and 5 and PMT 4's high voltage; off: gives them back.
    void SetReadCalibrationSettings(CZarvoInstrumentDriver& driver, bool on);
    bool IsReadingCalibrationSettings() const { return m_bCalibration; }

    // Decimal text as the 2011 readers take it: 0 when it is not a number.
    static int Decimal(const QString& text);
    // A "linear,logarithmic" keyword value: the first and the last field.
    static ParamPair Pair(const QString& text);
    // The raw-data rate of a $TIMESTEP value, 1/t with an exact half rounded down; 0 for none.
    static long RateOfTimeStep(const QString& text);

protected:
    // The number a per-parameter keyword (form "$P%1G") of the 0-based parameter holds; false without it.
    static bool ParameterKeyword(const KeywordLookup& keyword, const char* form, int parameter, int& number);
    // Each photodiode in use takes the gain of its mapped linear parameter's "$P%dG".
    void ApplyPhotodiodeGains(CZarvoRunDriver& run, const KeywordLookup& keyword) const;

private:
    ParamMap m_pd;
    ParamMap m_pmt;
    bool m_bCalibration = false;
    int m_savedGains[6] = {};
    int m_nSavedPmt4Voltage = 0;
};
