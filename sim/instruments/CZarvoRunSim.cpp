#include "sim/instruments/CZarvoRunSim.h"
#include "sim/instruments/CZarvoRunWellSource.h"

#include "sim/plate/CZarvoSimSettingsImage.h"

#include "sim/common/CZarvoSimGeneratorSource.h"
#include "sim/common/CZarvoSimRecordingSource.h"
#include "sim/common/ZarvoSimFault.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"
#include "sim/card/ZarvoSimCardControl.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>

// The clock without the real time the simulator spends making samples: the instrument makes them beside the
// host, so they cost the host no instrument time (at a time scale of 100 the generator's 20 ms for a stretch
// of cells would be two instrument seconds, enough for a two-second step to end before the first block).
// While samples are made the clock stands still; afterwards it goes on from where it stood.
// Nor does the instrument leap ahead while the host is held off the processor (a loaded machine): a gap between
// two readings worth more than an instrument second counts as one second, so that the pump's own ticks, the
// moves' ends and the steps' times keep their order whatever the load.
class CZarvoSimAsideClock : public IZarvoClockSource
{
public:
    static constexpr double kLongestGapInstrumentMs = 1000.0;
    // capGaps off: a gap between readings counts in full (the ceiling alone holds the clock back).
    explicit CZarvoSimAsideClock(bool capGaps = true) : m_startMs(ZarvoClock::MonotonicMs()), m_capGaps(capGaps)
    {
        m_timer.start();
    }
    qint64 MonotonicMs() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_depth > 0)
            return m_frozenMs;
        const qint64 elapsed = m_timer.elapsed();
        const qint64 longest =
            std::max<qint64>(1, static_cast<qint64>(kLongestGapInstrumentMs / ZarvoClock::TimeScale()));
        if (m_capGaps && elapsed - m_lastMs > longest)
            m_asideMs += elapsed - m_lastMs - longest;
        m_lastMs = elapsed;
        qint64 now = m_startMs + elapsed - m_asideMs;
        // A card scanning on this clock holds it at its next half-buffer's time until that half is in.
        if (m_ceiling)
        {
            const double ceiling = m_ceiling();
            if (ceiling >= 0.0)
            {
                const auto bound = static_cast<qint64>(std::ceil(ceiling / ZarvoClock::TimeScale()));
                if (now > bound)
                {
                    m_asideMs += now - std::max(bound, m_lastNowMs);
                    now = std::max(bound, m_lastNowMs);
                }
            }
        }
        m_lastNowMs = now;
        return now;
    }
    // Instrument ms that the clock's readings, times the time scale, must not pass; below 0: none.
    void SetCeiling(std::function<double()> ceiling)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ceiling = std::move(ceiling);
    }
    qint64 WallSeconds() override { return QDateTime::currentSecsSinceEpoch(); }
    void Begin()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_depth++ == 0)
        {
            m_beganMs = m_timer.elapsed();
            m_frozenMs = m_startMs + m_beganMs - m_asideMs;
        }
    }
    void End()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (--m_depth == 0)
        {
            m_lastMs = m_timer.elapsed();
            m_asideMs += m_lastMs - m_beganMs;
        }
    }

private:
    std::mutex m_lock;
    QElapsedTimer m_timer;
    qint64 m_startMs;
    bool m_capGaps;
    qint64 m_asideMs = 0;
    qint64 m_beganMs = 0;
    qint64 m_frozenMs = 0;
    qint64 m_lastMs = 0; // the timer's reading at the last clock reading
    qint64 m_lastNowMs = 0; // the last reading given
    int m_depth = 0;
    std::function<double()> m_ceiling;
};

namespace
{
// The single-tube card's clock: the harness's instrument clock in the card's instrument ms.
std::atomic<CZarvoSimAsideClock*> g_cardClock{nullptr};
long long CardClockMs()
{
    CZarvoSimAsideClock* clock = g_cardClock.load();
    return clock ? std::llround(double(clock->MonotonicMs()) * ZarvoClock::TimeScale()) : 0;
}
} // namespace

