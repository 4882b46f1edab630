/*
 * Allocates a zeroed sample array and keeps the sample count within its capacity.
 */
#include "acq/CAcqBuffer.h"

#include <algorithm>

CAcqBuffer::CAcqBuffer(long capacity, int serialNumber)
    : m_capacity(std::max(1L, capacity)), m_samples(new short[static_cast<size_t>(m_capacity)]())
{
    // Capacity is at least 1, so this element exists even when 0 was requested.
    m_samples[0] = static_cast<short>(serialNumber);
}

CAcqBuffer::~CAcqBuffer() = default;

void CAcqBuffer::SetCount(long samples)
{
    m_count = std::clamp(samples, 0L, m_capacity);
}
