// The dither of the legacy builds' logarithms: one linear congruential generator per thread, starting at 1
// and never reseeded, so a given run of pulses always gets the same dither.
#pragma once

#include <cstdint>

namespace ZarvoLegacy
{
class CZarvoDither
{
public:
    // 0 .. 32767: bits 16 to 30 of the next state.
    unsigned operator()()
    {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7fffu;
    }
    // The calling thread's generator.
    static CZarvoDither& ForThisThread()
    {
        thread_local CZarvoDither dither;
        return dither;
    }
    void Reset() { m_state = 1; }

private:
    std::uint32_t m_state = 1;
};
} // namespace ZarvoLegacy