namespace
{
// A source whose samples are made aside from the instrument's time.
class CAsideSource : public IZarvoSimSampleSource
{
public:
    CAsideSource(std::unique_ptr<IZarvoSimSampleSource> source, CZarvoSimAsideClock& clock)
        : m_source(std::move(source)), m_clock(clock)
    {
    }
    bool Start(int channels, int rate, QString* error) override
    {
        m_clock.Begin();
        const bool started = m_source->Start(channels, rate, error);
        m_clock.End();
        return started;
    }
    void Fill(qint16* samples, int frames) override
    {
        m_clock.Begin();
        m_source->Fill(samples, frames);
        m_clock.End();
    }
    qint64 FramesPlayed() const override { return m_source->FramesPlayed(); }

private:
    std::unique_ptr<IZarvoSimSampleSource> m_source;
    CZarvoSimAsideClock& m_clock;
};

// The settings image's instrument type for a channel count (the small tube model: 18).
int InstrumentType(const QString& kind, int channels)
{
    if (kind == QLatin1String("small-tube"))
        return 18;
    switch (channels)
    {
    case 3: return 11;
    case 4: return 12;
    case 5: return 13;
    case 6: return 14;
    case 8: return 15;
    default: return 17;
    }
}
// The blue-laser instrument's stored settings: forward-scatter gain code 2, photomultipliers at 400 V and the
// words its engines read, as the blue builds' simulated instrument keeps them.
const std::pair<int, quint16> kBlueWords[] = {
    {0, 2},    {2, 400},   {4, 400},   {6, 100},   {8, 150},  {10, 50},  {40, 2},   {42, 250},  {44, 400},
    {80, 2},   {82, 400},  {84, 400},  {86, 123},  {120, 255}, {122, 250}, {124, 400}, {126, 0}, {128, 200},
    {130, 11},
};
// The legacy form's recordings have no header: the early layout's four channels at its frame rate.
constexpr int kHeaderlessChannels = 4;
constexpr int kHeaderlessRate = 19240;

QString FaultKey(const QString& name)
{
    return name.toLower().replace(QLatin1Char('-'), QLatin1Char(' ')).simplified();
}

// "NAME" or "NAME:N" (N a count, -1 until cleared; 1 when not given).
bool SplitTimes(const QString& text, QString& name, int& times)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    name = colon < 0 ? text : text.left(colon);
    times = 1;
    if (colon < 0)
        return true;
    bool ok = false;
    times = text.mid(colon + 1).toInt(&ok);
    return ok && (times > 0 || times == -1);
}

bool TrayFault(const QString& name, CZarvoSimTrayController::EFault& fault)
{
    using F = CZarvoSimTrayController::EFault;
    static const std::pair<const char*, F> kFaults[] = {
        {"late acknowledgement", F::LateAcknowledgement},
        {"late final reply", F::LateFinalReply},
        {"wrong crc", F::WrongCrc},
        {"lower case crc", F::LowerCaseCrc},
        {"wm quirk", F::WmQuirk},
        {"bytes before @", F::BytesBeforeAt},
        {"split line", F::SplitLine},
        {"no line end", F::NoLineEnd},
    };
    for (const auto& [key, value] : kFaults)
        if (FaultKey(name) == QLatin1String(key))
        {
            fault = value;
            return true;
        }
    return false;
}

// The tray's "EE" codes.
bool IsTrayErrorCode(const QString& code)
{
    static const QStringList kCodes = {"INT", "CNU", "CNE", "MIX", "HOM", "SEN", "TRN"};
    return kCodes.contains(code);
}
} // namespace

CZarvoRunSim::CZarvoRunSim(const Config& config) : m_config(config) {}

CZarvoRunSim::~CZarvoRunSim()
{
    if (m_pCard && m_pClock)
        if (const auto setClock = reinterpret_cast<PFN_ZarvoSimCard_SetClock>(m_pCard->Resolve("ZarvoSimCard_SetClock")))
            setClock(nullptr);
    g_cardClock = nullptr;
    if (m_pDevice)
        m_pDevice->Unplug();
    if (m_pClock)
        ZarvoClock::SetSource(nullptr);
}

