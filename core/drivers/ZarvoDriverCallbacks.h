// The host's call-backs of the run and load drivers (autoloader, tray and protocol-status texts, the
// worklist log, the playback file choice), kept library-wide until the host registers them through the
// exported interface.
#pragma once

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoExport.h"

#include <atomic>
#include <cstdint>

extern "C"
{
    typedef void (*ZarvoAutoLoaderStateChangedCallback)(intptr_t host, bool present);
    typedef void (*ZarvoUpdateLoadBtnCallback)(intptr_t host, long state);
    typedef void (*ZarvoShowTrayStatusCallback)(intptr_t host, const char* text);
    typedef void (*ZarvoShowEjectedTrayWarningCallback)(void);
    typedef void (*ZarvoWorklistAbortCallback)(intptr_t host);
    typedef void (*ZarvoShowLoadErrMesgCallback)(intptr_t host, const char* message);
    typedef void (*ZarvoUpdateButtonStateCallback)(bool moving);
    typedef void (*ZarvoShowProtocolStatusMsgCallback)(intptr_t host, const char* text, int value,
                                                       int seconds);
    typedef void (*ZarvoLogWorklistMessageCallback)(int level, const char* text);
    // Given the current playback path in a 1024-byte buffer; true when it wrote a chosen path there.
    typedef bool (*ZarvoGetRAWFileNameCallback)(intptr_t host, char* buffer);

    // The host's registrations: each stores its one argument (null clears the slot).
    ZARVO_EXPORT void ZarvoRunDriver_RegisterAutoLoaderStateChangedCallback(ZarvoAutoLoaderStateChangedCallback callback);
    ZARVO_EXPORT void ZarvoLoadDriver_RegisterUpdateLoadBtnCallback(ZarvoUpdateLoadBtnCallback callback);
    ZARVO_EXPORT void ZarvoLoadDriver_RegisterShowTrayStatusCallback(ZarvoShowTrayStatusCallback callback);
    ZARVO_EXPORT void
    ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback(ZarvoShowEjectedTrayWarningCallback callback);
    ZARVO_EXPORT void ZarvoLoadDriver_RegisterWorklistAbortCallback(ZarvoWorklistAbortCallback callback);
    ZARVO_EXPORT void ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(ZarvoShowLoadErrMesgCallback callback);
    ZARVO_EXPORT void ZarvoLoadDriver_RegisterUpdateButtonStateCallback(ZarvoUpdateButtonStateCallback callback);
    ZARVO_EXPORT void
    ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(ZarvoShowProtocolStatusMsgCallback callback);
}

struct ZARVO_EXPORT ZarvoDriverCallbacks : CZarvoLibraryPart
{
    ZarvoAutoLoaderStateChangedCallback autoLoaderStateChanged = nullptr;
    ZarvoUpdateLoadBtnCallback updateLoadBtn = nullptr;
    ZarvoShowTrayStatusCallback showTrayStatus = nullptr;
    ZarvoShowEjectedTrayWarningCallback showEjectedTrayWarning = nullptr;
    ZarvoWorklistAbortCallback worklistAbort = nullptr;
    ZarvoShowLoadErrMesgCallback showLoadErrMesg = nullptr;
    ZarvoUpdateButtonStateCallback updateButtonState = nullptr;
    ZarvoShowProtocolStatusMsgCallback showProtocolStatusMsg = nullptr;
    // Called from protocol threads and the playback driver's timer as well.
    std::atomic<ZarvoLogWorklistMessageCallback> logWorklistMessage{nullptr};
    std::atomic<ZarvoGetRAWFileNameCallback> getRAWFileName{nullptr};

    // The library context's slots.
    static ZarvoDriverCallbacks& Instance();
    // Every slot empty (tests, library reset).
    void Reset() override;

    // Each call is skipped when its slot is empty; texts go out as 8-bit Latin-1.
    static void AutoLoaderStateChanged(bool present);
    static void UpdateLoadBtn(long state);
    static void ShowTrayStatus(const char* text);
    static void ShowEjectedTrayWarning();
    static void WorklistAbort();
    static void ShowLoadErrMesg(const char* message);
    static void UpdateButtonState(bool moving);
    static void ShowProtocolStatusMsg(const char* text, int value, int seconds);
    // One line of the host's worklist log (level 1 error, 2 warning, 4 status), for the drivers, which sit
    // below the protocols' printf-style LogWorklistMessage.
    static void LogWorklistText(int level, const char* text);
};
