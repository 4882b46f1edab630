// The layout of an event's region word: the low 24 bits, bit i set when the event lies in the region of
// slot i of its analysis method. Regions write their own bit, so the word is its own table of bits.
#pragma once

#include <QtGlobal>

namespace TRegionBits
{
constexpr int kSlotCount = 24;
constexpr quint32 kRegionMask = 0xFFFFFFu;

// The region bits of an event's region word.
constexpr quint32 regionBits(quint32 word)
{
    return word & kRegionMask;
}
} // namespace TRegionBits
