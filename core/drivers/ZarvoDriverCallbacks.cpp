#include "drivers/ZarvoDriverCallbacks.h"

#include "base/ZarvoLibrary.h"

namespace
{
intptr_t host()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}
} // namespace

// The drivers and their timers live on the host's GUI thread, and so do the registrations: no lock.
ZarvoDriverCallbacks& ZarvoDriverCallbacks::Instance()
{
    return CZarvoLibraryContext::Instance().Part<ZarvoDriverCallbacks>(
        CZarvoLibraryContext::EPart::DriverCallbacks);
}

void ZarvoDriverCallbacks::Reset()
{
    autoLoaderStateChanged = nullptr;
    updateLoadBtn = nullptr;
    showTrayStatus = nullptr;
    showEjectedTrayWarning = nullptr;
    worklistAbort = nullptr;
    showLoadErrMesg = nullptr;
    updateButtonState = nullptr;
    showProtocolStatusMsg = nullptr;
    logWorklistMessage.store(nullptr);
    getRAWFileName.store(nullptr);
}

void ZarvoDriverCallbacks::AutoLoaderStateChanged(bool present)
{
    if (auto callback = Instance().autoLoaderStateChanged)
        callback(host(), present);
}

void ZarvoDriverCallbacks::UpdateLoadBtn(long state)
{
    if (auto callback = Instance().updateLoadBtn)
        callback(host(), state);
}

void ZarvoDriverCallbacks::ShowTrayStatus(const char* text)
{
    if (auto callback = Instance().showTrayStatus)
        callback(host(), text ? text : "");
}

void ZarvoDriverCallbacks::ShowEjectedTrayWarning()
{
    if (auto callback = Instance().showEjectedTrayWarning)
        callback();
}

void ZarvoDriverCallbacks::WorklistAbort()
{
    if (auto callback = Instance().worklistAbort)
        callback(host());
}

void ZarvoDriverCallbacks::ShowLoadErrMesg(const char* message)
{
    if (auto callback = Instance().showLoadErrMesg)
        callback(host(), message ? message : "");
}

void ZarvoDriverCallbacks::UpdateButtonState(bool moving)
{
    if (auto callback = Instance().updateButtonState)
        callback(moving);
}

void ZarvoDriverCallbacks::ShowProtocolStatusMsg(const char* text, int value, int seconds)
{
    if (auto callback = Instance().showProtocolStatusMsg)
        callback(host(), text ? text : "", value, seconds);
}
