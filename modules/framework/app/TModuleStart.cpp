/*
 * Takes a module program from its command line to its exit code. StartModule sets up folders and
 * common data, shows the splash, checks the library, plugs in a simulated instrument where the
 * environment names one, makes the instrument data module and the window, and runs the event loop.
 * The message forms, splash, window pointer, trace and arguments are shared state that the Module
 * functions hand out. Cleanup hangs on local guard objects, so an early return undoes what was
 * made so far, in reverse order of declaration. A termination signal becomes an ordinary close of
 * the window.
 */
#include "app/TModuleStart.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "app/TALogo.h"
#include "app/TAZarvoMsg.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TTerminateSignal.h"
#include "platform/ZarvoSingleApplication.h"
#include "platform/ZarvoSystem.h"
#include "sim/instruments/ZarvoSimInstrumentEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// The two message forms are made on first use and freed by TStartGuard, so a reference from
// ModuleMsg or ModuleWaitMsg must not be kept beyond the start.
std::unique_ptr<TAZarvoMsg> gMsg;
std::unique_ptr<TAZarvoWaitMsg> gWaitMsg;
std::unique_ptr<TALogo> gSplash;
// Turns null by itself when the window is destroyed, so ModuleMainWindow never hands out a
// dangling pointer.
QPointer<QWidget> gMainWindow;
QStringList gTrace;
QStringList gArguments;

void Trace(const QString& what)
{
    gTrace << what;
}

const char kOneAssay[] = "An assay is already running. You cannot run more than one assay at a time.";

// Step 12, on every way out: the normal cursor, no splash, no message form.
struct TStartGuard
{
    int cursors = 0;

    ~TStartGuard()
    {
        while (cursors-- > 0)
            QApplication::restoreOverrideCursor();
        // Still set here only when the start ended before its window was shown, or the program has
        // no window.
        if (gSplash)
        {
            gSplash->hide();
            gSplash.reset();
        }
        gWaitMsg.reset();
        gMsg.reset();
    }
};
} // namespace

TAZarvoMsg& ModuleMsg()
{
    if (!gMsg)
    {
        gMsg = std::make_unique<TAZarvoMsg>();
        Trace(QStringLiteral("create TAZarvoMsg"));
    }
    return *gMsg;
}

TAZarvoWaitMsg& ModuleWaitMsg()
{
    if (!gWaitMsg)
    {
        gWaitMsg = std::make_unique<TAZarvoWaitMsg>();
        Trace(QStringLiteral("create TAZarvoWaitMsg"));
    }
    return *gWaitMsg;
}

QWidget* ModuleMainWindow()
{
    return gMainWindow;
}

TALogo* ModuleSplash()
{
    return gSplash.get();
}

const QStringList& ModuleStartTrace()
{
    return gTrace;
}

QStringList ModuleArguments()
{
    // Until a start has stored its list, the application object's own arguments answer.
    return gArguments.isEmpty() ? QCoreApplication::arguments() : gArguments;
}

QString ModuleVersionMessage(const TModuleProgram& program)
{
    const uint16_t* v = program.libraryVersion;
    // The two-string arg fills both places in one pass, so a "%2" within the file name would stay
    // as it is.
    return QStringLiteral("Please use %1 version %2 with this executable.")
        .arg(program.libraryFile, QString::asprintf("%d.%d.%d.%d", v[0], v[1], v[2], v[3]));
}

