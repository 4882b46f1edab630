// Library-wide state of one core library build (buffer pool, engine list, switches, counters, the Qt
// application it hosts, the parts the layers above keep) and its start-up, shut-down and reset.
#pragma once

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CZarvoAssayEngine;
class CZarvoEventDetection;
class CZarvoInstrumentDriver;
class CZarvoInstanceMarker;
class CZarvoSingleApplication;
class CZarvoUSBLink;
class IZarvoAcquisitionSink;

// Library-wide state that a layer above keeps in the context: owned by it and reset with the rest.
class ZARVO_EXPORT CZarvoLibraryPart
{
public:
    virtual ~CZarvoLibraryPart() = default;
    // Back to the state of a freshly loaded library.
    virtual void Reset() = 0;
};

class ZARVO_EXPORT CZarvoLibraryContext
{
public:
    // The parts, in the order Reset resets them.
    enum class EPart
    {
        RawRecording,    // the raw-data recording in progress
        TivanHardware,   // the card layer's hardware state and acquisition buffer
        DriverCallbacks, // the host's call-backs of the plate drivers
        HandleRegistry,  // the handles of the exported interface
        ProtocolTimers,  // the protocol engines' direct-mode timers and thread numbers
        CheckHistory,    // the channels of the check history's headings
        BaselinePhase,   // the baseline phase's timer and raw-data store of the early builds
        LegacyInstance,  // the legacy library's instance claim and its live drivers
        LegacyTimers,    // the legacy protocol engines' timers
        LegacyPlayback,  // the legacy playback driver's recording, position and status word
        LegacyEngines,   // the legacy engines the acquisition tick serves
        LegacyPlate,     // the legacy plate driver's command layer, status word, stream and motor
        LegacyBaseline,  // the legacy baseline phase's timer and raw-data buffer
        Count
    };

    static constexpr long kBufferSize = 50000;
    static constexpr int kBufferCount = 80;

    static CZarvoLibraryContext& Instance();

    bool Start();
    void Terminate();
    // Back to the state of a freshly loaded library (tests).
    void Reset();

    // The part in that slot, made on first use; T derives from CZarvoLibraryPart.
    template <typename T> T& Part(EPart slot)
    {
        CZarvoLibraryPart* part = m_parts[static_cast<size_t>(slot)].load(std::memory_order_acquire);
        if (!part)
            part = MakePart(slot, [] { return std::unique_ptr<CZarvoLibraryPart>(new T()); });
        return static_cast<T&>(*part);
    }

    CAcqBuffMgr* GetBufferPool() const { return m_pool.get(); }
    // A fresh pool of kBufferCount buffers: an existing one gets all its buffers back (run drivers may hold
    // its address), else one is made.
    void RenewBufferPool();
    // A pool of kBufferCount buffers handed out by that rule; false, and the pool kept, when one exists
    // already (its buffers may be in the hands of a driver).
    bool CreateBufferPool(CAcqBuffMgr::EHandOut handOut);
    // No effect without a pool.
    void DeleteBufferPool();
    std::vector<CZarvoAssayEngine*>& GetEngines() { return m_engines; }
    bool IsRAWDataFileGenerationEnabled() const { return m_bRawGeneration; }
    void SetRAWDataFileGeneration(bool on) { m_bRawGeneration = on; }
    // Whether offline drivers play raw-data files (a driver's own choice comes first).
    bool IsRAWDataFileSelectionEnabled() const { return m_bRawSelection; }
    void SetRAWDataFileSelection(bool on) { m_bRawSelection = on; }
    // The host's value handed back as the first argument of every host call-back.
    intptr_t GetHostContext() const { return m_hostContext.load(); }
    void SetHostContext(intptr_t host) { m_hostContext.store(host); }
    // Who hears of the run drivers' acquisitions (the engine registers itself).
    IZarvoAcquisitionSink* GetAcquisitionSink() const { return m_acquisitionSink.load(); }
    void SetAcquisitionSink(IZarvoAcquisitionSink* sink) { m_acquisitionSink.store(sink); }
    // The one USB link of the process and the lock that guards its slot.
    CZarvoUSBLink*& UsbLinkSlot() { return m_usbLink; }
    std::mutex& UsbLinkLock() { return m_usbLinkLock; }
    // Asked for a backup name before the check engine replaces an incompatible history file.
    using CheckBackupNameCallback = bool (*)(char* fileName, int32_t size);
    CheckBackupNameCallback GetCheckBackupNameCallback() const { return m_checkBackupName.load(); }
    void SetCheckBackupNameCallback(CheckBackupNameCallback callback) { m_checkBackupName.store(callback); }
    // The host's message box (RegisterCallback_ZarvoMessageBox): shows a text to the operator with "OK".
    using MessageBoxCallback = void (*)(const char* text);
    MessageBoxCallback GetMessageBoxCallback() const { return m_messageBox.load(); }
    void SetMessageBoxCallback(MessageBoxCallback callback) { m_messageBox.store(callback); }
    // The text in the host's message box; false when the host registered none.
    bool ShowHostMessage(const QString& text) const;
    // Which of its forms a generation that carries more than one takes (0: its first); the build sets it
    // on loading, before any engine is made. A property of the build, not state: Reset keeps it.
    int GetGenerationForm() const { return m_generationForm.load(); }
    void SetGenerationForm(int form) { m_generationForm.store(form); }

