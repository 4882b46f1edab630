// The simulated instruments zarvo_run and the module programs plug in: the plate instrument (USB device and tray controller), the
// small-tube instrument (the same device reporting the small tube model, without a tray), the early plate
// instrument (four 12-bit detectors PM3, PM2, PM1, FSC at 20 kHz, with the tray), the single-tube
// instrument (the simulated data-acquisition card library) and recordings played by the build's own
// playback driver.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IZarvoCardLibrary;
class CZarvoSimAsideClock;
class CZarvoSimPlateDevice;
class CZarvoSimTrayController;
class IZarvoSimSampleSource;
class CZarvoSimRawStream;

class CZarvoRunSim
{
public:
    struct Config
    {
        QString kind; // plate, early-plate, small-tube, single-tube, playback, blue
        int channels = 14;
        int dspFirmware = 705;
        QByteArray trayFirmware = "0204";
        QByteArray trayLocation = "Z00X";
        int trayMotionMs = 1500;
        QString recording;
        QString populations; // the generator's cells by name (ZarvoRawGenerator::PopulationsNamed)
        double eventRate = 0; // the generator's cells a second; 0: its own
        // Wells whose channel's pulses follow their concentration (CZarvoRunWellSource); none: -1.
        int concentrationChannel = -1;
        QMap<QString, double> concentrations;
        // The legacy library's instruments: both plate kinds in the legacy firmware form (four 12-bit
        // detectors PM3, PM2, PM1, FSC, headerless recordings), the tray in its legacy form.
        bool legacy = false;
        // The tray's fault switches armed from the start, "NAME" or "NAME:N" (N replies or movements, -1
        // until cleared), names as TrayFault reads them.
        QStringList trayFaults;
        // The plate instrument's fault switches armed from the start, "NAME" or "NAME:N", names as
        // ZarvoSimFault reads them ("doubled block:-1": each 64th data block twice).
        QStringList deviceFaults;
        // The tray answers its first commands with "@&EE" and this code ("INT", "CNU", ...), "CODE" or "CODE:N";
        // "CODE@XX" or "CODE@XX:N" answers the next (N) commands XX with it ("CNE@LW": a well's load).
        QString trayError;
    };

    explicit CZarvoRunSim(const Config& config);
    ~CZarvoRunSim();

    // Plugs a USB instrument in; an empty text on success (nothing to plug for playback).
    QString Plug();
    bool IsUsb() const;
    bool IsPlate() const; // with a tray
    bool IsEarly() const;
    // The four detectors of the early plate instrument (the legacy form's plate instrument too).
    bool HasFourDetectors() const { return IsEarly() || (m_config.legacy && IsPlate()); }
    void Service();
    // The commands the tray controller received, in order.
    QStringList TrayCommands() const;
    // What the instrument did: lasers switched, pump strokes.
    QStringList DeviceEvents() const;
    // The tray commands and the device events, a line each, to the files named (an empty name: none).
    void WriteLogs(const QString& trayLog, const QString& deviceLog) const;
    void SetTrayErrorReply(const QByteArray& code, int times);
    // The tray's next `times` commands get no reply, or replies with wrong check digits.
    void SetTraySilent(int times);
    void SetTrayWrongCrc(int times);
    // Each tray command as it arrives, before the tray answers it (see CZarvoSimTrayController).
    void SetTrayCommandHook(std::function<void(const QByteArray& command)> hook);
    // The instrument's next replies fail to come: register reads (the end switch's too) fail.
    void FailRegisterReads(int times);
    // The small-tube instrument's holder now holds a tube.
    void InsertSampleTube();
    // The loader switch the instrument reports (the plate's switches 0 and 1).
    void SetLoaderSwitch(bool on);
    // The legacy library's kinds.
    static QStringList LegacyKinds() { return {"playback", "single-tube", "plate", "early-plate"}; }
    static QStringList Kinds() { return {"plate", "early-plate", "small-tube", "single-tube", "playback", "blue"}; }
    // The plate instrument as a blue-laser instrument of 3, 4 or 5 channels.
    bool IsBlue() const { return m_config.kind == QLatin1String("blue"); }
    static constexpr int kBlueRate = 20000;
    // Frames of the recording the instrument plays (0: none).
    qint64 RecordingFrames() const { return m_llRecordingFrames; }

private:
    QString PlugCard();
    QStringList CardStrokes() const;

    Config m_config;
    // The clock of the legacy form's and the early plate's generated samples, installed while the instrument is
    // plugged in.
    std::unique_ptr<CZarvoSimAsideClock> m_pClock;
    std::unique_ptr<IZarvoSimSampleSource> m_pSource;
    std::unique_ptr<CZarvoSimRawStream> m_pStream;
    std::unique_ptr<CZarvoSimTrayController> m_pTray;
    std::unique_ptr<CZarvoSimPlateDevice> m_pDevice;
    // The single-tube instrument's simulated card, held open while the build uses it.
    std::unique_ptr<IZarvoCardLibrary> m_pCard;
    qint64 m_llRecordingFrames = 0;
};
