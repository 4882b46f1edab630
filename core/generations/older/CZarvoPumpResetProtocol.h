// "Pump Reset Protocol": drives the single-tube instrument's syringe pump to its reset end and back
// through a waste cycle. The single-tube protocols of the five-parameter and blue-laser builds start it
// as a child from one of their steps.
#pragma once

#include "runner/CZarvoProtocol.h"

class ZARVO_EXPORT CZarvoPumpResetProtocol : public CZarvoProtocol
{
public:
    static inline const QString kName = QStringLiteral("Pump Reset Protocol");

    CZarvoPumpResetProtocol();
    // 1 only without an engine: the run driver is bound when the engine has an instrument driver, and a
    // missing one fails the step that needs it.
    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
};
