// The worklist editor's constants: no core build, and its main window.
#include "TWorkListEditorForm.h"

#include "app/TCommonZarvo.h"
#include "app/TModuleStart.h"

const TModuleProgram& ZarvoModuleProgram()
{
    static const TModuleProgram program = [] {
        TModuleProgram p;
        p.title = QStringLiteral("Trovlane");
        p.switches.clear();
        p.createWindow = [](TACommonZarvo& common) {
            return new TWorkListEditorForm(common.VersionInfo.GetVersionText());
        };
        return p;
    }();
    return program;
}
