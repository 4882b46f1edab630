// Synthetic samples: generated cells of the demo populations, scaled to the card's 12-bit range; new cells
// for every acquisition and whenever a stretch is used up, over one baseline and noise floor.
#pragma once

#include "rawgen/CZarvoRawCellStream.h"
#include "sim/card/IZarvoSimSampleSource.h"

#include <QString>

#include <vector>

class CZarvoSimGeneratorSource : public IZarvoSimSampleSource
{
public:
    static constexpr int kChannels = 4;

    // Makes the first stretch; false, with the reason in error, when the generator refuses the options.
    bool Generate(int pulses, quint64 seed, QString* error);
    int Channels() const override { return kChannels; }
    void Fill(int16_t* samples, uint32_t frames) override;
    void BeginAcquisition() override;
    // Back to the first stretch, as after Generate.
    void Rewind();
    size_t FrameCount() const { return static_cast<size_t>(m_stream.StretchFrames()); }
    // Stretches made since Generate or Rewind; stretch n is drawn from the seed and n alone.
    quint64 Stretches() const { return m_stream.Stretches(); }

private:
    ZarvoRawGenerator::Options m_options;
    CZarvoRawCellStream m_stream;
    bool m_played = false;
    std::vector<qint16> m_frames;
};