bool CZarvoRunSim::IsUsb() const
{
    return IsPlate() || m_config.kind == QLatin1String("small-tube") || IsBlue();
}

bool CZarvoRunSim::IsPlate() const
{
    return m_config.kind == QLatin1String("plate") || IsEarly();
}

bool CZarvoRunSim::IsEarly() const
{
    return m_config.kind == QLatin1String("early-plate");
}

QString CZarvoRunSim::Plug()
{
    // The single-tube instrument's card library is loaded by the build by name: the simulated card's.
    if (m_config.kind == QLatin1String("single-tube") && qEnvironmentVariableIsEmpty("ZARVO_CARD_LIBRARY_DIR"))
        qputenv("ZARVO_CARD_LIBRARY_DIR", QByteArray(ZARVO_SIM_CARD_DIR));
    if (m_config.kind == QLatin1String("single-tube"))
        return PlugCard();
    if (!IsUsb())
        return QString();
    if (IsBlue() && (m_config.channels < 3 || m_config.channels > 5))
        return QStringLiteral("the blue-laser instrument has 3, 4 or 5 channels");
    // The early plate instrument is one model: four 12-bit detectors (the legacy form's plate instrument too).
    ZarvoSimPlateConfig device = HasFourDetectors() ? EarlyPlateConfig() : ZarvoSimPlateConfig();
    device.legacyFirmware = m_config.legacy;
    if (!HasFourDetectors())
    {
        device.versionWords[0] = static_cast<quint32>(m_config.dspFirmware);
        device.settings.instrumentType = InstrumentType(m_config.kind, m_config.channels);
    }
    if (IsBlue())
    {
        // The "EE0" image with its channel code (11, 12, 13), sampling at 20 kHz, frames of four samples on
        // three channels; no tray, no autoloader.
        for (const auto& word : kBlueWords)
            device.settings.words.push_back(word);
        device.fixedRate = kBlueRate;
        device.frameChannels = m_config.channels == 3 ? 4 : 0;
    }
    // A plate instrument of three to five detectors carries the five-parameter build's detector settings:
    // side scatter, green, yellow and red at the reference voltage (there the image holds calibration data
    // otherwise, which drove green and side scatter at some 15,000 V).
    if (m_config.kind == QLatin1String("plate") && !m_config.legacy && m_config.channels <= 5)
        for (int offset : {42, 44, 82, 84})
            device.settings.words.emplace_back(offset, quint16(CZarvoSimSettingsImage::kHighCalibrationVoltage));
    // Six detectors: the library reads the voltages of green, side scatter and near infrared from the same
    // block's words 44, 42 and 40; left to the calibration data they drove those three past full scale.
    if (m_config.kind == QLatin1String("plate") && !m_config.legacy && m_config.channels == 6)
        for (int offset : {40, 42, 44})
            device.settings.words.emplace_back(offset, quint16(CZarvoSimSettingsImage::kHighCalibrationVoltage));
    const bool tray = IsPlate();
    device.autoloaderPresent = tray;
    m_pDevice = std::make_unique<CZarvoSimPlateDevice>(device);
    for (const QString& item : m_config.deviceFaults)
    {
        QString name;
        int times = 1;
        EZarvoSimFault fault{};
        if (!SplitTimes(item, name, times) || !ZarvoSimFault::FromName(name, fault) ||
            !CZarvoSimPlateDevice::FaultSwitches().Has(fault))
            return QStringLiteral("no instrument fault %1").arg(item);
        m_pDevice->SetFault(fault, times);
    }
    if (tray)
    {
        CZarvoSimTrayController::Config controller;
        controller.firmware = m_config.trayFirmware;
        controller.location = m_config.trayLocation;
        controller.motionMs = m_config.trayMotionMs;
        controller.legacy = m_config.legacy;
        m_pTray = std::make_unique<CZarvoSimTrayController>(controller);
        m_pDevice->AddExtension(m_pTray.get());
        for (const QString& item : m_config.trayFaults)
        {
            QString name;
            int times = 1;
            CZarvoSimTrayController::EFault fault{};
            if (!SplitTimes(item, name, times) || !TrayFault(name, fault))
                return QStringLiteral("no tray fault %1").arg(item);
            m_pTray->SetFault(fault, times);
        }
        if (!m_config.trayError.isEmpty())
        {
            // "CODE[:times]" answers the next commands with the error; "CODE@XX[:times]" answers the next
            // commands XX (two letters, "LW" a well's load) with it, whatever comes between.
            QString code;
            int times = 1;
            if (!SplitTimes(m_config.trayError, code, times))
                return QStringLiteral("no tray error %1").arg(m_config.trayError);
            const qsizetype at = code.indexOf(QLatin1Char('@'));
            const QString command = at < 0 ? QString() : code.mid(at + 1);
            if (at >= 0)
                code = code.left(at);
            if (!IsTrayErrorCode(code) || (at >= 0 && command.size() != 2))
                return QStringLiteral("no tray error %1 (INT, CNU, CNE, MIX, HOM, SEN, TRN, optionally @ and a "
                                      "command)")
                    .arg(m_config.trayError);
            if (command.isEmpty())
                m_pTray->SetErrorReply(code.toLatin1(), times);
            else
            {
                auto left = std::make_shared<int>(times);
                CZarvoSimTrayController* tray = m_pTray.get();
                const QByteArray reply = code.toLatin1();
                const QByteArray wanted = command.toLatin1();
                tray->SetCommandHook([tray, left, reply, wanted](const QByteArray& text) {
                    if (*left != 0 && text.mid(2, 2) == wanted)
                    {
                        if (*left > 0)
                            --*left;
                        tray->SetErrorReply(reply, 1);
                    }
                });
            }
        }
    }
    if (!m_config.recording.isEmpty())
    {
        auto recording = std::make_unique<CZarvoSimRecordingSource>();
        QString error;
        const bool headerless = m_config.legacy && HasFourDetectors();
        if (!recording->Open(m_config.recording, &error, headerless ? kHeaderlessChannels : 0,
                             headerless ? kHeaderlessRate : 0))
            return QStringLiteral("the recording %1 cannot be played: %2").arg(m_config.recording, error);
        // A blue-laser or early plate sample plays the whole recording: each acquisition starts at its first
        // sample, so a sample's pulses are the recording's.
        recording->SetReplayEachAcquisition(IsBlue() || HasFourDetectors());
        m_llRecordingFrames = recording->FrameCount();
        m_pSource = std::move(recording);
    }
    else if (m_config.concentrationChannel >= 0 && !m_config.concentrations.isEmpty())
    {
        m_pSource = std::make_unique<CZarvoRunWellSource>(
            m_config.concentrationChannel, m_config.concentrations,
            [this] { return m_pTray ? m_pTray->Location() : QByteArray(); });
    }
    else
    {
        auto generator = std::make_unique<CZarvoSimGeneratorSource>(4000);
        if (HasFourDetectors())
            generator->SetEarly();
        if (!m_config.populations.isEmpty())
        {
            const auto populations = ZarvoRawGenerator::PopulationsNamed(m_config.populations, HasFourDetectors());
            if (populations.empty())
                return QStringLiteral("no cells are named %1").arg(m_config.populations);
            generator->SetPopulations(populations);
        }
        if (m_config.eventRate > 0)
            generator->SetEventRate(m_config.eventRate);
        m_pSource = std::move(generator);
    }
    // The legacy library's timers and the early plate's steps run on the instrument's clock alone: the
    // early cells' stretch takes tens of real ms to make, more than a fast-scaled collection step lasts; and
    // with a recording as well, the pump's stroke must not run ahead of the data while the host is held off.
    if ((m_config.legacy || HasFourDetectors()) && !m_pClock)
    {
        m_pClock = std::make_unique<CZarvoSimAsideClock>();
        m_pSource = std::make_unique<CAsideSource>(std::move(m_pSource), *m_pClock);
        ZarvoClock::SetSource(m_pClock.get());
    }
    m_pStream = std::make_unique<CZarvoSimRawStream>(m_pSource.get());
    // The harness runs the instrument at its time scale: the data stream too, or its watchdog fires first.
    m_pStream->SetFollowTimeScale(true);
    // The early instrument's recordings and cells are in its converter's counts.
    m_pStream->SetTwelveBitSource(HasFourDetectors());
    // The plate's pump and steps keep to the data its stream has made: a host held off the processor, whose
    // FIFO is full, delays the instrument rather than ending a sample's volume before its events came.
    if (!m_pClock)
    {
        m_pClock = std::make_unique<CZarvoSimAsideClock>(false);
        CZarvoSimRawStream* stream = m_pStream.get();
        m_pClock->SetCeiling([stream] { return stream->DataCeilingMs(); });
        m_pStream->SetHoldsClock(true);
        ZarvoClock::SetSource(m_pClock.get());
    }
    m_pDevice->AddExtension(m_pStream.get());
    if (!m_pDevice->Plug())
        return QStringLiteral("the simulated %1 instrument cannot be plugged in").arg(m_config.kind);
    return QString();
}

