// What a module program is (its constants) and its start: folders, common data module, splash, message
// forms, the library's version and one-assay checks, the instrument data module, the assay window, run
// until the window closes.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TACommonZarvo;
class TAZarvoMsg;
class TAZarvoWaitMsg;
class THard;
class TALogo;

struct TModuleProgram
{
    QString title;                   // "Zarvo SolvanePro"
    QString libraryFile;             // "libZarvoSolvanePro.so"; empty: the program needs no build
    uint16_t libraryVersion[4] = {}; // the build's version the program needs
    bool checkLibraryVersion = true; // an older build's program takes the build it finds
    QString populations;             // the demo recordings' cell populations (zarvo_rawgen's names)
    int channels = 8;                // the demo recordings' channels
    int sampleRate = 0;              // the demo recordings' samples per second; 0: the generator's
    double eventRate = 0;            // the demo recordings' cells per second; 0: the generator's
    // The demo recordings' cells: more than a sample of 5,000 events takes, and more than the program's
    // scripts take in one run, so that no sample counts a replayed cell (playback reaching the end says so).
    int recordingPulses = 6000;
    QRgb splashLabel = 0;            // the splash's label colour; 0: the usual
    // The functions of the program's own build (beyond the framework's) that the loaded library lacks, empty
    // when it has them all: a library of another build stops the start with their names instead of the
    // dynamic loader failing without a word. None: the framework's functions only.
    std::function<QStringList()> missingOwnFunctions;
    // What the program says when its instrument driver cannot be made and no other assay holds the
    // instrument ("Unable to run this assay"); empty: the framework's own text.
    QString noDriverMessage;
    std::function<QWidget*(TACommonZarvo&)> createWindow;
    // The command-line switches the program reads; a build without one leaves it out.
    QStringList switches{QStringLiteral("-demo"), QStringLiteral("-channels"), QStringLiteral("-nossc"),
                         QStringLiteral("-d"),    QStringLiteral("-w"),        QStringLiteral("-s")};

    bool Reads(const QString& option) const { return switches.contains(option); }

    // A build's own start: whether an instrument that is not connected is told 8 channels, the forms
    // it makes with the message forms (before the library is checked) and after its window, and their
    // freeing once the window has gone. Each names what it made and freed for ModuleStartTrace.
    bool defaultChannels = true;
    std::function<QStringList()> createStartForms;
    std::function<QStringList(QWidget& window)> createProgramForms;
    std::function<QStringList()> freeProgramForms;
    // The instrument data module of a build whose instrument starts otherwise; none: THard's own start.
    std::function<std::unique_ptr<THard>(const QString& title, const QStringList& arguments,
                                         const QStringList& switches)>
        createHard;
};

// The program's one call of main(); an existing application object is used, else one is made.
int StartModule(const TModuleProgram& program, int argc, char** argv);

// The program-wide forms and modules, while the program runs.
TAZarvoMsg& ModuleMsg();
TAZarvoWaitMsg& ModuleWaitMsg();
QWidget* ModuleMainWindow();
TALogo* ModuleSplash();

// "Please use libZarvoSolvanePro.so version 2.2.1.4 with this executable."
QString ModuleVersionMessage(const TModuleProgram& program);

// The program's own command line, as StartModule was given it: a host that made the application object
// itself (the script runner) has other arguments of its own.
QStringList ModuleArguments();

// Each form and module the start creates and frees, in order ("create TAZarvoMsg", "free THard" ...),
// for the start's tests; cleared when a start begins.
const QStringList& ModuleStartTrace();
