/*
 * Passes events from the drivers to functions the host has registered, through one set of slots
 * held by the library context. The exported register functions fill a slot; the static notifiers
 * read it and call straight through on the caller's thread, so a driver waits until the host's
 * function returns. Nothing is queued: an event raised before its slot is filled is lost.
 */
#include "drivers/ZarvoDriverCallbacks.h"

#include "base/ZarvoLibrary.h"

namespace
{
// Read anew for every call, so a changed host context reaches the next call-back without
// registering again.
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

// Clears slot by slot, so a slot added to the struct needs its own line here or it survives a
// reset.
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
    // The pointer is copied before the test, so a call-back that clears or replaces its own slot
    // while running does not disturb this call.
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
    // A null text reaches the host as an empty string, so its function need not test for null.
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

void ZarvoDriverCallbacks::LogWorklistText(int level, const char* text)
{
    // A single load serves both test and call: with two, another thread could clear the slot in
    // between. A pointer already loaded is still called after a reset, so the host's function must
    // remain callable.
    if (auto callback = Instance().logWorklistMessage.load())
        callback(level, text ? text : "");
}

// One slot holds one function: a second registration replaces the first, starting with the next
// event.
void ZarvoRunDriver_RegisterAutoLoaderStateChangedCallback(ZarvoAutoLoaderStateChangedCallback callback)
{
    ZarvoDriverCallbacks::Instance().autoLoaderStateChanged = callback;
}

void ZarvoLoadDriver_RegisterUpdateLoadBtnCallback(ZarvoUpdateLoadBtnCallback callback)
{
    ZarvoDriverCallbacks::Instance().updateLoadBtn = callback;
}

void ZarvoLoadDriver_RegisterShowTrayStatusCallback(ZarvoShowTrayStatusCallback callback)
{
    ZarvoDriverCallbacks::Instance().showTrayStatus = callback;
}

void ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback(ZarvoShowEjectedTrayWarningCallback callback)
{
    ZarvoDriverCallbacks::Instance().showEjectedTrayWarning = callback;
}

void ZarvoLoadDriver_RegisterWorklistAbortCallback(ZarvoWorklistAbortCallback callback)
{
    ZarvoDriverCallbacks::Instance().worklistAbort = callback;
}

void ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(ZarvoShowLoadErrMesgCallback callback)
{
    ZarvoDriverCallbacks::Instance().showLoadErrMesg = callback;
}

void ZarvoLoadDriver_RegisterUpdateButtonStateCallback(ZarvoUpdateButtonStateCallback callback)
{
    ZarvoDriverCallbacks::Instance().updateButtonState = callback;
}

// Stores into the same shared slots as the load driver registrations, so a library reset drops
// this one too.
void ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(ZarvoShowProtocolStatusMsgCallback callback)
{
    ZarvoDriverCallbacks::Instance().showProtocolStatusMsg = callback;
}