namespace
{
// What each switch a program may honour does, for its usage text.
QString SwitchMeaning(const QString& name)
{
    if (name == QLatin1String("-demo"))
        return QStringLiteral("the simulated instrument, where the machine allows demo mode");
    if (name == QLatin1String("-channels"))
        return QStringLiteral("the instrument's number of channels, N");
    if (name == QLatin1String("-raw"))
        return QStringLiteral("offer to create RAW data files");
    if (name == QLatin1String("-nossc"))
        return QStringLiteral("no side-scatter channel");
    // A switch with no text here, such as "-d", is still listed in the usage, by its name alone.
    return QString();
}

// --help or -h anywhere on the line: the usage on standard output; the program does not start.
bool AnswersHelp(const TModuleProgram& program, int argc, char** argv)
{
    bool asked = false;
    // Starts at 1 to pass over the program name. Unlike the switches, these two are compared with
    // case.
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    if (!asked)
        return false;
    QString text = QStringLiteral("usage: %1").arg(QString::fromLocal8Bit(argc > 0 ? argv[0] : "program"));
    for (const QString& name : program.switches)
        text += name == QLatin1String("-channels") ? QStringLiteral(" [-channels N]") : QStringLiteral(" [%1]").arg(name);
    text += QStringLiteral("\n%1, a program of the suite.%2\n")
                .arg(program.title, program.switches.isEmpty() ? QString()
                                                               : QStringLiteral(" Switches are compared without case."));
    // The width of -10 pads the name on the right to ten columns: "-demo" gets five blanks, so the
    // meanings line up.
    for (const QString& name : program.switches)
        text += QStringLiteral("  %1  %2\n").arg(name, -10).arg(SwitchMeaning(name));
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return true;
}

// A shutdown's close of the window: a dialog's own event loop is ended first (its close answers it as
// cancelled), and the window closes once that loop has returned, as the operator's close would.
void ShutDown(const QPointer<QWidget>& window)
{
    // The window may have been destroyed between the queued call and this turn.
    if (!window)
        return;
    // One modal widget is ended per turn and the rest is queued, so nested dialogs unwind one
    // after another. Closing the window at once could delete it while a dialog's loop is still on
    // the stack above it.
    if (QWidget* modal = QApplication::activeModalWidget())
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, qApp, [window] { ShutDown(window); });
        return;
    }
    // invokeMethod gives false when the window's class has no invokable CloseForShutdown; the
    // plain close then serves.
    if (!QMetaObject::invokeMethod(window, "CloseForShutdown"))
        window->close();
}

// SIGTERM and SIGINT close the window as its close does (the data files closed, nothing left as a kill
// leaves it), instead of ending the process where it stands. Each start's window gets its own notifier.
std::unique_ptr<QSocketNotifier> CloseOnTerminate(QWidget* window)
{
    std::unique_ptr<QSocketNotifier> notifier = TTerminateSignal::notifier();
    // The window is the context object, so the connection ends with it. The drain comes first
    // because a socket notifier fires again as long as unread data waits.
    if (notifier)
        QObject::connect(notifier.get(), &QSocketNotifier::activated, window,
                         [target = QPointer<QWidget>(window)]
                         {
                             TTerminateSignal::drain();
                             ShutDown(target);
                         });
    return notifier;
}
} // namespace

