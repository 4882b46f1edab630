/*
 * Runs the plate instrument driver against a simulated device and prints each result. Run parses
 * the options, installs a manual clock, starts the library if it has no buffer pool yet, and plugs
 * the device with its tray and stream extensions. The driver is then connected and initialised,
 * acquire counts the filled raw-data buffers, and load sends the tray to a well and a tube while
 * runTray ticks the controller. Time moves only through the shared clock, so a loop that waits for
 * something has to advance it. Failed steps after plugging are counted, and later steps still run
 * where they can.
 */
#include "ZarvoUsbProbe.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/common/CZarvoSimRecordingSource.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr qint64 kAcquireMs = 2000;
constexpr qint64 kTrayLimitMs = 120000;

struct Options
{
    ZarvoSimPlateConfig config;
    QList<EZarvoSimFault> faults;
    long rate = 0;
    QString recording;
    // Zero-based and row by row, 12 wells to a row; tube numbers start at 1.
    int well = 0;
    int tube = 3;
};

// Takes one capital letter A to H and two characters for the column, so "A1" and "a01" are
// refused. "B03" gives 1 * 12 + 3 - 1 = 14. The result is written only when the whole name is
// valid.
bool parseWell(const QString& name, int& well)
{
    if (name.size() != 3 || name[0] < QLatin1Char('A') || name[0] > QLatin1Char('H'))
        return false;
    bool ok = false;
    const int column = name.mid(1).toInt(&ok);
    if (!ok || column < 1 || column > 12)
        return false;
    well = (name[0].unicode() - 'A') * 12 + column - 1;
    return true;
}

// Options come in pairs of name and value, apart from the one switch tested first. Parsing stops
// at the first bad pair with a message; what was stored before it stays in options, so a caller
// must not use them after false.
bool parseOptions(const QStringList& args, Options& options, QTextStream& out)
{
    ZarvoSimPlateConfig& config = options.config;
    for (int i = 0; i < args.size(); ++i)
    {
        const QString& option = args[i];
        // The host's switch for old firmware: the run driver reads it from the program's command line.
        if (option.compare(QLatin1String("-IgnoreFWVer"), Qt::CaseInsensitive) == 0)
            continue;
        if (i + 1 >= args.size())
        {
            out << "Missing value for " << option << "\n";
            return false;
        }
        const QString value = args[++i];
        bool ok = true;
        // Base 0 follows the C notation: "0x10" is 16, "16" is 16, and a leading zero means octal,
        // so "010" is 8.
        if (option == QLatin1String("--dsp"))
            config.versionWords[0] = value.toUInt(&ok, 0);
        else if (option == QLatin1String("--firmware"))
        {
            const uint firmware = value.toUInt(&ok, 0);
            // The range is tested on the wide value, before the cast to one byte: 256 would
            // otherwise become 0 and pass.
            ok = ok && firmware <= 255;
            config.firmwareByte = static_cast<quint8>(firmware);
        }
        else if (option == QLatin1String("--type"))
            config.settings.instrumentType = value.toInt(&ok, 0);
        else if (option == QLatin1String("--option"))
            config.settings.channelOption = value.toInt(&ok, 0);
        else if (option == QLatin1String("--serial"))
            config.settings.serialNumber = value.toLatin1();
        else if (option == QLatin1String("--fault"))
        {
            EZarvoSimFault fault;
            // A known name is not enough: the simulated device must also list the fault among
            // those it can switch on.
            ok = ZarvoSimFault::FromName(value, fault) && CZarvoSimPlateDevice::FaultSwitches().Has(fault);
            options.faults << fault;
        }
        else if (option == QLatin1String("--rate"))
        {
            options.rate = value.toLong(&ok);
            // A rate of 0 is refused here because 0 in options.rate means that no rate was given
            // and the driver keeps its own.
            ok = ok && options.rate > 0 && options.rate <= 1000000;
        }
        else if (option == QLatin1String("--recording"))
            options.recording = value;
        else if (option == QLatin1String("--well"))
            ok = parseWell(value, options.well);
        else if (option == QLatin1String("--tube"))
        {
            options.tube = value.toInt(&ok);
            ok = ok && options.tube >= 1 && options.tube <= 16;
        }
        else
            ok = false;
        if (!ok)
        {
            out << "Bad option: " << option << " " << value << "\n";
            return false;
        }
    }
    return true;
}

