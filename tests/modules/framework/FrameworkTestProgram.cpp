// The framework test program: the protein-expression program's constants and a stand-in window; with
// ZARVO_FRAMEWORK_STANDIN=device the stand-in is a device form with its loader frame and worklist page.
#include "TFrameworkDeviceForm.h"
#include "TFrameworkTestForm.h"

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
        p.createWindow = [](TACommonZarvo& common) -> QWidget*
        {
            if (qEnvironmentVariable("ZARVO_FRAMEWORK_STANDIN") == QLatin1String("device"))
                return new TFrameworkDeviceForm(common);
            return new TFrameworkTestForm(common);
        };
        return p;
    }();
    return program;
}
