// The early builds' step service: a protocol whose XML steps know exactly ten elements (AssayLog, DataAcq,
// RawDataColl, Motor, ReInitProtocol, Laser by line number, PMT, RawDataRate, ChildProtocol,
// ComputeBaseline), whose Motor runs Waste, BackFlush, Reset and Capillary only, and whose raw-data steps
// fill one buffer of 1,000,000 bytes for ComputeBaseline. The early builds' own protocols derive from it;
// the core's built-in protocols keep the core's service.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <vector>

class ZARVO_EXPORT CZarvoEarlyStepProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    static constexpr long kRawBufferBytes = 1000000;

    explicit CZarvoEarlyStepProtocol(const QString& name = QString(), const QString& version = QString());

    // The base tick, then one tick of the step service.
    int OnService() override;
    void ReinitializeProtocolState() override;

    // One tick: 0, 1 when the protocol is not running, or the run driver's error while raw data are read.
    int OnServiceXML();
    int DoMotorOperation(const QString& action, const QString& speed, const QString& capSpeed);

    long GetCollectedRawBytes() const { return m_nCollected; }

protected:
    void SetSteps(std::vector<ProtocolStep> steps) { m_vecSteps = std::move(steps); }
    // Each element of a step's text as it is read, the enclosing Step first, before it runs.
    virtual void ElementRead(const QString& /*name*/, const QXmlStreamAttributes& /*attributes*/) {}

private:
    void RegisterEarlyHandlers();
    // Interprets the step's text; false when an element is unknown or fails, or the text is not XML.
    bool ParseEarlyStep(const ProtocolStep& step);
    void CompleteRun();
    int ComputeBaselineFromBuffer();

    std::vector<char> m_RawBuffer;
    long m_nCollected = 0;
};