    // The event detection of the engine initialised last and the instrument driver a baseline phase
    // remembered (the early builds' exports act on them); each is forgotten when its object goes.
    CZarvoEventDetection* GetCurrentEventDetection() const { return m_currentDetection.load(); }
    void SetCurrentEventDetection(CZarvoEventDetection* detection) { m_currentDetection.store(detection); }
    void ForgetEventDetection(const CZarvoEventDetection* detection);
    CZarvoInstrumentDriver* GetRememberedDriver() const { return m_rememberedDriver.load(); }
    // Only the first driver is remembered, unless it is to replace the one remembered.
    void RememberDriver(CZarvoInstrumentDriver* driver, bool replace = false);
    void ForgetDriver(const CZarvoInstrumentDriver* driver);
    // The early single-tube status step's skip flag: set when the card's acquisition starts.
    bool GetTubeStatusSkip() const { return m_tubeStatusSkip.load(); }
    void SetTubeStatusSkip(bool skip) { m_tubeStatusSkip.store(skip); }
    // Called on every acquisition tick with the readings processed, the events, the flow rate and the
    // raw-data rate; null for none.
    using AddPeakCallback = void (*)(intptr_t context, int32_t readings, int32_t events, int32_t flowRate,
                                     int32_t rawDataRate);
    AddPeakCallback GetAddPeakCallback() const { return m_addPeak.load(); }
    intptr_t GetAddPeakContext() const { return m_addPeakContext.load(); }
    void SetAddPeak(intptr_t context, AddPeakCallback callback);

    // Qt hosting: the application object's address, or -1 when another program holds the instance id.
    intptr_t CreateQtApplication(const char* executablePath);
    // Accepts only the process's own application object.
    void SetQtApplication(void* application);
    int RunQtMsgLoop();
    void ExitQtApplication();
    QCoreApplication* GetQtApplication() const { return m_app.data(); }
    bool OwnsQtApplication() const { return m_bAppOwned; }
    CZarvoSingleApplication* GetSingleApplication() const { return m_single.get(); }


private:
    CZarvoLibraryContext();
    ~CZarvoLibraryContext();

    using PartFactory = std::unique_ptr<CZarvoLibraryPart> (*)();
    CZarvoLibraryPart* MakePart(EPart slot, PartFactory make);

    std::unique_ptr<CZarvoInstanceMarker> m_marker;
    bool m_bMarkerHeld = false;
    std::unique_ptr<CAcqBuffMgr> m_pool;
    std::vector<CZarvoAssayEngine*> m_engines;
    bool m_bRawGeneration = false;
    bool m_bRawSelection = true;
    std::atomic<intptr_t> m_hostContext{0};
    std::atomic<IZarvoAcquisitionSink*> m_acquisitionSink{nullptr};
    CZarvoUSBLink* m_usbLink = nullptr;
    std::mutex m_usbLinkLock;
    std::atomic<CheckBackupNameCallback> m_checkBackupName{nullptr};
    std::atomic<MessageBoxCallback> m_messageBox{nullptr};
    std::atomic<int> m_generationForm{0};
    std::atomic<CZarvoEventDetection*> m_currentDetection{nullptr};
    std::atomic<CZarvoInstrumentDriver*> m_rememberedDriver{nullptr};
    std::atomic<bool> m_tubeStatusSkip{false};
    std::atomic<AddPeakCallback> m_addPeak{nullptr};
    std::atomic<intptr_t> m_addPeakContext{0};

    QPointer<QCoreApplication> m_app;
    bool m_bAppOwned = false;
    std::unique_ptr<CZarvoSingleApplication> m_single;
    // The application object keeps references to its argument count and vector.
    QByteArray m_appArg0;
    int m_appArgc = 0;
    char* m_appArgv[2] = {nullptr, nullptr};

    std::mutex m_partsLock;
    std::array<std::atomic<CZarvoLibraryPart*>, static_cast<size_t>(EPart::Count)> m_parts{};
};

// The process's current folder as a zero-terminated copy that the caller owns.
ZARVO_EXPORT std::unique_ptr<char[]> CopyCurrentFolderPath();

extern "C"
{
ZARVO_EXPORT bool InitZarvo13(void);
ZARVO_EXPORT void TerminateZarvo13(void);
ZARVO_EXPORT bool EnableRAWDataFileGeneration(bool enable);
ZARVO_EXPORT bool EnableRAWDataFileSelection(bool enable);
// Any pointer may be null.
ZARVO_EXPORT int32_t GetZarvoDLLVersion(uint16_t* major, uint16_t* minor, uint16_t* release, uint16_t* build);
ZARVO_EXPORT intptr_t CreateQtApplication(const char* executablePath);
ZARVO_EXPORT void SetQtAppPtr(void* application);
ZARVO_EXPORT int32_t RunQtMsgLoop(void);
ZARVO_EXPORT int32_t ExitQtApplication(void);
ZARVO_EXPORT void SetUDAQFormDevicePointer(void* hostContext);
}
