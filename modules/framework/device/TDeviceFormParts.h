// The parts of the device form that the build's policy makes: the loader frame, the loader command
// component and the worklist read from the command line. The form reaches them only through these calls,
// so a framework built without the loader links none of their objects.
#pragma once

#include <QString>

class IAutoLoaderClicks;
class ILoaderPanel;
class QWidget;
class TADAQFormDevice;

struct TDeviceFormParts
{
    // The loader frame on parent; null: the form has none.
    ILoaderPanel* (*MakeLoader)(QWidget* parent) = nullptr;
    // The loader command component, owned by the form; its command interface for the frame.
    IAutoLoaderClicks* (*MakeAutoManager)(TADAQFormDevice& form, ILoaderPanel* loader) = nullptr;
    // Reads a worklist file into the library's worklist and the form's; false when it cannot be read.
    bool (*ReadWorklistFile)(TADAQFormDevice& form, const QString& path) = nullptr;
};

// The build's policy: the framework's makes the loader's parts.
const TDeviceFormParts& DeviceFormParts();