int StartModule(const TModuleProgram& program, int argc, char** argv)
{
    // Answered before a QApplication is made here, so the usage can be printed without a display.
    if (AnswersHelp(program, argc, argv))
        return 0;
    gTrace.clear();
    // Declared ahead of the guards and so destroyed after them: widgets must be gone before the
    // application object. It stays null when a host has already made one.
    std::unique_ptr<QApplication> ownApp;
    if (!qApp)
    {
        // QApplication takes argc by reference and removes the options it handles itself, such as
        // "-style", so the list built below holds what is left.
        ownApp = std::make_unique<QApplication>(argc, argv);
        installFontSubstitutes();
    }
    const QStringList arguments = [&]
    {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    gArguments = arguments;
    // Relative names of the program's files are its own folder's.
    QDir::setCurrent(ZarvoSystem::ProgramFolder());
    TModuleFolders folders = TModuleFolders::OfProgram();
    SetModuleFolders(folders);
    QStringList failed;
    // Failures are only collected here, as the event log comes with the common data module further
    // down.
    folders.MakeFolders(&failed);

    // 1
    TStartGuard guard;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    guard.cursors = 1;
    // 2
    struct TCommonOff
    {
        // Declared before common, so it runs after common's destructor and the trace line follows
        // the actual freeing.
        ~TCommonOff() { Trace(QStringLiteral("free TACommonZarvo")); }
    } commonOff;
    auto common = std::make_unique<TACommonZarvo>();
    Trace(QStringLiteral("create TACommonZarvo"));
    for (const QString& folder : failed)
        common->EventLog().LogError(QStringLiteral("Cannot create the folder %1.").arg(folder));
    // The core writes the host's name and version into its data sets.
    QCoreApplication::setApplicationName(program.title);
    if (!common->VersionInfo.ProductVersion.isEmpty())
        QCoreApplication::setApplicationVersion(common->VersionInfo.ProductVersion);
    // 3
    gSplash = std::make_unique<TALogo>(nullptr, program.splashLabel ? program.splashLabel : TALogo::kLabelColour);
    Trace(QStringLiteral("create TALogo"));
    gSplash->ShowAndPaint();
    // 4
    QGuiApplication::setApplicationDisplayName(program.title);
    // 5: the forms that exist, in their order.
    ModuleMsg();
    ModuleWaitMsg();
    // Runs before the library is checked, so these forms must not need a resolved function or a
    // driver.
    if (program.createStartForms)
        for (const QString& form : program.createStartForms())
            Trace(QStringLiteral("create ") + form);
    // Runs after the instrument data module has gone but before the common one, so the program's
    // forms may still use the common module while they are freed.
    struct TProgramFormsOff
    {
        const TModuleProgram& program;
        ~TProgramFormsOff()
        {
            if (program.freeProgramForms)
                for (const QString& form : program.freeProgramForms())
                    Trace(QStringLiteral("free ") + form);
        }
    } programFormsOff{program};

    int result = 0;
    TZarvoCore& core = TZarvoCore::Instance();
    core.SetLog(&common->EventLog());
    // The core lives as long as the process, the log only as long as common. Clearing the pointer
    // first keeps the core from logging into a freed object.
    struct TLogOff
    {
        TZarvoCore& core;
        ~TLogOff() { core.SetLog(nullptr); }
    } logOff{core};
    // The program's own functions are asked for only once the framework's are resolved, so the
    // message lists one group or the other, not both.
    if (program.libraryFile.isEmpty())
    {
        // A program without a build: its window alone.
    }
    else if (QStringList missing; (!core.IsResolved() && !core.Resolve(&missing)) ||
                                  (program.missingOwnFunctions && !(missing = program.missingOwnFunctions()).isEmpty()))
    {
        std::fprintf(stderr, "%s\n", qPrintable(TZarvoCore::MissingText(program.libraryFile, missing)));
        ModuleMsg().ShowMsg(TZarvoCore::MissingText(program.libraryFile, missing));
        return 1;
    }
    else
    {
        // 6
        uint16_t parts[4] = {};
        core.LibraryVersion(parts);
        if (program.checkLibraryVersion && !std::equal(parts, parts + 4, program.libraryVersion))
        {
            ModuleMsg().ShowMsg(ModuleVersionMessage(program));
            return 1;
        }
        // 7
        const QByteArray path = QCoreApplication::applicationFilePath().toLocal8Bit();
        // The path is held in a named variable so that its bytes outlive the call. Only -1 counts
        // as a refusal.
        if (core.Table().CreateQtApplication(path.constData()) == -1)
        {
            ModuleMsg().ShowMsg(QLatin1String(kOneAssay));
            return 1;
        }
    }

    // The simulated instrument the environment names, before the instrument data module looks for one.
    CZarvoRunSim::Config simDefaults;
    simDefaults.channels = program.channels;
    simDefaults.populations = program.populations;
    QString simError;
    // Declared ahead of hard and so destroyed after it: the driver shuts down while the simulated
    // instrument still exists.
    std::unique_ptr<ZarvoSimInstrumentEnvironment::TPlugged> sim =
        ZarvoSimInstrumentEnvironment::PlugFromEnvironment(simDefaults, &simError);
    if (!simError.isEmpty())
    {
        std::fprintf(stderr, "%s\n", qPrintable(simError));
        ModuleMsg().ShowMsg(simError);
        return 1;
    }

    // 8
    std::unique_ptr<THard> hard;
    // Holds a reference because hard is filled only later. The reset precedes the trace, and a
    // module that was never made leaves no "free THard".
    struct THardOff
    {
        std::unique_ptr<THard>& hard;
        ~THardOff()
        {
            if (hard)
            {
                hard.reset();
                Trace(QStringLiteral("free THard"));
            }
        }
    } hardOff{hard};
    if (!program.libraryFile.isEmpty())
    {
        hard = program.createHard ? program.createHard(program.title, arguments, program.switches)
                                  : std::make_unique<THard>(program.title, arguments, program.switches);
        Trace(QStringLiteral("create THard"));
        if (gSplash)
            gSplash->repaint();
        // Looked at before the driver handle, so a failed creation is not reported a second time
        // as a missing driver.
        if (hard->CreateFailed)
            return 1;
        if (InstrumentDriver() == 0)
        {
            if (hard->AnotherAssayRuns)
            {
                ModuleMsg().ShowMsg(QLatin1String(kOneAssay));
                return 1;
            }
            // No other assay holds the instrument: the driver itself failed, which the log must keep.
            const QString text = QStringLiteral("The instrument driver could not be started.");
            common->EventLog().LogError(text);
            ModuleMsg().ShowMsg(program.noDriverMessage.isEmpty() ? text : program.noDriverMessage);
            return 1;
        }
        // 9: the switch compared without case, as the instrument data module compares it.
        bool channelsGiven = false;
        // A "-Channels 4" counts as given, so the 8 below is not set over the number asked for.
        // The first argument, the program name, is skipped.
        if (program.Reads(QStringLiteral("-channels")))
            for (const QString& argument : arguments.mid(1))
                channelsGiven = channelsGiven || argument.toLower() == QLatin1String("-channels");
        if (program.defaultChannels && !hard->IsConnected() && !channelsGiven)
            core.Table().ZarvoInstrumentDriver_SetNumChannelsSupported(InstrumentDriver(), 8);
    }

    // 10
    if (program.createWindow)
    {
        QWidget* window = program.createWindow(*common);
        Trace(QStringLiteral("create ") + QString::fromLatin1(window->metaObject()->className()));
        gMainWindow = window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(program.title);
        if (hard && hard->OneInstance)
            hard->OneInstance->setActivationWindow(window);
        if (program.createProgramForms)
            for (const QString& form : program.createProgramForms(*window))
                Trace(QStringLiteral("create ") + form);
        // 11
        if (gSplash)
        {
            gSplash->hide();
            gSplash.reset();
        }
        // The count falls with each restore, so the guard finds 0 later and does not restore a
        // cursor that a host had set before this start.
        while (guard.cursors > 0)
        {
            QApplication::restoreOverrideCursor();
            --guard.cursors;
        }
        window->show();
        // Only the assay window's accepted close ends the loop.
        const bool quitOnLast = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        // With WA_DeleteOnClose an accepted close deletes the window, and its destroyed signal
        // ends the loop with 0. A refused close deletes nothing, and the loop runs on.
        QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
        // Held by name until the block ends; an unnamed result would be deleted at once and the
        // signals would go unanswered.
        const std::unique_ptr<QSocketNotifier> terminate = CloseOnTerminate(window);
        result = QApplication::exec();
        // A host that made the application object gets its own setting back.
        QApplication::setQuitOnLastWindowClosed(quitOnLast);
        // After a normal close the pointer is null and this does nothing. It matters when
        // something else ended the loop with the window still alive.
        delete gMainWindow.data();
        Trace(QStringLiteral("free main window"));
    }
    // Still 0 for a program without createWindow, which runs no event loop here.
    return result;
}
