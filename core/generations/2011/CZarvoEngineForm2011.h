// The engine base's operations as the 2011 builds have them: channel names of configurations 1 to 7
// only, and the engine's own record of which PMTs carry the high calibration voltage.
#pragma once

#include "engine/IZarvoEngineForm.h"

class ZARVO_EXPORT CZarvoEngineForm2011 : public IZarvoEngineForm
{
public:
    static constexpr int kMinNameBuffer = 5;

    // 0 with the name written (or withheld for a configuration-7 channel not in use); 1 for a channel
    // the configuration does not name; 6 for a buffer below 5 bytes, nothing written.
    int GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const override;
    void PMTVoltageReset(int channel, bool high) override;
    // PMTs 0-5 by their own flag, 6 by PMT 4's; false for any other.
    bool IsHighCalibrationVoltageSet(int channel) const override;
    // "$CYT" is "Zarvo Tivan(tm), " with "Fennoxar " or, in automation mode, "ZarvoLink Automation Server ",
    // and the version; "ZRV$PMT%1USEHIGHVOLTAGE" for PMTs 1-6 follow "ZRV$REFRESHRATE" in place of the
    // high-gain and laser keywords.
    void EditWrittenKeywords(CZarvoAssayEngine& engine, KeywordPairs& pairs) const override;
    // PMTs whose keyword is missing (data sets of other builds) are left as they are.
    void ReadCalibrationVoltages(CZarvoAssayEngine& engine, CZarvoFCSFile* file) override;

    // No "$P1R" and no "ZRV$SPILLOVERUUID".
    bool ReadsKeyword(const QString& keyword) const override;
    // Empty: the row then counts all its events.
    QString UnknownCountGate() const override { return {}; }
    // An append to a session holding data sets logs "Data File Appended: %1".
    QString SessionOpenedLine(int mode, bool fresh) const override;
    // No ten-channel configuration: its recordings get the default names.
    int RawHeaderConfiguration(int configuration) const override;

    // The detector name of a channel in a configuration; empty when it names none.
    static const char* ChannelName(int configuration, int channel);

private:
    bool m_highVoltage[6] = {};
};
