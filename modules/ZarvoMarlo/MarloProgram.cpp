// The DNA-fragmentation program: the reduced framework's constants on libZarvoMarloBlue.so and the
// DNA-fragmentation window.
#include "UMarlo.h"

#include "reduced/TReducedProgram.h"

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p = ReducedModuleProgram(QStringLiteral("Zarvo Marlo"), QStringLiteral("libZarvoMarloBlue.so"),
                                                QStringLiteral("fragmentation"));
        // Cells far enough apart that few coincide: a sample's counts per marker stay those of the recording.
        p.eventRate = 50;
        // Samples go on in the recording where the last acquisition stopped: Adjust Settings and two samples of
        // 2,000 events take some 5,700 cells, so that no sample plays a cell twice.
        p.recordingPulses = 7000;
        p.splashLabel = qRgb(255, 0, 0);
        p.createWindow = [](TACommonZarvo& common) -> QWidget* { return new TAMarlo(common); };
        p.missingOwnFunctions = [] {
            return TAMarlo::BuildFactory() ? QStringList() : QStringList{QLatin1String(TAMarlo::kFactoryName)};
        };
        // The report form is the window's; the others outlive it.
        SetReducedProgramForms(p, false, [](QWidget& window) {
            static_cast<TAMarlo&>(window).PrintForm();
            return QStringList{QStringLiteral("TFormMarloPrint")};
        });
        return p;
    }();
    return program;
}
