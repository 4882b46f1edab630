// The DNA-fragmentation program: the reduced framework's constants on libZarvoMarloBlue.so and the
// DNA-fragmentation window.
#include "UMarlo.h"

#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TASessionMsg.h"
#include "forms/TFormOwner.h"
#include "reduced/TReducedProgram.h"

#include <memory>

namespace
{
// The program's forms besides the window, from its creation to the end of the run.
struct TMarloForms
{
    std::unique_ptr<TASessionMsg> sessionMsg;
    std::unique_ptr<TAFCSLogForm> logForm;
    std::unique_ptr<TFormOwner> owner;
    std::unique_ptr<TALogComment> logComment;
};

TMarloForms& Forms()
{
    static TMarloForms forms;
    return forms;
}
} // namespace

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p = ReducedModuleProgram(QStringLiteral("Zarvo Marlo"), QStringLiteral("libZarvoMarloBlue.so"),
                                                QStringLiteral("fragmentation"));
        // Cells far enough apart that few coincide: a sample's counts per marker stay those of the recording.
        p.eventRate = 50;
        p.splashLabel = qRgb(255, 0, 0);
        p.createWindow = [](TACommonZarvo& common) -> QWidget* { return new TAMarlo(common); };
        // The report form is the window's; the others outlive it.
        p.createProgramForms = [](QWidget& window) {
            auto& marlo = static_cast<TAMarlo&>(window);
            TMarloForms& forms = Forms();
            forms.sessionMsg = std::make_unique<TASessionMsg>();
            marlo.PrintForm();
            forms.logForm = std::make_unique<TAFCSLogForm>();
            forms.owner = std::make_unique<TFormOwner>(marlo);
            forms.logComment = std::make_unique<TALogComment>(*forms.owner);
            return QStringList{QStringLiteral("TASessionMsg"), QStringLiteral("TFormMarloPrint"),
                               QStringLiteral("TAFCSLogForm"), QStringLiteral("TALogComment")};
        };
        p.freeProgramForms = [] {
            TMarloForms& forms = Forms();
            forms.logComment.reset();
            forms.owner.reset();
            forms.logForm.reset();
            forms.sessionMsg.reset();
            return QStringList{QStringLiteral("TALogComment"), QStringLiteral("TAFCSLogForm"),
                               QStringLiteral("TASessionMsg")};
        };
        return p;
    }();
    return program;
}
