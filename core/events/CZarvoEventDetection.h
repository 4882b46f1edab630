// Turns blocks of raw detector samples into events: baseline, polyphase up-sampling, pulse finding on
// the master channel, per-channel heights (or areas), width, time, fine gain and colour correction.
#pragma once

#include "events/ZarvoUpsamplingFilters.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class IZarvoDetectionHost;
class CZarvoEventRepository;

class ZARVO_EXPORT CZarvoEventDetection
{
public:
    static constexpr int kMaxChannels = 14;

    CZarvoEventDetection();
    virtual ~CZarvoEventDetection();

    virtual int GetAlgorithmName(QString& name);
    virtual int GetAlgorithmVersion(QString& version);
    virtual int Initialize(CZarvoEventRepository* repository, int channels, int colors, long maximumCarry,
                           int bitsPerSample, IZarvoDetectionHost* host);
    virtual int Shutdown();
    virtual CZarvoEventRepository* GetEventRepository();
    virtual int GetNumChannels();
    virtual int GetNumColors();
    virtual int GetColorCorrectionMatrix(float* matrix);
    virtual int SetColorCorrectionMatrix(float* matrix);
    virtual int SetColorCorrectionMatrixElement(int row, int column, float value);
    virtual float GetColorCorrectionMatrixElement(int row, int column);
    virtual int GetMasterChannel();
    virtual int SetMasterChannel(int channel);
    virtual long GetMasterThreshold();
    virtual int SetMasterThreshold(long threshold);
    virtual short GetBaselineValue(int channel);
    virtual int SetBaselineValue(int channel, short value);
    virtual int FindBaseline(short* samples, long samplesPerChannel);
    virtual int DetectEvents(short* samples, long samplesPerChannel);
    virtual bool IsUpsamplingEnabled();
    virtual int EnableUpsampling(bool enable);
    virtual int SetUpsamplingCutoffFrequency(int preset);
    virtual int GetUpsamplingCutoffFrequency();
    virtual int GetSoftwareFineGain(int channel);
    virtual int SetSoftwareFineGain(int channel, int percent);

    bool AreAreaParametersEnabled() const { return m_bAreaParameters; }
    int EnableAreaParameters(bool enable);
    int SetAreaScale(int scale);
    int GetAreaScale();
    int SetWidthScale(int scale);
    int GetWidthScale();
    int GetChannelForAreaWidthCalc() const { return m_nAreaWidthChannel; }
    int SetChannelForAreaWidthCalc(int channel);

    // The master threshold in raw sample units, as the scan compares it.
    long GetInternalThreshold() const { return m_lnInternalThreshold; }
    // Raw-data readings at which the baseline is next recomputed during an acquisition.
    long GetBaselineRefreshCounter() const { return m_lnBaselineCounter; }
    // How often per second of readings the baseline is recomputed now (0: not at all); set by the engine.
    void SetBaselineRefreshPolicy(std::function<int()> refreshesPerSecond)
    {
        m_baselineRefreshesPerSecond = std::move(refreshesPerSecond);
    }

    static int CompareInt(const void* a, const void* b);
    static int CompareMedians(const void* a, const void* b);

protected:
    // How the block scan treats a block's ends and the filter's sums. The defaults are the current core's;
    // a generation's form of the detection sets its own once, before its first block.
    struct ScanPolicy
    {
        // Raw samples at a block's end scanned with the next block; -1: the interpolator's look-ahead (at
        // least 8), with pulses that end within the look-ahead of the end also measured with the next block.
        long heldBack = -1;
        // A carried pulse takes the interpolator's lead-in of signal before it; false: it is carried from
        // the raw sample holding its first up-sampled position, so it is scanned again exactly as it began.
        bool carryLeadIn = true;
        // The first block's filter history repeats its first sample; false: zeros.
        bool historyFromFirstSample = true;
        // Longest pulse in raw samples carried into the next block (0: the carry limit decides). With
        // skipDropped the rest of a pulse given up is no pulse in the next block either.
        long longestCarried = 0;
        bool skipDropped = false;
        // Up-sampling in integers, exactly the filter's sums; false: single-precision sums.
        bool integerFilter = false;
    };
    void SetScanPolicy(const ScanPolicy& policy) { m_policy = policy; }

    // A generation's form of the detection changes these: which channels are up-sampled over the whole
    // block, how often the baseline follows the signal, and how one pulse becomes an event.
    virtual bool UpsamplesInFull(int channel);
    virtual int BaselineRefreshesPerSecond();
    virtual bool CreateZarvoEvent(long start, long end, long first, long limit);
    // The filter set of a cut-off preset (0..5, already reduced); a generation's own list may up-sample by 8.
    virtual const ZarvoUpsamplingFilters::FilterSet& FilterForPreset(int preset);

