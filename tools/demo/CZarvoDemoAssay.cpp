/*
 * Sets up a demo assay of five protocols, two of them defined here around one pair of steps that
 * starts and then stops data acquisition. PrepareProtocols builds them in a fixed order, creates
 * each with this engine as its host and then stores it. The acquisition time given to the
 * constructor goes whole to the sampling and by a quarter to the settings adjustment, which works
 * through its plate preparation before it turns to its steps.
 */
#include "demo/CZarvoDemoAssay.h"

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"

#include <memory>

namespace
{
CZarvoProtocol::ProtocolStep MakeStep(int number, const char* description, long allocation,
                                      const QString& xml)
{
    CZarvoProtocol::ProtocolStep step;
    step.nStepNumber = number;
    step.strDescription = QString::fromLatin1(description);
    step.lnTimeAllocated = allocation;
    step.bAllowForcedNextStep = true;
    step.strXML = xml;
    return step;
}

// Acquires for a while, then stops.
std::vector<CZarvoProtocol::ProtocolStep> AcquisitionSteps(long acquireMs)
{
    // Acquisition is switched off by the second step, not by the first one running out, so the two
    // belong together.
    return {MakeStep(1, "Acquiring", acquireMs,
                     QStringLiteral("<Step><RawDataRate freq=\"40000\"/><DataAcq state=\"Start\"/></Step>")),
            MakeStep(2, "Acquisition complete", 1, QStringLiteral("<Step><DataAcq state=\"Stop\"/></Step>"))};
}

class CDemoSampling : public CZarvoProtocol
{
public:
    explicit CDemoSampling(long acquireMs) : CZarvoProtocol(QStringLiteral("Sampling Protocol"))
    {
        m_vecSteps = AcquisitionSteps(acquireMs);
    }
    int Create(IZarvoProtocolHost* host) override
    {
        // Switched on before the base class creates the protocol, since the steps carry their
        // commands as XML.
        UseXML(true);
        return CZarvoProtocol::Create(host);
    }
};

// The plate preparation first, then a short look at the sample.
class CDemoAdjustSettings : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    explicit CDemoAdjustSettings(long acquireMs) { m_vecSteps = AcquisitionSteps(acquireMs); }
    int GetProtocolName(QString& name) override
    {
        name = QStringLiteral("Adjust Settings Protocol");
        return 0;
    }
    using CZarvoAdjustSettingsProtocolTivan96::GetProtocolName;
    int GetProtocolVersion(QString& version) override
    {
        version = QStringLiteral("1.0");
        return 0;
    }
    int OnStart() override
    {
        StartPreparation();
        return CZarvoAdjustSettingsProtocolTivan96::OnStart();
    }
    // Calls CZarvoProtocol's version directly, passing over the Tivan96 class in between. While
    // the preparation phase lies between 0 and kPreparationDone, each call advances the
    // preparation; the XML steps get their turn only outside that span.
    int OnService() override
    {
        const int result = CZarvoProtocol::OnService();
        if (result != 0)
            return result;
        if (m_nPreparationPhase > 0 && m_nPreparationPhase < kPreparationDone)
            return DoAdjustSteps();
        return OnServiceXML();
    }
};
} // namespace

CZarvoDemoAssay::CZarvoDemoAssay(const QStringList& channelNames, long acquireMs)
    : CZarvoChannelEngine(channelNames), m_lnAcquireMs(acquireMs)
{
}

int CZarvoDemoAssay::GetName(QString& name)
{
    name = QStringLiteral("Demo");
    return 0;
}

int CZarvoDemoAssay::GetDisplayName(QString& name)
{
    name = QStringLiteral("Demo");
    return 0;
}

int CZarvoDemoAssay::PrepareProtocols()
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    // Whole-number division: 10000 ms of sampling gives 2500 ms here.
    protocols.push_back(std::make_unique<CDemoAdjustSettings>(m_lnAcquireMs / 4));
    protocols.push_back(std::make_unique<CDemoSampling>(m_lnAcquireMs));
    protocols.push_back(std::make_unique<CZarvoQuickCleanProtocolTivan96>());
    protocols.push_back(std::make_unique<CZarvoBackFlushProtocolTivan96>());
    auto sequencer = std::make_unique<CZarvoSequencerProtocol>();
    // The plain pointer is taken before the move, which empties the unique_ptr but leaves the
    // object where it is.
    m_pSequencer = sequencer.get();
    protocols.push_back(std::move(sequencer));
    for (auto& protocol : protocols)
    {
        if (protocol->Create(this) != 0)
            return 1;
        // Ownership passes to m_vecProtocols only after Create succeeded; a protocol that fails is
        // freed with the local list.
        m_vecProtocols.push_back(protocol.release());
    }
    return 0;
}
