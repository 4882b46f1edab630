/*
 * Opens and closes the program's link to the instrument library and answers the library's request
 * for a RAW file. The constructor first looks for another copy of the program; only without one
 * does DataModuleCreate open a driver, trying the real instrument and falling back to a detached
 * driver for analysis or demo mode. The driver handle, the connected flag and the current THard
 * are file-wide variables, which the static callback also relies on. One path check serves both
 * the file dialog and answers given through the dialog seam.
 */
#include "app/THard.h"

#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSingleApplication.h"
#include "platform/ZarvoSystem.h"
#include "vcl/TVclDialogs.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <QFile>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ZarvoHandle gInstrumentDriver = 0;
bool gConnected = false;
THard* gHard = nullptr;

const char kDialogTitle[] = "Select a RAW Data File";

// Whether a process other than this one holds the library's instance marker. A refused probe alone
// cannot tell: this process's library keeps the marker when it started but made no driver. flock's
// holders are listed in /proc/locks by the inode of the marker's file.
bool MarkerHeldByAnotherProcess(const QString& name)
{
    // flock refuses a second open of the same file even within one process, so a refusal here may
    // come from this process's own library.
    CZarvoInstanceMarker probe(name);
    if (probe.Acquire())
        return false;
    struct stat info
    {
    };
    const QString path =
        ZarvoIpc::RuntimeFolder() + QLatin1Char('/') + ZarvoIpc::Key(name) + QStringLiteral(".lock");
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 ||
        !locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return true; // cannot tell: someone else
    // The colon keeps a longer number from matching: inode 5678 is looked for as ":5678", which
    // "08:01:15678" does not end with.
    const QByteArray inode = ':' + QByteArray::number(qulonglong(info.st_ino));
    bool listed = false;
    for (const QByteArray& line : locks.readAll().split('\n'))
    {
        // In "12: FLOCK ADVISORY WRITE 4321 08:01:5678 0 EOF" field 4 is the process and field 5
        // ends in the inode. A waiter's line has "->" in field 1 and is passed over.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "1: FLOCK ADVISORY WRITE pid major:minor:inode start end"
        if (fields.size() < 6 || fields[1] != "FLOCK" || !fields[5].endsWith(inode))
            continue;
        listed = true;
        if (fields[4].toLongLong() != qint64(::getpid()))
            return true;
    }
    // No foreign holder was found: if this process is listed, it is the holder; if nobody is, the
    // refusal is put down to someone else.
    return !listed;
}

ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// A warning owned by the dialog and captioned with its title, through the dialog seam.
void Warn(QWidget* owner, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = text;
    request.buttons = {QStringLiteral("OK")};
    TDialogRunner::exec(box, request);
}
} // namespace

// Hands out the variable itself: a handle written through it is the one later library calls here
// use and ~THard destroys. 0 means no driver.
ZarvoHandle& InstrumentDriver()
{
    return gInstrumentDriver;
}

bool& Connected()
{
    return gConnected;
}

TRAWFileDialog::TRAWFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("dlgOpenRAWFile"));
    setWindowTitle(QLatin1String(kDialogTitle));
    setDefaultSuffix(QStringLiteral("RAW"));
    setNameFilters(Vcl::QtNameFilters(QStringLiteral("RAW Data File(*.RAW)|*.raw")));
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that accept() decides; it has no read-only box to hide and keeps the folder.
    setOptions(QFileDialog::DontUseNativeDialog);
    setSizeGripEnabled(true);
}

// Only an existing regular file is checked here; a folder or an unknown name goes on to
// QFileDialog, which opens the one and reports the other.
void TRAWFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (CanClose && !files.isEmpty() && QFileInfo(files.first()).isFile() && !CanClose(files.first()))
        return; // stays open
    QFileDialog::accept();
}

// The delegated constructor has finished before DataModuleCreate runs, so if that throws, the
// destructor still runs and releases a driver already made.
THard::THard(const QString& title, const QStringList& arguments, const QStringList& switches)
    : THard(title, TOwnStart{})
{
    if (!AlreadyRunning)
        DataModuleCreate(arguments, switches);
}

THard::THard(const QString& title, TOwnStart)
{
    // Set before any driver call, since SelectRAWFile finds its dialog through this pointer. It
    // holds one THard at a time: a new one replaces it, and the destructor clears it without a
    // check.
    gHard = this;
    dlgOpenRAWFile.CanClose = [this](const QString& path) { return OnCanCloseRAWFileDlg(path); };
    // One copy of the program: a second raises the first and ends.
    OneInstance = std::make_unique<CZarvoSingleApplication>(title);
    if (OneInstance->isRunning())
    {
        OneInstance->sendMessage(QString(), kRaiseTimeoutMs);
        ModuleMsg().ShowMsg(QStringLiteral("%1 is already running.").arg(title));
        AlreadyRunning = true;
        CreateFailed = true;
    }
}