// The card the build loads by name is this one (one library, one card): it plays the recording and keeps
// the harness's time scale, as the plate instrument's data stream does; else its pulses are its generator's
// and its half-buffers come in real time while the protocols' steps are scaled.
QString CZarvoRunSim::PlugCard()
{
    m_pCard = ZarvoCardLoader::Load(QStringLiteral("nidaq32"));
    if (!m_pCard)
        return QString();
    const auto setPacing = reinterpret_cast<PFN_ZarvoSimCard_SetPacing>(m_pCard->Resolve("ZarvoSimCard_SetPacing"));
    const auto setSource =
        reinterpret_cast<PFN_ZarvoSimCard_SetSampleSource>(m_pCard->Resolve("ZarvoSimCard_SetSampleSource"));
    if (!setPacing || !setSource)
        return QString(); // a real card keeps its own pace and signal
    setPacing(0, ZarvoClock::TimeScale());
    // The card and the protocols keep one instrument clock, and it waits for the card's data: a card thread
    // held off the processor delays the instrument rather than leaving a step without its samples.
    const auto setClock = reinterpret_cast<PFN_ZarvoSimCard_SetClock>(m_pCard->Resolve("ZarvoSimCard_SetClock"));
    const auto ceiling =
        reinterpret_cast<PFN_ZarvoSimCard_GetDataCeiling>(m_pCard->Resolve("ZarvoSimCard_GetDataCeiling"));
    if (setClock && ceiling && !m_pClock)
    {
        m_pClock = std::make_unique<CZarvoSimAsideClock>();
        m_pClock->SetCeiling(ceiling);
        ZarvoClock::SetSource(m_pClock.get());
        g_cardClock = m_pClock.get();
        setClock(&CardClockMs);
    }
    if (m_config.recording.isEmpty())
        return QString();
    if (setSource(QFile::encodeName(m_config.recording).constData()) != 0)
        return QStringLiteral("the simulated card cannot play the recording %1 (four channels)").arg(m_config.recording);
    CZarvoSimRecordingSource probe;
    if (probe.Open(m_config.recording, nullptr))
        m_llRecordingFrames = probe.FrameCount();
    return QString();
}

