#include "ZarvoUsbProbe.h"

#include "CZarvoPlateProbeRunDriver.h"
#include "drivers/CZarvoInstrumentDriverTivan96.h"
#include "sim/plate/CZarvoSimPlateDevice.h"

namespace
{
bool parseOptions(const QStringList& args, ZarvoSimPlateConfig& config, QList<EZarvoSimFault>& faults,
                  QTextStream& out)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const QString& option = args[i];
        if (i + 1 >= args.size())
        {
            out << "Missing value for " << option << "\n";
            return false;
        }
        const QString value = args[++i];
        bool ok = true;
        if (option == QLatin1String("--dsp"))
            config.versionWords[0] = value.toUInt(&ok, 0);
        else if (option == QLatin1String("--firmware"))
        {
            const uint firmware = value.toUInt(&ok, 0);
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
            ok = ZarvoSimFault::FromName(value, fault);
            faults << fault;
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
} // namespace

int ZarvoUsbProbe::Run(const QStringList& arguments, QTextStream& out)
{
    ZarvoSimPlateConfig config;
    QList<EZarvoSimFault> faults;
    if (!parseOptions(arguments, config, faults, out))
        return 2;

    CZarvoSimPlateDevice device(config);
    if (!device.Plug())
    {
        out << "Could not attach the simulated instrument at " << config.path << "\n";
        return 1;
    }
    for (EZarvoSimFault fault : faults)
        device.SetFault(fault);

    int failures = 0;
    {
        CZarvoInstrumentDriverTivan96 driver(new CZarvoPlateProbeRunDriver, new CTestLoadDriver);
        const int connected = driver.Connect();
        out << "Connect: " << connected << "\n";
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
            out << "Firmware: " << (firmwareResult == 0 ? QString::fromLatin1(firmware)
                                                        : QStringLiteral("(error %1)").arg(firmwareResult))
                << "\n";
            failures += firmwareResult != 0;

            QString serial;
            const int serialResult = driver.GetSerialNumber(serial);
            out << "Serial number: "
                << (serialResult == 0 ? serial : QStringLiteral("(error %1)").arg(serialResult)) << "\n";
            failures += serialResult != 0;

            out << "Channels: " << driver.GetSupportedNumChannels() << "\n";
            driver.Shutdown();
            driver.Disconnect();
        }
    }

    out << "Device log:\n";
    for (const QString& line : device.LogLines())
        out << "  " << line << "\n";
    out.flush();
    return failures == 0 ? 0 : 1;
}
