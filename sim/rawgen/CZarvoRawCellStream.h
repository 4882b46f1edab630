// Endless generated samples: new cells stretch after stretch over one baseline and noise floor, so that a
// simulated instrument never plays the same cells twice and its baseline stays where it is.
#pragma once

#include "sim/rawgen/ZarvoRawGenerator.h"

#include <vector>

class CZarvoRawCellStream
{
public:
    // Starts over at stretch 0 of the options' seed; false, with the reason, when the generator refuses them.
    bool Start(const ZarvoRawGenerator::Options& options, QString* error);
    int Channels() const { return m_channels; }
    // frames x Channels() samples; a stretch used up is followed by the next.
    void Fill(qint16* samples, qint64 frames);
    // The rest of the current stretch is left out: what follows are new cells.
    void NextStretch();
    // Stretches made since Start; stretch n holds the cells of the seed and n alone.
    quint64 Stretches() const { return m_stretches; }
    qint64 StretchFrames() const;
    // The floor's baseline of each channel, in counts.
    const std::vector<int>& Baselines() const { return m_baselines; }

    // The seed of stretch n: far from that of n + 1, whatever the base seed.
    static quint64 StretchSeed(quint64 seed, quint64 stretch);

private:
    bool MakeStretch(QString* error);

    ZarvoRawGenerator::Options m_options;
    int m_channels = 0;
    std::vector<qint16> m_floor; // baseline and noise, frame after frame
    qint64 m_floorFrame = 0;
    std::vector<int> m_baselines;
    std::vector<qint16> m_cells; // a stretch's cells over its own baseline, without noise
    std::vector<int> m_cellBaselines;
    size_t m_next = 0;
    quint64 m_stretches = 0;
};
