// The simulated (playback) instrument of the quantitation and five-parameter builds: 19,240 Hz, photodiode
// 0 and PMTs 0-1, six channels (quantitation) or five (five-parameter), and a flow-rate constant of
// 0.0995 after set-up. The quantitation form's set-up takes the channel count and rate from the chosen
// recording's header ("RawD", version "1001"); it plays recordings without header and headed ones of that
// version only.
#pragma once

#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "generations/older/ZarvoOlderForm.h"

class ZARVO_EXPORT CZarvoRunDriverDetachedOlder : public CZarvoRunDriverDetached
{
    Q_OBJECT
public:
    static constexpr long kDefaultRate = 19240;
    static constexpr float kFlowConstant = 0.0995f;

    explicit CZarvoRunDriverDetachedOlder(EZarvoOlderForm form, QObject* parent = nullptr);

    // 0 in every case: a recording that cannot be read leaves the defaults.
    int Initialize() override;
    bool CanUseThisRAWFile(QString& path) override;
    // These builds answer every fluidics switch as set.
    int GetSwitchStatus(unsigned char) override { return 1; }

private:
    void ReadRecordingHeader();

    EZarvoOlderForm m_form;
};
