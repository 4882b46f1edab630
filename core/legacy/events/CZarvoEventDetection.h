// Legacy event detection: the master channel against a threshold above its baseline, every stretch above
// it cut out (carried into the next buffer when it runs past the end) and handed to StoreEvent, which
// makes one event of it. The raw data can first be up-sampled eight times with a fixed 63-tap kernel.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoEventRepository;
class IZarvoEventListener;

class ZARVO_EXPORT CZarvoEventDetection
{
public:
    static constexpr int kUpsampling = 8;
    static constexpr int kUpsampledScale = 16384;
    static constexpr int kHistory = 8;
    static constexpr int kRoughLevelOffset = 20;
    static constexpr int kSpanMargin = 6;
    // K(0) .. K(31) of the symmetric up-sampling kernel, in 1/8 input samples.
    static const int kKernel[32];

    CZarvoEventDetection() = default;
    virtual ~CZarvoEventDetection() = default;
    CZarvoEventDetection(const CZarvoEventDetection&) = delete;
    CZarvoEventDetection& operator=(const CZarvoEventDetection&) = delete;

    virtual int GetAlgorithmName(std::string& name) const;
    virtual int GetAlgorithmVersion(std::string& version) const;
    virtual int Initialize(CZarvoEventRepository* repository, int channels, int colors, int maximumEventLength,
                           int bitsPerSample, IZarvoEventListener* listener);
    virtual int Shutdown();
    virtual CZarvoEventRepository* GetEventRepository() const { return m_pRepository; }
    virtual int GetNumChannels() const { return m_nChannels; }
    virtual int GetNumColors() const { return m_nColors; }
    virtual int GetColorCorrectionMatrix(float* matrix) const;
    virtual int SetColorCorrectionMatrix(const float* matrix);
    virtual int SetColorCorrectionMatrixElement(int row, int col, float value);
    virtual float GetColorCorrectionMatrixElement(int row, int col) const;
    virtual int GetMasterChannel() const { return m_nMaster; }
    virtual int SetMasterChannel(int channel);
    virtual int GetMasterThreshold() const;
    // -1 stores 0; 6 outside -1 .. 4095 (stored x 8 at 16 bits, so larger ones would overflow).
    virtual int SetMasterThreshold(int threshold);
    virtual int GetBaselineValue(int channel) const;
    virtual int SetBaselineValue(int channel, int value);
    virtual int FindBaseline(const short* samples, int samplesPerChannel);
    // True once the baselines were measured from samples or set by the host since Initialize: before that
    // they are 0, the resting level lies above every trigger level and nothing is detected.
    bool BaselinesKnown() const { return m_bBaselinesKnown; }
    virtual int DetectEvents(const short* samples, int samplesPerChannel);
    virtual bool IsUpsamplingEnabled() const { return m_bUpsampling; }
    virtual int EnableUpsampling(bool on);
    virtual int GetMinConsecutiveSamples() const { return m_nMinSamples; }
    // 1 to 5; 6 otherwise.
    virtual int SetMinConsecutiveSamples(int samples);

    // One finished stretch of work-buffer entries (interleaved, up-sampled or not) to one event. firstFrame
    // is the stretch's first work-buffer frame counted from the repository's processed readings x U. The
    // older forms build their events by rules of their own.
    virtual void StoreEvent(const int32_t* entries, int count, long long firstFrame);

    // False after a refused event (a full pool that could not grow) until the next acquisition starts.
    bool IsStopped() const { return m_bStopped; }
    int GetBitsPerSample() const { return m_nBits; }

private:
    void Upsample(const short* samples, int n, int32_t* out);
    long long Level() const;

protected:
    // The state the older forms' rules read.

    CZarvoEventRepository* m_pRepository = nullptr;
    int m_nMaster = 0;
    int m_nChannels = 0;
    int m_nColors = 0;
    std::vector<float> m_Matrix;
    short m_nThreshold = 0;
    std::vector<int32_t> m_Carry;
    int m_nCarry = 0;
    std::vector<int32_t> m_Work;
    std::vector<int32_t> m_Baselines;
    bool m_bBaselinesKnown = false;
    int m_nMaxLength = 0;
    bool m_bTruncated = false;
    int m_nBits = 12;
    bool m_bUpsampling = false;
    int m_nMinSamples = 3;
    short m_History[4][kHistory] = {};
    std::vector<long long> m_Series; // one channel's history and new samples, for the up-sampler
    IZarvoEventListener* m_pListener = nullptr;
    bool m_bInitialized = false;
    bool m_bStopped = false;
};
} // namespace ZarvoLegacy
