// The simulated (playback) instrument of the early plate builds: four channels of 12 bits, photodiode 0 and
// PMTs 0-1, 19,240 samples per second until a rate is set; a block of 32,768 bytes is played every
// 32,768 x 1000 / (rate x 8) ms, at most every 500 ms.
#pragma once

#include "drivers/playback/CZarvoRunDriverDetached.h"

class ZARVO_EXPORT CZarvoRunDriverDetachedEarly : public CZarvoRunDriverDetached
{
    Q_OBJECT
public:
    static constexpr long kDefaultRate = 19240;
    static constexpr int kChannels = 4;

    explicit CZarvoRunDriverDetachedEarly(QObject* parent = nullptr);

    int Initialize() override;
    int GetNumBitsPerSample() override { return 12; }
    // Only a positive rate is taken.
    void SetRawDataRate(long rate) override;
};
