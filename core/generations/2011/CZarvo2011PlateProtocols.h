// The plate protocols the 2011 builds share: adjust settings after the tray has loaded the position, its
// steady-flow time following the capillary run speed, and sampling at the raw-data rate the plate
// firmware allows. Each build gives the adjust-settings protocol its table and the steps its speed rules.
#pragma once

#include "generations/2011/ZarvoStepTables.h"
#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

#include <vector>

class CZarvoAssayEngine;
class CZarvoEventDetection;

namespace Zarvo2011Protocols
{
// The engine's capillary run speed, 0 when it cannot be read.
ZARVO_EXPORT int CapillarySpeed(CZarvoAssayEngine* engine);
// "Sampling Protocol Started for Sample # n", and the engine's sample start.
ZARVO_EXPORT void LogSampleStart(CZarvoAssayEngine* engine, int sampleNumber);
// Warns of the events above the maximum velocity.
ZARVO_EXPORT void WarnOfMaximumVelocity(CZarvoAssayEngine* engine, CZarvoEventDetection* detection);
// The time of step `number` by speed: 1, 2, 5 or 10, and any other; a negative time leaves it as it is.
ZARVO_EXPORT void SetTimeBySpeed(ZarvoStepTable::Steps& steps, int number, int speed, long one, long two,
                                 long fiveOrTen, long other);
} // namespace Zarvo2011Protocols

class ZARVO_EXPORT CZarvo2011PlateAdjustSettingsProtocol : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    struct Timing
    {
        int steadyFlowStep;             // its time follows the capillary run speed
        std::vector<int> restartSteps;  // while one of them runs, a new speed restarts the capillary
        int automationStep;             // 100 ms in automation mode
    };

    explicit CZarvo2011PlateAdjustSettingsProtocol(Timing timing);
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    // The steady-flow step's time from the capillary run speed, and the capillary restarted at it while a
    // restart step runs.
    void ApplyCapillarySpeed();

protected:
    virtual ZarvoStepTable::Steps MakeSteps() = 0;

private:
    Timing m_Timing;
    bool m_bAborted = false;
};

class ZARVO_EXPORT CZarvo2011PlateSamplingProtocol : public CZarvoProtocol
{
public:
    CZarvo2011PlateSamplingProtocol();
    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnComplete() override;
    void ChangeMaxTimeToAcquire(long ms) override;
};
