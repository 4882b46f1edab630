// The early plate builds' own assay protocols as step tables on the early step service: the
// adjust-settings protocol runs the plate's loading phases 1 to 8 first (well or tube chosen, washed,
// mixed, loaded), then its steps, telling the host when step 1 begins and when the run completes; the
// sampling protocol logs the sample it starts.
#pragma once

#include "generations/early/CZarvoEarlyStepProtocol.h"
#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "runner/ZarvoStepTable.h"

#include <initializer_list>

extern template class TZarvoEarlySteps<CZarvoAdjustSettingsProtocolTivan96>;

class ZARVO_EXPORT CZarvoEarlyAdjustSettingsProtocol : public TZarvoEarlySteps<CZarvoAdjustSettingsProtocolTivan96>
{
    Q_OBJECT
public:
    explicit CZarvoEarlyAdjustSettingsProtocol(std::initializer_list<ZarvoStepTable::Row> rows);

    // 1 without steps when the engine, its protocol engine, instrument driver or event detection is missing.
    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    // The host's adjust-settings-complete call-back, then "AdjustSettings Protocol Completed"; an abort
    // runs it too.
    int OnComplete() override;

    int GetLoadingPhase() const { return m_nPreparationPhase; }

private:
    // The steps begin: the first tick of the step service, then the host hears that adjusting began.
    int BeginSteps();

    ZarvoStepTable::Steps m_table;
};

class ZARVO_EXPORT CZarvoEarlySamplingProtocol : public CZarvoEarlyStepProtocol
{
    Q_OBJECT
public:
    CZarvoEarlySamplingProtocol(const QString& version, std::initializer_list<ZarvoStepTable::Row> rows);

    int Create(IZarvoProtocolHost* host) override;
    // The base start, one more start counted, and "Sampling Protocol Started for Sample # %d" with the
    // engine's sample counter plus one; 0.
    int OnStart() override;

    int GetStartCount() const { return m_nStartCount; }

private:
    ZarvoStepTable::Steps m_table;
    int m_nStartCount = 0;
};
