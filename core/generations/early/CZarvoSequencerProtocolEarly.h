// The worklist sequencer of the early plate builds: wells and tubes are mixed with the worklist's codes
// and these builds' log lines, a well two columns ahead is mixed while one is sampled, a mix the loader
// refuses is a WARNING, and an aborted run ends without a log line or an end report.
#pragma once

#include "protocols/CZarvoSequencerProtocol.h"

class CZarvoTube;

class ZARVO_EXPORT CZarvoSequencerProtocolEarly : public CZarvoSequencerProtocol
{
    Q_OBJECT
public:
    // "Low rpm", "Medium rpm", "High rpm", any other code its number.
    static QString SpeedText(int speed);
    // "T05" up to tube 10, "w2" for tube 12.
    static QString TubeText(int number);
    // "C05" for row 3, column 5.
    static QString WellText(const CZarvoWell& well);

    // True when the mix was commanded: the container's last mix is longer ago than the worklist allows
    // and the loader took the mix. Its time is renewed only then.
    bool CheckMixTimeForWell(CZarvoSampleContainer* container);
    bool CheckMixTimeForTube(CZarvoSampleContainer* container);
    bool DoForwardMix(CZarvoWell* well) override;
    int OnAbort() override;

protected:
    bool CheckMixTime() override;

private:
    // The worklist's codes and whether the container is due; false without a worklist.
    bool Due(const CZarvoSampleContainer& container, int& speed, int& time, int& now) const;
    // A mix the loader refused: a WARNING naming the container and the loader's answer; false.
    bool MixFailed(const QString& container, int error);
};
