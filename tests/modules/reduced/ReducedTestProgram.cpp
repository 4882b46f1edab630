// The reduced framework's test program: the DNA-fragmentation build's constants on the reduced framework and
// a stand-in window.
#include "TReducedTestForm.h"

#include "reduced/TReducedProgram.h"

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p = ReducedModuleProgram(QStringLiteral("Zarvo Reduced Test"),
                                                QStringLiteral("libZarvoMarloBlue.so"),
                                                QStringLiteral("fragmentation"));
        p.createWindow = [](TACommonZarvo& common) -> QWidget* { return new TReducedTestForm(common); };
        return p;
    }();
    return program;
}
