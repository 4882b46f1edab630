// The cytotoxicity program: the reduced framework's constants on libZarvoFynloreBlue.so, the cytotoxicity
// window and the forms the start makes beside it.
#include "TFynloreCore.h"
#include "UFynlore.h"
#include "UFynlorePrint.h"

#include "reduced/TReducedProgram.h"

#include <memory>

namespace
{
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
        // Samples go on in the recording where the last acquisition stopped: Adjust Settings and two samples of
        // 2,000 events take some 4,300 cells, so that no sample plays a cell twice.
        p.recordingPulses = 5000;
        p.noDriverMessage = QStringLiteral("Unable to run this assay");
        // Resolved at the start unless a test filled the rows before.
        p.missingOwnFunctions = [] {
            QStringList missing;
            if (TFynloreCore& core = TFynloreCore::Instance(); !core.IsResolved())
                core.Resolve(&missing);
            return missing;
        };
        p.createWindow = [](TACommonZarvo& common) -> QWidget* { return new TAFynlore(common); };
        SetReducedProgramForms(
            p, true, [](QWidget& window) { return CreateReportForm(static_cast<TAFynlore&>(window)); }, &FreeReportForm);
        return p;
    }();
    return program;
}
