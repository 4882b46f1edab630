// The protein-expression program's constants: its title, its build and the demo recordings' populations.
#include "USallowmar.h"

#include "app/TModuleStart.h"

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p;
        p.title = QStringLiteral("Zarvo SolvanePro");
        p.libraryFile = QStringLiteral("libZarvoSolvanePro.so");
        p.libraryVersion[0] = 2;
        p.libraryVersion[1] = 2;
        p.libraryVersion[2] = 1;
        p.libraryVersion[3] = 4;
        p.populations = QStringLiteral("expression");
        p.channels = 8;
        // Adjust Settings and three samples of 5,000 events take some 18,500 cells; at 100 a second under
        // 2 % of them arrive together with another.
        p.eventRate = 100;
        p.recordingPulses = 20000;
        p.createWindow = [](TACommonZarvo& common) { return new TASallowmar(common); };
        return p;
    }();
    return program;
}
