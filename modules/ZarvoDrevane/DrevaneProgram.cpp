// The apoptosis-enzyme program's constants: its title, its build, the demo recordings' populations and the
// worklist fields it exchanges with its build.
#include "UDrevane.h"

#include "app/TModuleStart.h"
#include "editor/ITrovlaneHost.h"
#include "older/TOlderFramework.h"
#include "worklist/TWorklistFields.h"

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p;
        p.title = QStringLiteral("Zarvo Drevane");
        p.libraryFile = QStringLiteral("libZarvoDrevane.so");
        p.libraryVersion[0] = 1;
        p.libraryVersion[1] = 3;
        p.libraryVersion[2] = 1;
        p.libraryVersion[3] = 3;
        p.populations = QStringLiteral("apoptosis");
        p.channels = 6;
        // The demo recording: Adjust Settings and a worklist of three samples of 5,000 events take some 18,500
        // cells; at 100 a second (170 particles/uL, a third of the warning limit) under 2 % arrive together.
        p.eventRate = 100;
        p.recordingPulses = 20000;
        p.createStartForms = [] {
            // Record version as read, no timeouts and no clean kind: the quantitation build's fields.
            SetWorklistVersionTable(&OlderFramework::WorklistVersionTable());
            // Five wash-tube pairs: another program's code shows "Default Tubes".
            TTrovlaneBuildPolicy policy = TrovlaneBuildPolicy();
            policy.WashTubes.clear();
            for (const OlderFramework::TWashTubeCode& code : OlderFramework::WashTubeCodes())
                policy.WashTubes.push_back({code.Text, code.Code});
            SetTrovlaneBuildPolicy(policy);
            return QStringList();
        };
        p.createWindow = [](TACommonZarvo& common) { return new TADrevane(common); };
        return p;
    }();
    return program;
}
