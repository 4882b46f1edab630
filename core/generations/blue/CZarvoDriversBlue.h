// The simulated instrument of the blue-laser builds: a five-channel blue-laser instrument with side
// scatter whose stored-settings image is fixed (EE0 version 3, channel code 13, "DemoMode"), a demo mode
// the module programs set (2 turns side scatter on), a pump that runs between its home end (0) and its
// waste end (above 1000) and stops itself there (capillary runs towards the waste end, the other runs
// home), and a loader switch read from the marker file "loaderdown.txt" in the samples folder.
#pragma once

#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"

#include <QByteArray>
#include <QTimer>

class ZARVO_EXPORT CZarvoRunDriverDetachedBlue : public CZarvoRunDriverDetached
{
    Q_OBJECT
public:
    static constexpr int kImageSize = 512;
    static constexpr float kWasteEnd = 1000.0f;
    static constexpr long kPumpStopped = 512;

    CZarvoRunDriverDetachedBlue();

    int Initialize() override;
    int Shutdown() override;
    int GetStatus(long& status) override;
    int GetSwitchStatus(unsigned char switchNo) override;
    int SetLaserLineState(int line, bool on) override;
    int GetLaserLineState(int line, bool& on) override;

    int StartWaste() override;
    int StartCapillaryRun() override;
    int StartBackFlush() override;
    int StartReset() override;
    int Abort() override;

    // The image every read gives: 0 with 512 bytes, 1 for a smaller buffer (nothing written).
    int GetBlueSettings(char* buffer, long size, long& length) const;
    static QByteArray Image();
    static unsigned Crc16(const unsigned char* bytes, int count);
    static QString LoaderMarkerPath();

    // One tick of the pump at the given tick count (ms): moves it, and stops it at an end.
    void PumpTick(quint32 now);
    void SetPumpState(float position, bool towardsWaste, int divisor, quint32 lastTick);
    float GetPumpPosition() const { return m_fPumpPosition; }
    float GetMeasuredPumpSpeed() const { return m_fMeasuredSpeed; }
    bool GetLoaderFlag() const { return m_bLoader; }

protected:
    // Three channels come in frames of four, their first unused, as the blue detection reads them.
    int FrameChannels() const override { return m_nSupportedNumChannels == 3 ? 4 : CZarvoRunDriverDetached::FrameChannels(); }
public:
    // Its frames of four carry 16-bit samples, as the four- and five-channel ones do.
    int GetNumBitsPerSample() override { return FrameChannels() < 4 ? 12 : 16; }

private:
    int StartPump(bool towardsWaste, int divisor, long run);

    long m_lnBlueStatus = 0;
    bool m_bLaserOn = false;
    float m_fPumpPosition = 0.0f;
    bool m_bTowardsWaste = true;
    int m_nDivisor = 1;
    float m_fMeasuredSpeed = 0.0f;
    quint32 m_ulLastTick = 0;
    bool m_bLoader = false;
    QTimer m_statusTimer;
    QTimer m_motorTimer;
};

class ZARVO_EXPORT CZarvoInstrumentDriverDetachedBlue : public CZarvoInstrumentDriverDetached
{
public:
    CZarvoInstrumentDriverDetachedBlue();

    // Any mode is kept; 2 turns side scatter on.
    void SetInstrumentInDemoMode(int mode);
    int GetInstrumentInDemoMode() const { return m_nDemoMode; }
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;
    CZarvoRunDriverDetachedBlue* GetBlueRunDriver() const;

private:
    int m_nDemoMode = 1;
};
