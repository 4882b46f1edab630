// Where the simulated card's detector samples come from: frames of interleaved 16-bit samples.
#pragma once

#include <cstdint>

class IZarvoSimSampleSource
{
public:
    virtual ~IZarvoSimSampleSource() = default;
    virtual int Channels() const = 0;
    // Writes frames x Channels() samples; at its end a recording starts again from its beginning, the
    // generator goes on with new cells.
    virtual void Fill(int16_t* samples, uint32_t frames) = 0;
    // A new acquisition: the generator brings new cells, a recording goes on where it was.
    virtual void BeginAcquisition() {}
};
