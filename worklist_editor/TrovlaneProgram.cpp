// The worklist editor's constants: no core build, and its main window.
#include "TWashAndMixAlert.h"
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
            const TVersionInfo& v = common.VersionInfo;
            return new TWorkListEditorForm(TrovlaneVersionText(v.Major, v.Minor, v.Release, v.Build));
        };
        return p;
    }();
    return program;
}
