// zarvo_usbprobe: the plate instrument driver against the simulated instrument behind the USB layer.
#include "platform/ZarvoHelp.h"
#include "ZarvoUsbProbe.h"

#include <QCoreApplication>

// Help is answered before the Qt application exists, so asking for it plugs no device and starts
// no library.
int main(int argc, char** argv)
{
    if (ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(
            true, "usage: zarvo_usbprobe [--dsp N] [--firmware N] [--type N] [--option N] [--serial TEXT]\n"
                  "       [--fault NAME]... [--rate N] [--recording FILE.RAW] [--well A01] [--tube N] [-IgnoreFWVer]\n"
                  "Plugs a simulated plate instrument behind the USB layer, connects and initialises the plate\n"
                  "driver, reports what it says, acquires raw data and loads a well and a tube.\n");
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // Removes the program name. The parser reads names and values in pairs from the first entry,
    // and would take the name for an option.
    arguments.removeFirst();
    QTextStream out(stdout);
    return ZarvoUsbProbe::Run(arguments, out);
}