THard::~THard()
{
    if (gInstrumentDriver != 0)
    {
        Core().ZarvoInstrumentDriverTivan_Shutdown(gInstrumentDriver);
        Core().DestroyZarvoInstrumentDriverTivan(gInstrumentDriver);
        gInstrumentDriver = 0;
    }
    gConnected = false;
    // The check covers a table whose entry is null. The callback is taken back while gHard and its
    // dialog still exist.
    if (Core().ZarvoRunDriver_RegisterGetRAWFileNameCallback)
        Core().ZarvoRunDriver_RegisterGetRAWFileNameCallback(nullptr);
    gHard = nullptr;
}

THard* THard::Instance()
{
    return gHard;
}

// The order of the steps matters: the callback is in place before a driver exists, the detached
// driver is made only when step 5 leaves the handle at 0, and the command-line options come last
// because they apply to whichever driver remains.
void THard::DataModuleCreate(const QStringList& arguments, const QStringList& switches)
{
    auto& core = Core();
    // 1
    core.ZarvoRunDriver_RegisterGetRAWFileNameCallback(&THard::SelectRAWFile);
    CreateFailed = false;
    ConnectedAtStart = false;
    // Demo mode needs three things: the caller lists the switch, the machine settings allow it,
    // and the command line has it in any letter case. mid(1) passes over the program's name.
    DemoMode = false;
    // 2
    if (switches.contains(QLatin1String("-demo")) && IsDemoModeAllowed())
        for (const QString& argument : arguments.mid(1))
            if (argument.toLower() == QLatin1String("-demo"))
            {
                DemoMode = true;
                break;
            }
    // 3: no driver. Only another holder of the library's instance marker makes that the one-assay case.
    gConnected = false;
    gInstrumentDriver = core.CreateZarvoInstrumentDriverTivan96();
    if (gInstrumentDriver == 0)
    {
        // A zero handle alone does not say why; the marker check tells an assay in another process
        // from other reasons.
        AnotherAssayRuns = MarkerHeldByAnotherProcess(QStringLiteral("mumlpyeq01"));
        return;
    }
    // 4
    gConnected = core.ZarvoInstrumentDriverTivan_CanConnect(gInstrumentDriver);
    if (gConnected)
    {
        // Both calls return 0 for success, and Initialize is tried only after Connect succeeded.
        if (core.ZarvoInstrumentDriverTivan_Connect(gInstrumentDriver) != 0)
            gConnected = false;
        else if (core.ZarvoInstrumentDriverTivan_Initialize(gInstrumentDriver) != 0)
            gConnected = false;
    }
    // 5
    auto dropPlateDriver = [&]
    {
        core.ZarvoInstrumentDriverTivan_Shutdown(gInstrumentDriver);
        core.DestroyZarvoInstrumentDriverTivan(gInstrumentDriver);
        gInstrumentDriver = 0;
    };
    // Demo mode gives up even a connected instrument. Otherwise IsConnected decides, and passes
    // the state to OnStatus as it does.
    if (DemoMode)
        dropPlateDriver();
    else if (IsConnected())
        ConnectedAtStart = true;
    else
    {
        ModuleMsg().ShowMsg(QStringLiteral(
            "The instrument appears to be either off or not connected. You can run in Analysis mode only."));
        dropPlateDriver();
    }
    // 6
    if (gInstrumentDriver == 0)
    {
        gInstrumentDriver = core.CreateZarvoInstrumentDriverDetached();
        if (gInstrumentDriver == 0)
        {
            CreateFailed = true;
            return;
        }
        gConnected = core.ZarvoInstrumentDriverTivan_CanConnect(gInstrumentDriver);
        // RAW file selection is switched on for demo mode and off for analysis mode.
        core.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(gInstrumentDriver, DemoMode);
        if (gConnected)
        {
            if (core.ZarvoInstrumentDriverTivan_Connect(gInstrumentDriver) != 0)
            {
                ModuleMsg().ShowMsg(QStringLiteral("Error trying to connect to instrument."));
                CreateFailed = true;
                return;
            }
            core.ZarvoInstrumentDriverTivan_Initialize(gInstrumentDriver);
            gConnected = false; // the detached instrument never counts as connected
        }
    }
    // 7
    bool noSideScatter = false;
    for (qsizetype i = 1; i < arguments.size(); ++i)
    {
        const QString argument = arguments[i].toLower();
        if (argument == QLatin1String("-channels") && switches.contains(QLatin1String("-channels")))
        {
            // Past the end, value gives an empty string, which toInt turns into 0: "-channels 5"
            // is applied, while "-channels 7" or a bare "-channels" leaves the driver as it was.
            const int channels = arguments.value(i + 1).trimmed().toInt();
            if (channels == 3 || channels == 4 || channels == 5 || channels == 6 || channels == 8)
                core.ZarvoInstrumentDriver_SetNumChannelsSupported(gInstrumentDriver, channels);
        }
        else if (argument == QLatin1String("-nossc") && switches.contains(QLatin1String("-nossc")))
            noSideScatter = true;
    }
    if (noSideScatter)
        core.ZarvoInstrumentDriver_SetSideScatterState(gInstrumentDriver, false);
    // 8
    FlowConstant = 0.0995f;
    HardwareCode.clear();
    SerialNumber = QStringLiteral("N/A");
}

