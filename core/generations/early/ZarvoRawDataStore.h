// The baseline phase's raw-data store, for every generation that has the phase: 16-bit samples appended
// behind those held while the whole block fits; a block that does not fit is dropped and the store stays.
#pragma once

#include <cstring>
#include <vector>

class CZarvoRawDataStore
{
public:
    explicit CZarvoRawDataStore(long bytes) : m_capacityBytes(bytes) {}

    // False, and nothing kept, when the block holds no sample or would overflow the store. An odd last
    // byte is no sample and is not kept.
    bool Append(const void* data, long bytes)
    {
        const long samples = bytes / 2;
        if (samples <= 0 || 2 * (samples + m_nSamples) > m_capacityBytes)
            return false;
        if (m_samples.empty())
            m_samples.resize(size_t(m_capacityBytes / 2));
        std::memcpy(m_samples.data() + m_nSamples, data, size_t(samples) * sizeof(short));
        m_nSamples += samples;
        return true;
    }
    void Clear() { m_nSamples = 0; }
    long Samples() const { return m_nSamples; }
    const short* Data() const { return m_samples.data(); }

private:
    long m_capacityBytes;
    std::vector<short> m_samples;
    long m_nSamples = 0;
};
