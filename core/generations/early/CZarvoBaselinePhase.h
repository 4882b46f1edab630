// The early builds' baseline phase: while the host measures baselines, a 100 ms timer drains the raw
// data the remembered instrument's run driver collects into a library-wide store of 1,000,000 bytes.
#pragma once

#include "base/ZarvoLibrary.h"
#include "generations/early/ZarvoRawDataStore.h"

#include <QObject>

#include <functional>

#include <memory>
#include <vector>

class CZarvoInstrumentDriver;

// The timer object of a running phase.
class ZARVO_EXPORT CZarvoProcessBufferTimer : public QObject
{
    Q_OBJECT
public:
    explicit CZarvoProcessBufferTimer(std::function<void()> step);
    ~CZarvoProcessBufferTimer() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::function<void()> m_step;
    int m_nTimerId = 0;
};

class ZARVO_EXPORT CZarvoBaselinePhase : public CZarvoLibraryPart
{
public:
    static constexpr long kStoreBytes = 1000000;
    static constexpr long kReadBytes = 200000;
    static constexpr int kPeriodMs = 100;

    static CZarvoBaselinePhase& Instance();

    // 0, or the run driver's error when raw-data collection could not be switched on (the phase then does
    // not run); 1 without a run driver.
    int Start(CZarvoInstrumentDriver* driver);
    // The run driver's result of switching raw-data collection off; 1 without a run driver.
    int Stop(CZarvoInstrumentDriver* driver);
    bool IsRunning() const { return m_timer != nullptr; }
    // One timer step: the raw data collected so far, appended while they fit into the store.
    void RawDataCollTimerProc();
    long GetStoredSamples() const { return m_store.Samples(); }
    const short* GetStore() const { return m_store.Data(); }

    void Reset() override;

private:
    std::unique_ptr<CZarvoProcessBufferTimer> m_timer;
    CZarvoRawDataStore m_store{kStoreBytes};
    std::vector<short> m_read;
};
