// The cytotoxicity program: the reduced framework's constants on libZarvoFynloreBlue.so, the cytotoxicity
// window and the forms the start makes beside it.
#include "UFynlore.h"
#include "UFynlorePrint.h"

#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TASessionMsg.h"
#include "dialogs/TAWait.h"
#include "forms/TFormOwner.h"
#include "reduced/TReducedProgram.h"

#include <memory>

namespace
{
// The forms the start makes beside the window, freed after it.
struct TFynloreForms
{
    std::unique_ptr<TAWait> wait;
    std::unique_ptr<TASessionMsg> sessionMsg;
    std::unique_ptr<TAFCSLogForm> logForm;
    std::unique_ptr<TFormOwner> owner;
    std::unique_ptr<TALogComment> logComment;
};

TFynloreForms& Forms()
{
    static TFynloreForms forms;
    return forms;
}

// The report form's place in the start's order: after the session question, before the log viewer. Its
// names go to the start's trace.
std::unique_ptr<TFormFynlorePrint>& ReportForm()
{
    static std::unique_ptr<TFormFynlorePrint> form;
    return form;
}
QStringList CreateReportForm(TAFynlore& window)
{
    ReportForm() = std::make_unique<TFormFynlorePrint>(window);
    return {QStringLiteral("TFormFynlorePrint")};
}
QStringList FreeReportForm()
{
    ReportForm().reset();
    return {QStringLiteral("TFormFynlorePrint")};
}
} // namespace

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p = ReducedModuleProgram(QStringLiteral("Zarvo Fynlore"),
                                                QStringLiteral("libZarvoFynloreBlue.so"), QStringLiteral("cytotoxicity"));
        // Cells far enough apart that few coincide: a sample's quadrant counts stay those of the recording.
        p.eventRate = 20;
        p.createWindow = [](TACommonZarvo& common) -> QWidget* { return new TAFynlore(common); };
        // Not the window's children: they outlive it, as the start frees them after it.
        p.createProgramForms = [](QWidget& window) {
            auto& fynlore = static_cast<TAFynlore&>(window);
            TFynloreForms& forms = Forms();
            QStringList made;
            forms.wait = std::make_unique<TAWait>();
            made << QStringLiteral("TAWait");
            forms.sessionMsg = std::make_unique<TASessionMsg>();
            made << QStringLiteral("TASessionMsg");
            made << CreateReportForm(fynlore);
            forms.logForm = std::make_unique<TAFCSLogForm>();
            made << QStringLiteral("TAFCSLogForm");
            forms.owner = std::make_unique<TFormOwner>(fynlore);
            forms.logComment = std::make_unique<TALogComment>(*forms.owner);
            made << QStringLiteral("TALogComment");
            return made;
        };
        p.freeProgramForms = [] {
            TFynloreForms& forms = Forms();
            QStringList freed;
            forms.logComment.reset();
            forms.owner.reset();
            freed << QStringLiteral("TALogComment");
            forms.logForm.reset();
            freed << QStringLiteral("TAFCSLogForm") << FreeReportForm();
            forms.sessionMsg.reset();
            freed << QStringLiteral("TASessionMsg");
            forms.wait.reset();
            freed << QStringLiteral("TAWait");
            return freed;
        };
        return p;
    }();
    return program;
}
