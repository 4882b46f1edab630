// Where the simulated card's detector samples come from: frames of interleaved 16-bit samples, looped.
#pragma once

#include <cstdint>

class IZarvoSimSampleSource
{
public:
    virtual ~IZarvoSimSampleSource() = default;
    virtual int Channels() const = 0;
    // Writes frames x Channels() samples; starts again from the beginning at the end.
    virtual void Fill(int16_t* samples, uint32_t frames) = 0;
};
