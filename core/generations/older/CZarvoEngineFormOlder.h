// The engine base's operations as the quantitation and five-parameter builds have them: both spell the
// compensation keywords "ZRV$CompensationPM%dPM%d"; the quantitation form names the channels of
// configurations 1 to 6 only, the yellow channel "YLW".
#pragma once

#include "engine/IZarvoEngineForm.h"
#include "generations/older/ZarvoOlderForm.h"

class ZARVO_EXPORT CZarvoEngineFormOlder : public IZarvoEngineForm
{
public:
    // A name and its terminating zero.
    static constexpr int kMinNameBuffer = 4;

    explicit CZarvoEngineFormOlder(EZarvoOlderForm form) : m_form(form) {}

    unsigned Overrides() const override { return m_form == EZarvoOlderForm::Quantitation ? kChannelNames : 0u; }
    QString CompensationKeyword(int first, int second) const override;
    // "Data File Appended: %1" for an append to a file with data sets, in both forms.
    QString SessionOpenedLine(int mode, bool fresh) const override;
    // Five-parameter form: 5 channels configuration 4 and PMTs 0-3, 4 channels 2 and PMTs 0-2, 3 channels
    // 1 and PMTs 0-1; any other count keeps the configurations (type stays -1) and uses PMTs 0-1.
    bool ChooseChannels(int channels, bool /*sideScatter*/, short& type, int& pmtMask) const override;
    // 0 with the name written; 1 for a channel the configuration does not name; 6 for a buffer below 4
    // bytes, nothing written (the build answered 0 there, which callers took for a name).
    int GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const override;
    void PMTVoltageReset(int, bool) override {}
    bool IsHighCalibrationVoltageSet(int) const override { return false; }
    void EditWrittenKeywords(CZarvoAssayEngine&, KeywordPairs&) const override {}
    void ReadCalibrationVoltages(CZarvoAssayEngine&, CZarvoFCSFile*) override {}
    // The five-parameter form reads back only "ZRV$TOTALNUMREADINGS" and "ZRV$TERMINATIONCOUNT".
    bool RestoresOnlyCounts() const override { return m_form == EZarvoOlderForm::FiveParameter; }
    // The five-parameter form's recordings hold the samples only.
    bool WritesRawHeader() const override { return m_form != EZarvoOlderForm::FiveParameter; }

    // The quantitation form's detector name of a channel in a configuration; empty when it names none.
    static const char* ChannelName(int configuration, int channel);

private:
    EZarvoOlderForm m_form;
};
