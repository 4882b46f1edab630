// The demo assay: the detection tool's channel-height engine with the protocols a worklist run needs (an
// adjust-settings protocol with the plate preparation, a timed sampling protocol, the plate quick clean
// and backflush, the sequencer). Its data sets carry the base engine's keywords, the sample ID among them.
#pragma once

#include "detect/CZarvoChannelEngine.h"

class CZarvoSequencerProtocol;

class CZarvoDemoAssay : public CZarvoChannelEngine
{
public:
    // acquireMs: how long the sampling protocol acquires, in the protocol's own milliseconds.
    CZarvoDemoAssay(const QStringList& channelNames, long acquireMs);

    int GetName(QString& name) override;
    int GetDisplayName(QString& name) override;
    int PrepareProtocols() override;

    CZarvoSequencerProtocol* GetSequencer() const { return m_pSequencer; }

private:
    long m_lnAcquireMs;
    CZarvoSequencerProtocol* m_pSequencer = nullptr;
};
