// The acquisition manager as the live run reads it: the assay engine, its driver, a second event store and
// the engine settings the run answers with.
#pragma once

#include <QObject>

class CZarvoAssayEngine;
class CZarvoEventRepository;
class CZarvoInstrumentDriver;

class TAcqManager : public QObject
{
    Q_OBJECT

public:
    explicit TAcqManager(QObject* parent = nullptr);

    CZarvoAssayEngine* engine() const { return mEngine; }
    void setEngine(CZarvoAssayEngine* engine) { mEngine = engine; }
    // The manager's own driver, else the engine's.
    CZarvoInstrumentDriver* instrumentDriver() const;
    void setInstrumentDriver(CZarvoInstrumentDriver* driver) { mDriver = driver; }
    // The channels the driver supports; 0 without a driver.
    int driverChannelCount() const;
    CZarvoEventRepository* secondEventStore() const { return mSecondStore; }
    void setSecondEventStore(CZarvoEventRepository* store) { mSecondStore = store; }

    bool isAreaModeEnabled() const { return mAreaMode; }
    void setAreaModeEnabled(bool on) { mAreaMode = on; }
    short refreshRate() const { return mRefreshRate; }
    void setRefreshRate(short rate) { mRefreshRate = rate; }
    short instrumentType() const { return mInstrumentType; }
    void setInstrumentType(short type) { mInstrumentType = type; }
    bool isLaserActive(int laser) const { return laser >= 0 && laser < 3 && mLasers[laser]; }
    void setLaserActive(int laser, bool on);

    // Told by the live run whenever its parameter layout was rebuilt.
    void parametersChanged();

    // The engine's master-channel threshold, limited to 0 .. 10000 (0 .. 100000 in five-decade
    // acquisition); 0 without an engine.
    virtual int threshold() const;
    // Limits the value as above, sets it on the engine's event detection and announces it.
    virtual void setThreshold(int value);
    int limitThreshold(int value) const;
    // Removes every event of the engine's active repository.
    virtual void clearEvents();
    // A protocol runs: plots hold their parameter names while it does.
    bool isBusy() const { return mBusy; }
    void setBusy(bool busy) { mBusy = busy; }
    bool isFiveDecadeMode() const { return mFiveDecades; }
    void setFiveDecadeMode(bool on) { mFiveDecades = on; }

signals:
    void signalParametersChanged();
    void signalThresholdChanged(int value);

private:
    CZarvoAssayEngine* mEngine = nullptr;
    CZarvoInstrumentDriver* mDriver = nullptr;
    CZarvoEventRepository* mSecondStore = nullptr;
    bool mAreaMode = false;
    short mRefreshRate = 0;
    short mInstrumentType = 9;
    bool mLasers[3] = {false, false, false};
    bool mFiveDecades = false;
    bool mBusy = false;
};