// The probe's own instrument clock: USB waits and ticks move it on instead of waiting.
class CProbeClock
{
public:
    // Both hooks refer to this object, one through a pointer to m_clock and one through the
    // captured this, so it must stay where it is and outlive everything that waits or asks the
    // time.
    CProbeClock()
    {
        ZarvoClock::SetSource(&m_clock);
        // An idle call of 0 ms still moves the clock by 1 ms, so a loop that polls until a time
        // limit reaches it.
        ZarvoUsbWait::SetIdleFunction([this](qint64 ms) { m_clock.Advance(ms > 0 ? ms : 1); });
    }
    // The hooks are taken out while m_clock still exists; members are destroyed only after this
    // body.
    ~CProbeClock()
    {
        ZarvoUsbWait::SetIdleFunction(nullptr);
        ZarvoClock::SetSource(nullptr);
    }
    void Advance(qint64 ms) { m_clock.Advance(ms); }
    qint64 Now() { return m_clock.MonotonicMs(); }

private:
    CZarvoManualClock m_clock;
};

// Makes carriage returns and line feeds visible, so that one wire line stays on one line of
// output.
QString escaped(const QByteArray& line)
{
    QString text = QString::fromLatin1(line);
    return text.replace(QLatin1String("\r"), QLatin1String("\\r"))
        .replace(QLatin1String("\n"), QLatin1String("\\n"));
}

// Two seconds of raw-data collection: the filled buffers are taken as a raw-data consumer would take them.
bool acquire(CZarvoRunDriverTivan96& run, CProbeClock& clock, QTextStream& out)
{
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    const int channels = run.GetSupportedNumChannels();
    const long rate = run.GetRawDataRate();
    const bool trailing = CZarvoSimRawStream::HasTrailingWords(channels);
    // With trailing words, 8 bytes of each block are not part of the sample data handed out, so a
    // filled buffer is that much shorter than the block it came from.
    const long bufferBytes = CZarvoRunDriverTivan96::kBlockBytes - (trailing ? 8 : 0);
    // Two bytes per sample: 10000 samples/s on 6 channels for 2000 ms make 240000 bytes, which are
    // then divided into whole blocks. kAcquireMs stands first so that the product is computed in
    // 64 bits; at 1000000 samples/s it would not fit in 32.
    const long expected =
        static_cast<long>(kAcquireMs * rate * channels * 2 / 1000 / CZarvoRunDriverTivan96::kBlockBytes);

    QString error;
    QObject::connect(&run, &CZarvoRunDriverTivan96::AcquisitionError, &run,
                     [&](const QString& text) { error = text; });
    const int enabled = run.EnableRawDataCollection();
    if (enabled != 0)
    {
        out << "Acquisition: EnableRawDataCollection " << enabled << "\n";
        return false;
    }
    // Reused on every tick, with room for four times the pool's buffer size in samples.
    std::vector<short> samples(static_cast<size_t>(pool->GetBufferSize()) * 4);
    long bytes = 0;
    long buffers = 0;
    for (qint64 t = 0; t < kAcquireMs; t += CZarvoRunDriverTivan96::kDataTimerMs)
    {
        // Time moves first, so that the read step finds the data due for this tick; the filled
        // buffers are then taken out at once to make room for the next tick.
        clock.Advance(CZarvoRunDriverTivan96::kDataTimerMs);
        run.ReadDataStep();
        long got = 0;
        run.GetRawData(samples.data(), static_cast<long>(samples.size() * sizeof(short)), got);
        bytes += got;
        buffers += got / bufferBytes;
    }
    // The newest buffer is handed out only after the producer has stopped; it is counted here.
    buffers += pool->GetNumFilledBuffers();
    // Stopping and resetting come after the count above, since the reset would take away the
    // buffers still to be counted.
    run.DisableRawDataCollection();
    pool->ResetAllBuffers();

    // One buffer more or less is accepted, because the expected number is rounded down and the end
    // of the period need not meet a block boundary.
    const bool good = error.isEmpty() && std::labs(buffers - expected) <= 1;
    out << "Acquisition: " << kAcquireMs << " ms at " << rate << " samples/s, " << channels << " channels, "
        << run.GetNumBitsPerSample() << " bits: " << buffers << " buffers of " << bufferBytes
        << " bytes filled (expected " << expected << ")" << (good ? "" : " - FAILED") << "\n";
    if (!error.isEmpty())
        out << "Acquisition error: " << error << "\n";
    return good;
}

