// The early builds' step service: a protocol whose XML steps know exactly ten elements (AssayLog, DataAcq,
// RawDataColl, Motor, ReInitProtocol, Laser by line number, PMT, RawDataRate, ChildProtocol,
// ComputeBaseline), whose Motor runs Waste, BackFlush, Reset and Capillary only, and whose raw-data steps
// fill one buffer of 1,000,000 bytes for ComputeBaseline. The early builds' own protocols derive from it;
// the core's built-in protocols keep the core's service. It is laid over a protocol class, so that the
// plate adjust-settings protocol with its loading phases runs the same service.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <vector>

template <class Base> class ZARVO_EXPORT TZarvoEarlySteps : public Base
{
public:
    static constexpr long kRawBufferBytes = 1000000;

    explicit TZarvoEarlySteps(const QString& name = QString(), const QString& version = QString());

    // The base tick, then one tick of the step service.
    int OnService() override;
    void ReinitializeProtocolState() override;

    // One tick: 0, 1 when the protocol is not running, or the run driver's error while raw data are read.
    int OnServiceXML();
    int DoMotorOperation(const QString& action, const QString& speed, const QString& capSpeed);

    long GetCollectedRawBytes() const { return m_nCollected; }
    using Base::GetStatus;
    using Base::OnComplete;

protected:
    using ProtocolStep = CZarvoProtocol::ProtocolStep;
    using PumpStep = CZarvoProtocol::PumpStep;
    using Base::m_vecSteps;
    using Base::m_nNextStepIndex;
    using Base::m_nCurrentStepNumber;
    using Base::m_nServiceCount;
    using Base::m_ulStepStartTick;
    using Base::m_bForcedNextStep;
    using Base::m_pChildProtocol;
    using Base::m_pHost;
    using Base::m_pRunDriver;
    using Base::m_pEventDetection;
    using Base::m_bMotorRunning;
    using Base::m_bRawDataCollectionOn;
    using Base::m_bDataAcquisitionOn;
    using Base::m_mapXMLEventHandlers;
    using Base::AddAssayLogEntry;
    using Base::SetRAWDataCollectionState;
    using Base::RegisterXMLEventHandler;
    using Base::HandleReInitProtocol;
    using Base::HandlePMT;
    using Base::HandleChildProtocol;

    void SetSteps(std::vector<ProtocolStep> steps) { m_vecSteps = std::move(steps); }
    // Each element of a step's text as it is read, the enclosing Step first, before it runs.
    virtual void ElementRead(const QString& /*name*/, const QXmlStreamAttributes& /*attributes*/) {}

private:
    void RegisterEarlyHandlers();
    // Interprets the step's text; false when an element is unknown or fails, or the text is not XML.
    bool ParseEarlyStep(const ProtocolStep& step);
    void CompleteRun();
    int ComputeBaselineFromBuffer();
    // At least one of the core's raw blocks collected.
    bool HasWholeBlock() const;

    std::vector<char> m_RawBuffer;
    long m_nCollected = 0;
};

extern template class TZarvoEarlySteps<CZarvoProtocol>;

class ZARVO_EXPORT CZarvoEarlyStepProtocol : public TZarvoEarlySteps<CZarvoProtocol>
{
    Q_OBJECT
public:
    using TZarvoEarlySteps::TZarvoEarlySteps;
};
