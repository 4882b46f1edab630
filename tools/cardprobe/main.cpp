// zarvo_cardprobe: loads the card library by name and walks the single-tube instrument through the power
// check, initialisation, a waste stroke, the settings memory and two seconds of acquisition, checking each
// answer. Exit code 0 when every check passed.
#include "detect/CZarvoChannelEngine.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "drivers/tube/CZarvoRunDriverTivan.h"
#include "drivers/tube/ZarvoTivanHardware.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Check adds to these two and the closing summary prints them. A g_failed above zero turns the
// exit code into 1.
int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const QString& what)
{
    // The conditional yields the variable itself, not a copy, so the single increment lands in
    // exactly one counter.
    ++(ok ? g_passed : g_failed);
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", qPrintable(what));
    // Flushed line by line so that the results so far are out even if a later call into the card
    // library hangs or ends the process.
    std::fflush(stdout);
}

// Runs the event loop until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    // The condition is tested from inside the event loop, so timers and queued calls keep running
    // during the wait.
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         if (condition() || timer.elapsed() > timeoutMs)
                             loop.quit();
                     });
    poll.start(1);
    // Tested before the loop so that a condition already true does not wait. The answer is taken
    // afresh after the loop, so the condition should stay true once reached; one that comes true
    // just as time runs out still counts.
    if (!condition())
        loop.exec();
    return condition();
}

// Bitwise CRC-16, polynomial 0x1021, start 0, no reflection, no final XOR: independent of the library's.
unsigned BitwiseCrc16(const unsigned char* data, int length)
{
    unsigned crc = 0;
    for (int i = 0; i < length; ++i)
    {
        // The byte enters at the top of the 16-bit register. A single byte 0x01 gives 0x0100,
        // seven shifts make it 0x8000, and the eighth finds the top bit set and leaves 0x1021.
        crc ^= static_cast<unsigned>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        // Bits pushed above bit 15 do not disturb the 0x8000 test, so clearing them once per byte
        // is enough to keep the result in 16 bits.
        crc &= 0xFFFF;
    }
    return crc;
}

// Notes the size of each raw buffer handed over and then passes it to the base class, so detection
// goes on as usual while main can check the buffer count and sizes after the stop.
class CProbeEngine : public CZarvoChannelEngine
{
public:
    CProbeEngine() : CZarvoChannelEngine({"UNUSED", "RED", "YEL", "FSC"}) {}
    std::vector<long> bufferSizes;
    int ProcessRAWData(short* samples, long count) override
    {
        bufferSizes.push_back(count);
        return CZarvoChannelEngine::ProcessRAWData(samples, count);
    }
};

// Reads the driver again instead of using the caller's status, so the text can be a moment later
// than the value the check tested. The call's result is shown too, because a failed read may leave
// the status at 0.
QString StatusText(CZarvoRunDriver* run)
{
    long status = 0;
    const int result = run->GetStatus(status);
    float position = 0.0f;
    run->GetMotorPosition(position);
    return QStringLiteral("status %1 (result %2), position %3")
        .arg(status)
        .arg(result)
        .arg(position, 0, 'f', 1);
}
} // namespace