// Runs the tray controller on 100 ms ticks until its queue is empty and it is idle again.
bool runTray(CZarvoLoadDriverTivan96& load, CProbeClock& clock)
{
    // The limit is in probe time: with 100 ms ticks it allows at most 1200 of them, and fewer if
    // USB waits inside a tick move the same clock.
    const qint64 end = clock.Now() + kTrayLimitMs;
    while (clock.Now() < end)
    {
        clock.Advance(CZarvoLoadDriverTivan96::kControllerTimerMs);
        load.TrayControllerProc();
        // A stopped controller counts as a failure at once instead of using up the time limit.
        if (load.GetControllerState() == CZarvoLoadDriverTivan96::kStopped)
            return false;
        // All three must hold together: an empty queue alone could still leave the last command
        // running or the tray on its way.
        if (load.QueuedCommands().isEmpty() && load.GetControllerState() == CZarvoLoadDriverTivan96::kIdle &&
            !load.IsTrayMoving())
            return true;
    }
    return false;
}

// The driver's load call is an argument, so it has already run when this body starts; result is
// its return value, and 0 means that the move can be followed. The body then ticks the controller
// until the move ends and prints the wire lines exchanged meanwhile.
bool load(const QString& what, int result, CZarvoLoadDriverTivan96& loader, CZarvoSimTrayController& tray,
          CProbeClock& clock, QTextStream& out)
{
    // Drops entries from earlier steps, so the log printed below belongs to this move.
    tray.ClearWireLog();
    out << what << ": " << result << "\n";
    if (result != 0)
        return false;
    const bool done = runTray(loader, clock);
    for (const CZarvoSimTrayController::WireEntry& entry : tray.WireLog())
    {
        // The last four characters of a line are two CRC digits and a two-character ending. In a
        // line of 10 characters the text is 0 to 5, the CRC 6 and 7, and the last two are left
        // out.
        const QByteArray text = entry.line.left(entry.line.size() - 4);
        const QByteArray crc = entry.line.mid(entry.line.size() - 4, 2);
        const char* role = entry.fromHost                ? "command"
                           : entry.line.startsWith("@*") ? "acknowledgement"
                                                         : "reply";
        out << "  " << (entry.fromHost ? "host> " : "tray> ") << escaped(entry.line) << "  (" << role
            << ", CRC-8 of \"" << QString::fromLatin1(text) << "\" = " << QString::fromLatin1(crc) << ")\n";
    }
    out << "  Location: " << loader.GetTrayLocationText() << (done ? "" : " - NOT COMPLETED") << "\n";
    return done;
}
} // namespace