void CZarvoRunSim::Service()
{
    if (m_pDevice)
        m_pDevice->Service();
}

QStringList CZarvoRunSim::TrayCommands() const
{
    QStringList commands;
    if (m_pTray)
        for (const QByteArray& command : m_pTray->Commands())
            commands << QString::fromLatin1(command);
    return commands;
}

QStringList CZarvoRunSim::DeviceEvents() const
{
    if (m_pCard)
        return CardStrokes();
    return m_pDevice ? m_pDevice->Events() : QStringList();
}

// The syringe strokes the card's register writes started, from its command log: a stroke starts when
// register 0's run bits (0 and 7) are written set; its direction (register 0 bit 1) and valve (register 2
// bit 3) name it. Each scan started is listed with the channels, timebase and interval it was given.
QStringList CZarvoRunSim::CardStrokes() const
{
    const auto getLog =
        reinterpret_cast<PFN_ZarvoSimCard_GetCommandLog>(m_pCard->Resolve("ZarvoSimCard_GetCommandLog"));
    if (!getLog)
        return {};
    const int length = getLog(nullptr, 0);
    QByteArray text(length + 1, '\0');
    getLog(text.data(), length + 1);
    text.truncate(length);
    QStringList strokes;
    int selected = 6;
    int registers[16] = {};
    for (const QByteArray& line : text.split('\n'))
    {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 8 && words[0] == "Lab_ISCAN_Start")
        {
            strokes << QStringLiteral("scan channels %1 timebase %2 interval %3")
                           .arg(QString::fromLatin1(words[2]), QString::fromLatin1(words[5]),
                                QString::fromLatin1(words[6]));
            continue;
        }
        if (words.size() != 4 || words[0] != "DIG_Out_Port")
            continue;
        const int port = words[2].toInt();
        const int value = words[3].toInt();
        if (port == 2)
        {
            selected = value & 0x0F;
            continue;
        }
        if (port != 1)
            continue;
        const bool wasRunning = (registers[0] & 0x81) == 0x81;
        registers[selected] = value;
        if (selected != 0 || wasRunning || (value & 0x81) != 0x81)
            continue;
        const bool towardsWasteEnd = (value & 0x02) != 0;
        const bool valve = (registers[2] & 0x08) != 0;
        strokes << QString::fromLatin1(towardsWasteEnd ? (valve ? "reset stroke" : "capillary stroke")
                                                       : (valve ? "waste stroke" : "backflush stroke"));
    }
    return strokes;
}

