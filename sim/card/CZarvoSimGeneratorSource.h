// Synthetic samples: a generated demo recording with cell populations, scaled to the card's 12-bit range.
#pragma once

#include "sim/card/IZarvoSimSampleSource.h"

#include <QString>

#include <vector>

class CZarvoSimGeneratorSource : public IZarvoSimSampleSource
{
public:
    static constexpr int kChannels = 4;

    // False, with the reason in error, when the generator refuses the options.
    bool Generate(int pulses, quint64 seed, QString* error);
    int Channels() const override { return kChannels; }
    void Fill(int16_t* samples, uint32_t frames) override;
    size_t FrameCount() const { return m_samples.size() / kChannels; }

private:
    std::vector<int16_t> m_samples;
    size_t m_next = 0;
};
