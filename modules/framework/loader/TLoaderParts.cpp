// The framework's policy for the device form: the loader frame, its command component and the worklist
// model read from a file.
#include "device/TADAQFormDevice.h"
#include "device/TDeviceFormParts.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoManager.h"
#include "worklist/TWorklist.h"

#include <memory>

namespace
{
ILoaderPanel* MakeLoader(QWidget* parent)
{
    return new TAutoLoader(parent);
}

IAutoLoaderClicks* MakeAutoManager(TADAQFormDevice& form, ILoaderPanel* loader)
{
    auto* manager = new TAutoManager(form);
    manager->LoaderFrame = loader;
    return manager->Commands();
}

bool ReadWorklistFile(TADAQFormDevice&, const QString& path)
{
    // The library's worklist is read here; the editor page takes the model when it arrives.
    const std::unique_ptr<TWorklist> worklist = TWorklist::CreateFromFile(path);
    return worklist != nullptr;
}
} // namespace

const TDeviceFormParts& DeviceFormParts()
{
    static const TDeviceFormParts parts{&MakeLoader, &MakeAutoManager, &ReadWorklistFile};
    return parts;
}
