#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include "sim/common/CZarvoSimRecordingSource.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include "platform/ZarvoClock.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
struct TPlugged
{
    std::unique_ptr<CZarvoSimPlateDevice> device;
    CZarvoSimTrayController tray;
    CZarvoSimRawStream stream; // generated cells, or the recording ZARVO_SIM_RECORDING names
    std::unique_ptr<CZarvoSimRecordingSource> recording;

    ~TPlugged()
    {
        if (device)
        {
            device->RemoveExtension(&tray);
            device->RemoveExtension(&stream);
        }
    }
};

std::unique_ptr<TPlugged>& plugged()
{
    static std::unique_ptr<TPlugged> instance;
    return instance;
}
} // namespace

namespace ZarvoSimPlateEnvironment
{
CZarvoSimPlateDevice* PlugFromEnvironment()
{
    if (plugged())
        return plugged()->device.get();
    const char* model = std::getenv("ZARVO_SIM_PLATE");
    return model ? Plug(model) : nullptr;
}

CZarvoSimPlateDevice* Plug(const char* model, ZarvoSimPlateConfig config)
{
    if (std::strcmp(model, "tube") == 0)
        config.settings.instrumentType = 18;
    else if (std::strcmp(model, "plate") != 0)
        return nullptr;
    Unplug();
    // A program that keeps real time (the main program in demo mode) runs its instrument's waits faster
    // under ZARVO_SIM_TIME_SCALE, as the test programs do with their --time-scale.
    if (const char* scale = std::getenv("ZARVO_SIM_TIME_SCALE"); scale && std::atof(scale) > 0)
        ZarvoClock::SetTimeScale(std::atof(scale));
    auto next = std::make_unique<TPlugged>();
    next->device = std::make_unique<CZarvoSimPlateDevice>(config);
    if (config.settings.instrumentType != 18)
        next->device->AddExtension(&next->tray);
    // The data stream keeps the clock's time scale, as the instrument's waits do: a timed raw collection
    // (the thresholds' baseline) would otherwise end before its first block came in.
    next->stream.SetFollowTimeScale(true);
    // A recording instead of generated cells, played on from acquisition to acquisition, so that a test
    // knows the cells each sample acquired.
    if (const char* path = std::getenv("ZARVO_SIM_RECORDING"))
    {
        next->recording = std::make_unique<CZarvoSimRecordingSource>();
        QString error;
        if (!next->recording->Open(QString::fromLocal8Bit(path), &error))
        {
            std::fprintf(stderr, "ZARVO_SIM_RECORDING: %s\n", qPrintable(error));
            return nullptr;
        }
        next->stream.SetSource(next->recording.get());
    }
    next->device->AddExtension(&next->stream);
    if (!next->device->Plug())
        return nullptr;
    plugged() = std::move(next);
    return plugged()->device.get();
}

// What the instrument did (its played frames and detector factors among it), a line each, to the file
// ZARVO_SIM_DEVICE_LOG names, as the other simulated instruments write theirs when the program ends.
void WriteDeviceLog(const CZarvoSimPlateDevice& device)
{
    const char* path = std::getenv("ZARVO_SIM_DEVICE_LOG");
    if (!path || !*path)
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    for (const QString& line : device.Events())
        file.write(line.toUtf8() + '\n');
}

void Unplug()
{
    if (plugged() && plugged()->device)
    {
        WriteDeviceLog(*plugged()->device);
        plugged()->device->Unplug();
    }
    plugged().reset();
}

CZarvoSimPlateDevice* Device()
{
    return plugged() ? plugged()->device.get() : nullptr;
}
} // namespace ZarvoSimPlateEnvironment