// Exit code 2 means the probe could not begin (bad option, no simulated card for --stepped,
// library in use); 1 means that a check failed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Probes the single-tube instrument through its card library."));
    parser.addHelpOption();
    QCommandLineOption dirOption(
        QStringLiteral("card-dir"),
        QStringLiteral("Folder of the card library (default: the simulated card's)."),
        QStringLiteral("folder"));
    QCommandLineOption speedOption(
        QStringLiteral("speed"),
        QStringLiteral("Run the simulated card and the syringe this many times faster."),
        QStringLiteral("factor"), QStringLiteral("1"));
    QCommandLineOption steppedOption(
        QStringLiteral("stepped"),
        QStringLiteral(
            "Have the simulated card deliver its half buffers on request instead of in real time, so "
            "that the counts do not depend on how soon the probe is scheduled."));
    parser.addOptions({dirOption, speedOption, steppedOption});
    parser.process(app);
    bool speedOk = false;
    const double speed = parser.value(speedOption).toDouble(&speedOk);
    if (!speedOk || speed < 1.0 || speed > 100.0)
    {
        std::fprintf(stderr, "zarvo_cardprobe: --speed takes a factor from 1 to 100.\n");
        return 2;
    }
    // The option wins over the environment variable, which wins over the folder built into the
    // program.
    QString folder = parser.value(dirOption);
    if (folder.isEmpty())
        folder = qEnvironmentVariable("ZARVO_CARD_LIBRARY_DIR", QStringLiteral(ZARVO_SIM_CARD_DIR));
    ZarvoCardLoader::SetSearchFolder(folder);
    ZarvoClock::SetTimeScale(speed);

    // Only the simulated card has a pace to set; a real card runs at its own.
    const bool stepped = parser.isSet(steppedOption);
    // Held until main returns, because the two functions resolved from it are called further down.
    std::unique_ptr<IZarvoCardLibrary> card = ZarvoCardLoader::Load(QStringLiteral("nidaq32"));
    auto setPacing =
        card ? reinterpret_cast<void (*)(int, double)>(card->Resolve("ZarvoSimCard_SetPacing")) : nullptr;
    auto deliver = card
                       ? reinterpret_cast<int (*)(int, int)>(card->Resolve("ZarvoSimCard_DeliverHalfBuffers"))
                       : nullptr;
    // Stepped mode is refused outright when either function is missing, since no half buffers
    // could then be requested.
    if (stepped && (!setPacing || !deliver))
    {
        std::fprintf(stderr, "zarvo_cardprobe: --stepped needs the simulated card.\n");
        return 2;
    }
    if (setPacing)
        setPacing(stepped ? 1 : 0, speed);

    if (!InitZarvo13())
    {
        std::fprintf(stderr, "zarvo_cardprobe: the core library is already started by another program.\n");
        return 2;
    }
    {
        // On the full pass this block ends the lives of engine and driver before the library is
        // terminated below it.
        CZarvoInstrumentDriverTivan driver;
        CZarvoRunDriver* run = driver.GetRunDriver();

        const bool powered = driver.CanConnect();
        Check(powered,
              QStringLiteral("card library loaded from %1, board answered, power check passed").arg(folder));
        if (!powered)
        {
            TerminateZarvo13();
            std::printf("%d passed, %d failed\n", g_passed, g_failed);
            return 1;
        }
        // Connect and Initialize answer 0 for success, and Initialize is not tried when Connect
        // fails.
        const bool initialised = driver.Connect() == 0 && driver.Initialize() == 0;
        Check(initialised, QStringLiteral("connected and initialised"));
        // Zero-filled, as is the firmware buffer, so that there is a terminated string to print
        // even if the call writes nothing.
        char text[32] = {};
        driver.GetInstrumentName(text, sizeof(text));
        char firmware[32] = {};
        const bool hasFirmware = driver.GetFirmwareVersion(firmware, sizeof(firmware)) == 0;
        Check(hasFirmware, QStringLiteral("instrument \"%1\", firmware \"%2\"")
                               .arg(QString::fromLatin1(text), QString::fromLatin1(firmware)));
        long status = 0;
        Check(run->GetStatus(status) == 0 && status == 1, QStringLiteral("ready: %1").arg(StatusText(run)));

        // Waste stroke at full speed: 1000 units at 5000 per second.
        run->SetFlowRate(5000);
        const int started = run->StartWaste();
        Check(started == 0, QStringLiteral("waste stroke started"));
        // At 5000 units a second the stroke takes 1000 / 5000 = 0.2 s of instrument time, so the
        // status is read straight after the start; a wait here could find the stroke already over.
        run->GetStatus(status);
        Check(status == 8, QStringLiteral("stroke running: %1").arg(StatusText(run)));
        const bool ended = WaitFor([&] { return run->IsMotorAtWasteEOS(); }, 3000);
        run->GetStatus(status);
        float position = 0.0f;
        run->GetMotorPosition(position);
        Check(ended && status == 1 && position == 1000.0f,
              QStringLiteral("stroke ended at the waste end: %1").arg(StatusText(run)));
        // Relies on the stroke above having left the syringe at the waste end; 5 is the answer
        // expected for a refusal.
        Check(run->StartWaste() == 5, QStringLiteral("a second waste stroke at the waste end is refused"));

        // Settings memory: store an image, read it back, check the CRC in bytes 510 and 511.
        char image[512] = {};
        long imageLength = 0;
        // The stored image is the starting point, so bytes not changed below go back as they came.
        driver.RetrieveNextPersistentSettingsPacket(image, sizeof(image), imageLength);
        const char serial[] = "ZRV0100042";
        // A length byte followed by the characters without their terminator: 10 goes into byte 477
        // and the text fills bytes 478 to 487.
        image[477] = static_cast<char>(sizeof(serial) - 1);
        std::memcpy(image + 478, serial, sizeof(serial) - 1);
        // The step of 13 gives 100 different byte values, so shifted or repeated blocks would show
        // in the comparison. Byte 300 gets 3907 mod 256 = 67 and byte 301 gets 80. The range stays
        // clear of the serial number and the CRC.
        for (int i = 300; i < 400; ++i)
            image[i] = static_cast<char>(i * 13 + 7);
        QElapsedTimer storeTimer;
        storeTimer.start();
        const bool stored = driver.SendNextPersistentSettingsPacket(image, sizeof(image)) == 0;
        Check(stored, QStringLiteral("settings stored (%1 ms)").arg(storeTimer.elapsed()));
        char back[512] = {};
        long length = 0;
        const bool retrieved = driver.RetrieveNextPersistentSettingsPacket(back, sizeof(back), length) == 0;
        // Only 510 bytes are compared, because the last two carry the CRC and need not match what
        // was sent.
        Check(retrieved && length == 512 && std::memcmp(back, image, 510) == 0,
              QStringLiteral("settings retrieved, %1 bytes, identical").arg(length));
        const unsigned crc = BitwiseCrc16(reinterpret_cast<const unsigned char*>(back), 510);
        // High byte first. Without the unsigned casts a byte such as 0x9C could widen as a
        // negative number and spoil the upper bits; 0x12 and 0x9C must give 0x129C.
        const unsigned sealed =
            (static_cast<unsigned char>(back[510]) << 8) | static_cast<unsigned char>(back[511]);
        Check(crc == sealed, QStringLiteral("independent CRC-16 0x%1, bytes 510-511 0x%2")
                                 .arg(crc, 4, 16, QLatin1Char('0'))
                                 .arg(sealed, 4, 16, QLatin1Char('0')));
        QString serialNumber;
        const bool hasSerial = driver.GetSerialNumber(serialNumber) == 0;
        Check(hasSerial && serialNumber == QLatin1String(serial),
              QStringLiteral("serial number \"%1\"").arg(serialNumber));

        // Two seconds at 30,000 Hz: eight half buffers a second, each a pool buffer for event detection.
        CProbeEngine engine;
        if (engine.Initialize(&driver) != 0)
        {
            Check(false, QStringLiteral("assay engine initialised"));
            TerminateZarvo13();
            std::printf("%d passed, %d failed\n", g_passed, g_failed);
            return 1;
        }
        CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
        // Channel and threshold are set before acquisition starts, so that they apply from the
        // first buffer on.
        detection->SetMasterChannel(3);
        detection->SetMasterThreshold(100);
        CZarvoProtocol sampling(QStringLiteral("Sampling Protocol"));
        // The engine receives the address of a local object, which is why the protocol is aborted
        // below before it goes out of scope.
        engine.GetProtocolEngine()->StartProtocol(&sampling, 0);
        run->SetRawDataRate(30000);
        QElapsedTimer acquisition;
        acquisition.start();
        const bool acquiring = run->EnableEventDetection(detection) == 0;
        Check(acquiring,
              QStringLiteral("acquisition started at %1 Hz per channel").arg(run->GetRawDataRate()));
        // Two seconds at eight half buffers a second make the sixteen requested here.
        if (stepped)
            deliver(16, 10000);
        // The limit shrinks with the speed but keeps a fixed second for scheduling: 7000 ms at
        // speed 1, 1600 ms at speed 10.
        const bool sixteen =
            WaitFor([] { return TivanGetEventCallCount() >= 16; }, static_cast<int>(6000 / speed) + 1000);
        run->DisableEventDetection();
        const qint64 elapsed = acquisition.elapsed();
        // The wait accepts sixteen or more, this check exactly sixteen, so an extra call-back
        // before the stop makes it fail.
        Check(sixteen && TivanGetEventCallCount() == 16,
              QStringLiteral("%1 call-backs in %2 ms").arg(TivanGetEventCallCount()).arg(elapsed));
        // 30000 / 8 = 3750 readings in a half buffer, times four channels, is 15000 samples.
        const long expectedSize = (30000 / 8) * 4;
        int right = 0;
        for (long size : engine.bufferSizes)
            right += size == expectedSize ? 1 : 0;
        Check(engine.bufferSizes.size() == 16 && right == 16,
              QStringLiteral("%1 filled buffers, %2 of %3 samples")
                  .arg(engine.bufferSizes.size())
                  .arg(right)
                  .arg(expectedSize));
        const int events = engine.GetActiveEventRepository()->GetNumEvents();
        Check(events > 0, QStringLiteral("%1 events detected").arg(events));
        // The protocol is stopped first, then the instrument goes down, and the engine is shut
        // down last.
        engine.GetProtocolEngine()->AbortProtocol(&sampling);
        const bool down = driver.Shutdown() == 0 && driver.Disconnect() == 0;
        Check(down, QStringLiteral("shut down and disconnected"));
        engine.Shutdown();
    }
    TerminateZarvo13();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
