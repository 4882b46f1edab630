#include "base/ZarvoLibrary.h"

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The version belongs to the build, not to the generation's shared objects: each library build (and the
// static archive of a generation) links a generated definition (zarvo_library_build in
// cmake/ZarvoBuilds.cmake).
namespace ZarvoLibraryVersion
{
extern const uint16_t kParts[4];
}

// The instance marker stands for the named mapping "mumlpyeq01": while any start-up holds it, no other
// start-up (in this process or another) succeeds. A failed start-up keeps its claim, as the mapping
// handle it obtained would keep the mapping alive, so this process cannot start until it terminates.
// The log thread of the original start-up did no work, so there is none.

CZarvoLibraryContext& CZarvoLibraryContext::Instance()
{
    static CZarvoLibraryContext context;
    return context;
}

CZarvoLibraryContext::CZarvoLibraryContext() = default;

CZarvoLibraryContext::~CZarvoLibraryContext()
{
    // At process exit the application object may be gone already; the instance lock and its socket
    // go with the process, so the single-instance object is left to the system.
    (void)m_single.release();
    for (auto& part : m_parts)
        delete part.exchange(nullptr);
}

// The card's thread and the protocol threads reach parts too: the first use makes the part under the
// lock, later uses only read the published pointer.
CZarvoLibraryPart* CZarvoLibraryContext::MakePart(EPart slot, PartFactory make)
{
    std::lock_guard<std::mutex> guard(m_partsLock);
    std::atomic<CZarvoLibraryPart*>& entry = m_parts[static_cast<size_t>(slot)];
    if (CZarvoLibraryPart* part = entry.load(std::memory_order_acquire))
        return part;
    CZarvoLibraryPart* part = make().release();
    entry.store(part, std::memory_order_release);
    return part;
}

bool CZarvoLibraryContext::Start()
{
    if (m_bMarkerHeld)
        return false;
    m_marker = std::make_unique<CZarvoInstanceMarker>(QStringLiteral("mumlpyeq01"));
    m_bMarkerHeld = true;
    if (!m_marker->Acquire())
        return false;
    // What killed programs left in the system's shared memory (an event list is 80 MB) goes now, unless a
    // program still holds it or its maker left it only a minute ago.
    ZarvoIpc::RemoveAbandonedSegments(60);
    auto pool = std::make_unique<CAcqBuffMgr>(kBufferSize);
    pool->AddBuffers(kBufferCount);
    m_pool = std::move(pool);
    return true;
}

void CZarvoLibraryContext::RenewBufferPool()
{
    if (m_pool)
    {
        m_pool->ResetAllBuffers();
        return;
    }
    auto pool = std::make_unique<CAcqBuffMgr>(kBufferSize);
    pool->AddBuffers(kBufferCount);
    m_pool = std::move(pool);
}

bool CZarvoLibraryContext::CreateBufferPool(CAcqBuffMgr::EHandOut handOut)
{
    if (m_pool)
        return false;
    auto pool = std::make_unique<CAcqBuffMgr>(kBufferSize, handOut);
    pool->AddBuffers(kBufferCount);
    m_pool = std::move(pool);
    return true;
}

void CZarvoLibraryContext::DeleteBufferPool()
{
    m_pool.reset();
}

// The original also closed every C stream still open; here that would close the host's own streams,
// and the library's files close themselves.
void CZarvoLibraryContext::Terminate()
{
    m_pool.reset();
    m_marker.reset();
    m_bMarkerHeld = false;
}

void CZarvoLibraryContext::Reset()
{
    Terminate();
    ExitQtApplication();
    m_engines.clear();
    m_bRawGeneration = false;
    m_bRawSelection = true;
    m_hostContext.store(0);
    m_acquisitionSink.store(nullptr);
    m_checkBackupName.store(nullptr);
    m_messageBox.store(nullptr);
    m_currentDetection.store(nullptr);
    m_rememberedDriver.store(nullptr);
    m_tubeStatusSkip.store(false);
    SetAddPeak(0, nullptr);
    // A part not made yet is still in its fresh state.
    for (auto& entry : m_parts)
        if (CZarvoLibraryPart* part = entry.load(std::memory_order_acquire))
            part->Reset();
}

bool CZarvoLibraryContext::ShowHostMessage(const QString& text) const
{
    const MessageBoxCallback callback = m_messageBox.load();
    if (!callback)
        return false;
    const QByteArray bytes = text.toLatin1();
    callback(bytes.constData());
    return true;
}

void CZarvoLibraryContext::ForgetEventDetection(const CZarvoEventDetection* detection)
{
    CZarvoEventDetection* expected = const_cast<CZarvoEventDetection*>(detection);
    m_currentDetection.compare_exchange_strong(expected, nullptr);
}

