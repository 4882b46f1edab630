// One sample of the main program: steady flow, thresholds, then acquisition until the host switches event
// detection off or the time to acquire is over.
#pragma once

#include "runner/CZarvoProtocol.h"

class CPlenwickSamplingProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    // The step whose end the host decides.
    static inline const QString kAcquiringStep = QStringLiteral("Acquiring...");

    CPlenwickSamplingProtocol();
    ~CPlenwickSamplingProtocol() override;

    int OnStart() override;
    int OnService() override;
    void ChangeMaxTimeToAcquire(long ms) override;
    long GetMaxTimeToAcquire() const;

private:
    int AcquiringStepIndex() const;
};