// Every object the driver works with is a local of this function, so the order of declaration
// matters: the clock comes first and is destroyed last.
int ZarvoUsbProbe::Run(const QStringList& arguments, QTextStream& out)
{
    Options options;
    if (!parseOptions(arguments, options, out))
        return 2;

    CProbeClock clock;
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    // The library is ended here only if it was started here; a caller that already has a buffer
    // pool keeps it.
    const bool ownPool = library.GetBufferPool() == nullptr;
    if (ownPool && !library.Start())
    {
        out << "Could not start the library\n";
        library.Terminate();
        return 1;
    }

    CZarvoSimPlateDevice device(options.config);
    CZarvoSimTrayController tray;
    CZarvoSimRecordingSource recording;
    CZarvoSimRawStream stream;
    int failures = 0;
    if (!options.recording.isEmpty())
    {
        QString error;
        // A recording that cannot be opened makes the final result 1, but the other steps are
        // still tried.
        if (!recording.Open(options.recording, &error))
        {
            out << "Recording: " << error << "\n";
            ++failures;
        }
        stream.SetSource(&recording);
    }
    device.AddExtension(&tray);
    device.AddExtension(&stream);
    if (!device.Plug())
    {
        out << "Could not attach the simulated instrument at " << options.config.path << "\n";
        if (ownPool)
            library.Terminate();
        return 1;
    }
    // Faults are switched on after plugging and before Connect, so they can already affect the
    // driver's first requests.
    for (EZarvoSimFault fault : options.faults)
        device.SetFault(fault);

    {
        // The enclosing block makes the driver go away before the device is unplugged and the
        // library ended. The run and loader pointers are used only while driver exists.
        auto* run = new CZarvoRunDriverTivan96;
        auto* loader = new CZarvoLoadDriverTivan96;
        CZarvoInstrumentDriverTivan96 driver(run, loader);
        const int connected = driver.Connect();
        out << "Connect: " << connected << "\n";
        // A comparison adds 1 or 0, so failures counts failed steps and not the error codes
        // themselves.
        failures += connected != 0;
        if (connected == 0)
        {
            const int initialised = driver.Initialize();
            out << "Initialize: " << initialised << "\n";
            failures += initialised != 0;

            char name[64];
            driver.GetInstrumentName(name, sizeof name);
            out << "Name: " << name << "\n";

            char firmware[64] = {};
            const int firmwareResult = driver.GetFirmwareVersion(firmware, sizeof firmware);
            out << "Firmware: "
                << (firmwareResult == 0 ? QString::fromLatin1(firmware)
                                        : QStringLiteral("(error %1)").arg(firmwareResult))
                << "\n";
            failures += firmwareResult != 0;

            QString serial;
            const int serialResult = driver.GetSerialNumber(serial);
            out << "Serial number: "
                << (serialResult == 0 ? serial : QStringLiteral("(error %1)").arg(serialResult)) << "\n";
            failures += serialResult != 0;
            out << "Channels: " << driver.GetSupportedNumChannels() << "\n";

            out << "Device log:\n";
            for (const QString& line : device.LogLines())
                out << "  " << line << "\n";
            // Cleared after printing, so these lines are not kept into the acquisition.
            device.ClearLog();

            // Name, firmware and serial number are asked for even after a failed Initialize, but
            // acquisition and loading need an initialised driver.
            if (initialised == 0)
            {
                if (options.rate > 0)
                    run->SetRawDataRate(options.rate);
                failures += !acquire(*run, clock, out);
                out << "Data requests: " << device.DataRequestCount()
                    << ", blocks streamed: " << stream.BlocksQueued() << "\n";

                if (run->IsConnectedToVimo2Instrument())
                    out << "Tray: none on the small tube instrument\n";
                else
                {
                    // The controller has to finish its start-up and become idle before the first
                    // load; its firmware version and location are reported after that.
                    const bool started = runTray(*loader, clock);
                    out << "Tray firmware: " << loader->GetTrayFirmwareVersion() << ", location "
                        << loader->GetTrayLocationText() << (started ? "" : " - NOT STARTED") << "\n";
                    failures += !started;
                    // Reverses parseWell: 14 / 12 = 1 gives the letter B and 14 % 12 + 1 = 3 gives
                    // the column, so the name is "B03".
                    const QString wellName =
                        QString::asprintf("%c%02d", 'A' + options.well / 12, options.well % 12 + 1);
                    // The target position is set before the load is requested, for the well here
                    // and for the tube below.
                    loader->SetLoadWellPosition(0, options.well);
                    failures += !load(QStringLiteral("Load well %1").arg(wellName),
                                      loader->LoadWell(0, options.well), *loader, tray, clock, out);
                    loader->SetLoadTubePosition(options.tube);
                    failures += !load(QStringLiteral("Load tube %1").arg(options.tube),
                                      loader->LoadTube(options.tube), *loader, tray, clock, out);
                }
            }
            // Shutdown needs the connection, so it comes before Disconnect; both are skipped if
            // Connect failed.
            driver.Shutdown();
            driver.Disconnect();
        }
    }
    device.Unplug();
    if (ownPool)
        library.Terminate();
    out.flush();
    return failures == 0 ? 0 : 1;
}
