// The five-parameter program's constants: its title, its build, the demo recordings' populations, the
// switches it reads and the worklist fields of the older build.
#include "U5ParamSolvanePlus.h"

#include "TSolvanePlusCore.h"

#include "app/TModuleStart.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "older/TOlderFramework.h"
#include "worklist/TWorklistFields.h"

#include <QCoreApplication>

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p;
        p.title = QStringLiteral("Zarvo SolvanePlus");
        p.libraryFile = QStringLiteral("libZarvoSolvanePlus20.so");
        p.checkLibraryVersion = false;
        p.populations = QStringLiteral("expression");
        p.channels = 5;
        // The demo recording: Adjust Settings and a worklist of three samples of 5,000 events take some 18,500
        // cells; at 100 a second (170 particles/uL, a third of the warning limit) under 2 % arrive together.
        p.eventRate = 100;
        p.recordingPulses = 20000;
        // "-channels" is read here, at its first occurrence only; no data file, worklist or settings file.
        p.switches = {QStringLiteral("-demo")};
        p.defaultChannels = false;
        p.createStartForms = [] {
            SetWorklistVersionTable(&OlderFramework::WorklistVersionTable());
            return QStringList();
        };
        p.createWindow = [](TACommonZarvo& common) -> QWidget* {
            if (const int channels = SolvanePlus::ChannelsSwitch(ModuleArguments()); channels && InstrumentDriver())
                TZarvoCore::Instance().Table().ZarvoInstrumentDriver_SetNumChannelsSupported(InstrumentDriver(), channels);
            return new TA5ParamSolvanePlus(common);
        };
        return p;
    }();
    return program;
}
