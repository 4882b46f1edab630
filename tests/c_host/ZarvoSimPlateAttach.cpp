/*
 * Holds at most one simulated plate instrument per process behind three C functions. Attaching
 * builds the device, tray and stream and keeps them only if plugging succeeds; a second attach is
 * refused until the first is detached. The tray commands are read from that shared instance.
 */
#include "ZarvoSimPlateAttach.h"

#include "platform/ZarvoClock.h"
#include "sim/common/CZarvoSimGeneratorSource.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include <cstring>
#include <memory>

namespace
{
// The stream keeps the address of source, so source is declared before it, and the whole struct
// stays at one heap address.
struct SimPlate
{
    CZarvoSimPlateDevice device;
    CZarvoSimTrayController tray;
    CZarvoSimGeneratorSource source;
    CZarvoSimRawStream stream{&source};

    explicit SimPlate(int pulses) : source(pulses) {}
};

std::unique_ptr<SimPlate>& Current()
{
    static std::unique_ptr<SimPlate> sim;
    return sim;
}
} // namespace

extern "C" int ZarvoSimPlate_Attach(int trayMotionMs, int pulses, double timeScale)
{
    if (Current())
        return 1;
    ZarvoClock::SetTimeScale(timeScale);
    auto sim = std::make_unique<SimPlate>(pulses);
    sim->tray.SetMotionMs(trayMotionMs);
    sim->device.AddExtension(&sim->tray);
    sim->device.AddExtension(&sim->stream);
    if (!sim->device.Plug())
        return 1;
    Current() = std::move(sim);
    return 0;
}

extern "C" void ZarvoSimPlate_TrayCommands(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    QByteArray text;
    if (Current())
        for (const QByteArray& command : Current()->tray.Commands())
            text += command + '\n';
    // One byte is kept for the terminator: a buffer of 8 takes seven characters, and longer text
    // is cut.
    const size_t length = std::min<size_t>(static_cast<size_t>(text.size()), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.constData(), length);
    buffer[length] = '\0';
}

extern "C" void ZarvoSimPlate_Detach(void)
{
    if (Current())
    {
        Current()->device.RemoveExtension(&Current()->tray);
        Current()->device.RemoveExtension(&Current()->stream);
        Current()->device.Unplug();
    }
    Current().reset();
}
