// The engine base of the blue-laser builds: three-, four- and five-channel instruments only (five without
// side scatter counts as four), the "EE0" stored-settings image read with its channel code, fixed
// application settings, no linear-scale, session-closed or control-page connection, and no base
// analysis segment or result rows (each engine writes its own).
#pragma once

#include "engine/IZarvoEngineForm.h"

class ZARVO_EXPORT CZarvoEngineFormBlue : public IZarvoEngineForm
{
public:
    static constexpr int kImageSize = 512;
    static constexpr int kBlockBytes = 160;

    // The blue base names no channels: 1 for every channel.
    int GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const override;
    void PMTVoltageReset(int, bool) override {}
    bool IsHighCalibrationVoltageSet(int) const override { return false; }
    void EditWrittenKeywords(CZarvoAssayEngine&, KeywordPairs&) const override {}
    void ReadCalibrationVoltages(CZarvoAssayEngine&, CZarvoFCSFile*) override {}

    bool ChooseChannels(int channels, bool sideScatter, short& type, int& mask) const override;
    bool ConnectsDriverAndSessions() const override { return false; }
    int ReadEEPROMParams(CZarvoAssayEngine& engine, short* block, int words) const override;
    int GetApplicationParams(CZarvoAssayEngine& engine, short* settings, int count) const override;
    bool WritesBaseResults() const override { return false; }
    // Heights by the repository's channel pairs: forward scatter is channel 4 on five channels, not 3.
    void MapEventParameters(CZarvoAssayEngine& engine, const float* peaks, const float* levels, int channels,
                            float peakFactor, float* values) const override;
    // An append to a file that already holds data sets is logged as such.
    QString SessionOpenedLine(int mode, bool fresh) const override;

    // The channel count a run driver is given for an image's channel code (byte 476); 0 keeps its count.
    static int ChannelsOfCode(int code, CZarvoAssayEngine& engine);
};