bool THard::IsDemoModeAllowed()
{
    // A missing file or entry reads as an empty string and so forbids demo mode; "Allowed" must
    // match in letter case too.
    const QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
    return machine.value(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode")).toString() ==
           QLatin1String("Allowed");
}

// Reports the stored flag without asking the instrument, and notifies OnStatus on each call even
// when nothing changed.
bool THard::IsConnected()
{
    if (OnStatus)
        OnStatus(gConnected);
    return gConnected;
}

bool THard::IsSampleLoaderUp() const
{
    auto& core = Core();
    // A status of 0 or less counts as not up, and one switch above 0 is enough.
    return core.ZarvoRunDriver_GetSwitchStatus(gInstrumentDriver, 0) > 0 ||
           core.ZarvoRunDriver_GetSwitchStatus(gInstrumentDriver, 1) > 0;
}

QString THard::GetFirmwareVersion() const
{
    char buffer[40] = {};
    if (Core().ZarvoInstrumentDriverTivan_GetFirmwareVersion(gInstrumentDriver, buffer,
                                                             int32_t(sizeof buffer)) != 0)
        return QString();
    // Ends the text even if the library fills all 40 bytes, at the cost of the last one.
    buffer[sizeof buffer - 1] = '\0';
    return QString::fromLatin1(buffer);
}

int THard::GetFSCGain() const
{
    int32_t gain = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPDGain(gInstrumentDriver, 0, &gain) != 0)
        return 0;
    return gain;
}

void THard::SetFSCGain(int step) const
{
    // A step outside 1 to 8 becomes 4, and so does the 0 that GetFSCGain returns after a failed
    // read.
    if (step < 1 || step > 8)
        step = 4;
    Core().ZarvoRunDriverDriverTivan_SetPDGain(gInstrumentDriver, 0, step);
}

bool THard::SelectRAWFile(intptr_t, char* buffer)
{
    // The library gives no host pointer: the module is reached program-wide.
    THard* hard = gHard;
    if (!hard || !buffer)
        return false;
    TRAWFileDialog& dialog = hard->dlgOpenRAWFile;
    // The buffer brings in the proposed path and takes out the chosen one; strnlen stops at its
    // size if no terminator is found. It is left unchanged when false is returned.
    const QString proposed = QString::fromLocal8Bit(buffer, qsizetype(strnlen(buffer, kPathBufferSize)));
    const QFileInfo info(proposed);
    if (!proposed.isEmpty())
    {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    QString chosen;
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::OpenFile;
    request.title = dialog.windowTitle();
    request.text = proposed;
    request.filter = dialog.nameFilters().join(QStringLiteral(";;"));
    request.buttons = {QStringLiteral("Open"), QStringLiteral("Cancel")};
    request.defaultResult = 0;
    for (;;)
    {
        // An answer refused in the last round must not be taken for this round's.
        request.answer.clear();
        if (TDialogRunner::ask(dialog, request) != QDialog::Accepted)
            return false;
        // A user's choice passed accept()'s check (and passes it again); an answer through the seam passes
        // the same check here, and a refused one is asked again.
        chosen = request.answer.isEmpty() ? dialog.selectedFiles().value(0) : request.answer;
        if (hard->OnCanCloseRAWFileDlg(chosen))
            break;
    }
    const QByteArray bytes = chosen.toLocal8Bit();
    if (bytes.size() > kPathBufferSize - 1)
        return false; // refused in the dialog already
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

// The length is checked first, so an overlong path is not handed to the library. Bytes of the
// local encoding count, not characters: in UTF-8 an umlaut takes two. One byte is kept for the
// terminator.
bool THard::OnCanCloseRAWFileDlg(const QString& path)
{
    const QString title = dlgOpenRAWFile.windowTitle();
    // A longer path would be cut in the library's buffer and so name another file.
    if (path.toLocal8Bit().size() > kPathBufferSize - 1)
    {
        Warn(&dlgOpenRAWFile, title, QStringLiteral("The file path is too long."));
        return false;
    }
    if (!Core().ZarvoInstrumentDriver_CanUseThisRAWFile(gInstrumentDriver, path.toLocal8Bit().constData()))
    {
        Warn(&dlgOpenRAWFile, title, OldFormatText(path));
        return false;
    }
    return true;
}

QString THard::OldFormatText(const QString& path)
{
    return QFileInfo(path).fileName() + QStringLiteral(" is in the old format.") + QStringLiteral("\r\n") +
           QStringLiteral("Please select another RAW file.");
}