    // A generation that converts the master threshold its own way hands the scan its raw value here.
    int SetInternalThreshold(long raw)
    {
        m_lnInternalThreshold = raw;
        return 0;
    }
    // Sizes the buffers for blocks of up to samplesPerChannel now, so that no later block reallocates them.
    void ReserveBlock(long samplesPerChannel) { EnsureBuffers(samplesPerChannel); }
    IZarvoDetectionHost* Host() const { return m_pHost; }
    int Factor() const { return m_nFactor; }
    long MaxCarry() const { return m_lnMaxCarry; }
    float SteepnessLimit() const { return m_fSteepnessLimit; }
    int BitsPerSample() const { return m_nBitsPerSample; }
    int32_t Baseline(int channel) const { return m_baselines[channel]; }
    const short* RawTrace(int channel) const;
    const int32_t* UpsampledTrace(int channel) const { return m_upsampled[channel].data(); }
    std::vector<long long>& Heights() { return m_heights; }
    void Upsample8x(const short* in, int32_t* out, long count);
    int RawDataRate();
    // Largest and smallest output of the preset's derivative filter over [from, to] of an up-sampled
    // trace, at the indices whose window lies inside [first, limit); both 0 where none does.
    void Slopes(const int32_t* up, long from, long to, long first, long limit, float& largest, float& smallest) const;
    // The linear scale's multiplier and cap of widths and areas.
    double ScaleWidthOrArea(double value) const;
    // A pulse's width before scaling from its steepness ratio, the raw data rate and its span in raw
    // samples times 16384. Never below 0: the formula's offset would make fast pulses negative.
    static double PulseWidth(double steepness, double rate, double span);
    // Fine gains, colour correction, linear and logarithmic heights of Heights(), the event's time from
    // the peak's up-sampled index, and the event with its width and area in the repository.
    bool FinishEvent(long peak, long first, double width, double area);

private:
    struct BlockMedian
    {
        int32_t median;
        const int32_t* sums;
    };

    void EnsureBuffers(long samplesPerChannel);
    void UpsampleChannel(int channel, long fromPosition, long toPosition);
    long long ChannelArea(int channel, long left, long right, float steepness, double rate, long long* signedSum);

    QString m_strAlgorithmName;
    QString m_strAlgorithmVersion;
    CZarvoEventRepository* m_pRepository = nullptr;
    int m_nMasterChannel = 0;
    int m_nChannels = 0;
    int m_nColors = 0;
    std::vector<float> m_colorMatrix;
    long m_lnInternalThreshold = 0;
    long m_lnMasterThreshold = 0;
    std::vector<int32_t> m_baselines;
    long m_lnMaxCarry = 0;
    int m_nBitsPerSample = 12;
    IZarvoDetectionHost* m_pHost = nullptr;
    std::function<int()> m_baselineRefreshesPerSecond;
    bool m_bUpsampling = true;
    const ZarvoUpsamplingFilters::FilterSet* m_pFilters = nullptr;
    // Phase coefficients arranged for the up-sampler: phase q's 4K taps, phase 0 with tap 64 appended.
    std::vector<float> m_phaseTaps[8];
    std::vector<int32_t> m_phaseTapsInt[8];
    std::vector<int32_t> m_eightPhaseTaps; // eight-fold integer taps by input offset, then phase
    ScanPolicy m_policy;
    bool m_bSkipping = false; // the rest of a pulse given up for its length is still running
    int m_nFactor = 4;
    float m_fSteepnessLimit = 0.16f;
    std::vector<std::vector<short>> m_samples;
    std::vector<std::vector<int32_t>> m_upsampled;
    std::vector<char> m_fullyUpsampled;
    long m_lnBufferBlock = 0; // longest block the buffers hold
    long m_lnCarry = 0;
    std::vector<int> m_fineGains;
    float m_fAreaScale = 1.0f;
    float m_fWidthScale = 1.0f;
    int m_nCutoffPreset = 1;
    int m_nAreaWidthChannel = -1;
    std::vector<int32_t> m_baselineSums;
    std::vector<int32_t> m_baselineSorted;
    std::vector<BlockMedian> m_blockMedians;
    bool m_bAreaParameters = false;
    long m_lnBaselineCounter = 0;
    bool m_bDropWarned = false;
    long m_lnBlockStart = 0; // input position where the current block's scan began
    long m_lnBlockLength = 0;
    std::vector<long long> m_heights;
    std::vector<long long> m_saved;
    std::vector<float> m_linear;
    std::vector<float> m_log;
};
