// The worklist sequencer of the quantitation and five-parameter builds: it mixes only wells, the
// instrument check every one, other engines those whose last mix is longer ago than the worklist allows
// (by the clock's monotonic seconds), with these builds' log lines and speed texts.
#pragma once

#include "protocols/CZarvoSequencerProtocol.h"

class ZARVO_EXPORT CZarvoSequencerProtocolOlder : public CZarvoSequencerProtocol
{
    Q_OBJECT
public:
    // "low rpm (0)", "medium rpm (1)", "high (%d)".
    static QString SpeedText(int speed);
    // True when mixing was requested for the container: a well whose mix is due (every well under the
    // instrument check) that the loader took. Tubes are not mixed.
    bool CheckMixTimeForWell(CZarvoSampleContainer* container);

protected:
    // The well's mixing time is renewed once the loader has taken the mix: a refused mix leaves it due.
    bool CheckMixTime() override { return CheckMixTimeForWell(GetCurrentContainer()); }
};