void CZarvoLibraryContext::RememberDriver(CZarvoInstrumentDriver* driver, bool replace)
{
    if (replace)
    {
        m_rememberedDriver.store(driver);
        return;
    }
    CZarvoInstrumentDriver* none = nullptr;
    m_rememberedDriver.compare_exchange_strong(none, driver);
}

void CZarvoLibraryContext::ForgetDriver(const CZarvoInstrumentDriver* driver)
{
    CZarvoInstrumentDriver* expected = const_cast<CZarvoInstrumentDriver*>(driver);
    m_rememberedDriver.compare_exchange_strong(expected, nullptr);
}

void CZarvoLibraryContext::SetAddPeak(intptr_t context, AddPeakCallback callback)
{
    m_addPeakContext.store(context);
    m_addPeak.store(callback);
}

// A host that is a Qt program already has its application object: Qt allows one per process, so it
// is used as it is, and only the single-instance object is made here.
intptr_t CZarvoLibraryContext::CreateQtApplication(const char* executablePath)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (m_single && app && m_app == app)
        return reinterpret_cast<intptr_t>(app);

    bool created = false;
    if (!app)
    {
        m_appArg0 = QByteArray(executablePath ? executablePath : "");
        m_appArgc = 1;
        m_appArgv[0] = m_appArg0.data();
        m_appArgv[1] = nullptr;
        app = new QApplication(m_appArgc, m_appArgv);
        created = true;
    }
    if (!m_single)
        m_single = std::make_unique<CZarvoSingleApplication>(QString::fromLatin1(kZarvoApplicationId));
    if (m_single->isRunning())
    {
        m_single.reset();
        if (created)
            delete app;
        m_app = nullptr;
        m_bAppOwned = false;
        return -1;
    }
    if (created || m_app != app)
    {
        m_app = app;
        m_bAppOwned = created;
    }
    return reinterpret_cast<intptr_t>(app);
}

// Anything but the process's application object would make the message loop calls unsafe.
void CZarvoLibraryContext::SetQtApplication(void* application)
{
    QCoreApplication* current = QCoreApplication::instance();
    if (!application || application != static_cast<void*>(current))
    {
        qWarning("SetQtAppPtr: %p is not this process's application object", application);
        return;
    }
    if (m_app == current)
        return; // already known; ownership stays as it is
    m_app = current;
    m_bAppOwned = false;
}

int CZarvoLibraryContext::RunQtMsgLoop()
{
    if (!m_app || m_app != QCoreApplication::instance())
        return -1;
    return QCoreApplication::exec();
}

// Only an application object that the library created is destroyed: the host's own belongs to it.
void CZarvoLibraryContext::ExitQtApplication()
{
    m_single.reset();
    if (m_bAppOwned && m_app)
        delete m_app.data();
    m_app = nullptr;
    m_bAppOwned = false;
}

std::unique_ptr<char[]> CopyCurrentFolderPath()
{
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    const size_t length = folder ? std::strlen(folder.get()) : 0;
    auto copy = std::make_unique<char[]>(length + 1); // zero-filled
    if (length > 0)
        std::memcpy(copy.get(), folder.get(), length);
    return copy;
}

bool InitZarvo13(void)
{
    return CZarvoLibraryContext::Instance().Start();
}

void TerminateZarvo13(void)
{
    CZarvoLibraryContext::Instance().Terminate();
}

bool EnableRAWDataFileGeneration(bool enable)
{
    CZarvoLibraryContext::Instance().SetRAWDataFileGeneration(enable);
    return enable;
}

bool EnableRAWDataFileSelection(bool enable)
{
    CZarvoLibraryContext::Instance().SetRAWDataFileSelection(enable);
    return enable;
}

int32_t GetZarvoDLLVersion(uint16_t* major, uint16_t* minor, uint16_t* release, uint16_t* build)
{
    if (major)
        *major = ZarvoLibraryVersion::kParts[0];
    if (minor)
        *minor = ZarvoLibraryVersion::kParts[1];
    if (release)
        *release = ZarvoLibraryVersion::kParts[2];
    if (build)
        *build = ZarvoLibraryVersion::kParts[3];
    return 0;
}

intptr_t CreateQtApplication(const char* executablePath)
{
    return CZarvoLibraryContext::Instance().CreateQtApplication(executablePath);
}

void SetQtAppPtr(void* application)
{
    CZarvoLibraryContext::Instance().SetQtApplication(application);
}

int32_t RunQtMsgLoop(void)
{
    return CZarvoLibraryContext::Instance().RunQtMsgLoop();
}

int32_t ExitQtApplication(void)
{
    CZarvoLibraryContext::Instance().ExitQtApplication();
    return 0;
}

void SetUDAQFormDevicePointer(void* hostContext)
{
    CZarvoLibraryContext::Instance().SetHostContext(reinterpret_cast<intptr_t>(hostContext));
}
