// zarvo_usbprobe: the plate instrument driver against the simulated instrument behind the USB layer.
#include "ZarvoUsbProbe.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    QTextStream out(stdout);
    return ZarvoUsbProbe::Run(arguments, out);
}
