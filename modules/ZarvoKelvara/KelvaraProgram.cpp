// The quantitation program's constants: its title, its build, the switches it reads and its own start.
#include "UKelvara.h"
#include "UKelvaraWorklistPrint.h"

#include "app/TModuleStart.h"
#include "older/TOlderFramework.h"
#include "worklist/TWorklistFields.h"

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p;
        p.title = QStringLiteral("Zarvo Kelvara\u2122");
        p.libraryFile = QStringLiteral("libZarvoKelvara.so");
        p.libraryVersion[0] = 5;
        p.libraryVersion[1] = 2;
        p.libraryVersion[2] = 0;
        p.libraryVersion[3] = 2;
        p.populations = QStringLiteral("expression");
        p.channels = 6;
        // The demo recording: Adjust Settings and a worklist of three samples of 5,000 events take some 18,500
        // cells; at 100 a second (170 particles/uL, a third of the warning limit) under 2 % arrive together.
        p.eventRate = 100;
        p.recordingPulses = 20000;
        // No preset data file, worklist or settings file, and no channel count from the command line.
        p.switches = {QStringLiteral("-demo"), QStringLiteral("-nossc")};
        p.defaultChannels = false;
        p.createStartForms = [] {
            SetWorklistVersionTable(&OlderFramework::WorklistVersionTable());
            SetTrovlaneBuildPolicy(Kelvara::WorklistPagePolicy());
            Kelvara::InstallWorklistReportFill();
            return QStringList();
        };
        p.createWindow = [](TACommonZarvo& common) { return new TAKelvara(common); };
        return p;
    }();
    return program;
}