void CZarvoRunSim::WriteLogs(const QString& trayLog, const QString& deviceLog) const
{
    auto write = [](const QString& path, const QStringList& lines) {
        if (path.isEmpty())
            return;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (const QString& line : lines)
                file.write(line.toLatin1() + '\n');
    };
    // The legacy tray link's log is what the host put on the wire, byte for byte: each command with its
    // CRC digits and CR LF.
    if (m_config.legacy && m_pTray && !trayLog.isEmpty())
    {
        QFile file(trayLog);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (const auto& entry : m_pTray->WireLog())
                if (entry.fromHost)
                    file.write(entry.line);
    }
    else
        write(trayLog, TrayCommands());
    write(deviceLog, DeviceEvents());
}

void CZarvoRunSim::SetTrayErrorReply(const QByteArray& code, int times)
{
    if (m_pTray)
        m_pTray->SetErrorReply(code, times);
}

void CZarvoRunSim::SetTraySilent(int times)
{
    if (m_pTray)
        m_pTray->SetSilent(times);
}

void CZarvoRunSim::SetTrayWrongCrc(int times)
{
    if (m_pTray)
        m_pTray->SetFault(CZarvoSimTrayController::EFault::WrongCrc, times);
}

void CZarvoRunSim::SetTrayCommandHook(std::function<void(const QByteArray& command)> hook)
{
    if (m_pTray)
        m_pTray->SetCommandHook(std::move(hook));
}

void CZarvoRunSim::FailRegisterReads(int times)
{
    if (m_pDevice)
        m_pDevice->SetFault(EZarvoSimFault::NoReply, times);
}

void CZarvoRunSim::InsertSampleTube()
{
    if (m_pDevice)
        m_pDevice->SetAutoloaderPresent(true);
}

void CZarvoRunSim::SetLoaderSwitch(bool on)
{
    if (m_pDevice)
        m_pDevice->SetAutoloaderPresent(on);
}
