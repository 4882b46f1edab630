// ZarvoClean's constants: the cleaning build at 3.1.1.2, the window and the program-wide forms.
#include "TCleanCore.h"
#include "TCleanLogForm.h"
#include "TCleanTray.h"
#include "UCleanShutdown.h"

#include "app/TModuleStart.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TAProgress.h"
#include "dialogs/TASessionMsg.h"
#include "dialogs/TAWait.h"
#include "forms/TFormOwner.h"

#include <memory>

namespace
{
// The forms the start makes beside the window, freed after it.
struct TCleanForms
{
    std::unique_ptr<TAProgress> progress;
    std::unique_ptr<TAWait> wait;
    std::unique_ptr<TCleanTrayMessage> trayMessage;
    std::unique_ptr<TASessionMsg> sessionMsg;
    std::unique_ptr<TCleanLogForm> logForm;
    // Built on the window by reference and handed on to logComment. Members are destroyed in
    // reverse order of declaration, so logComment must stay declared below owner.
    std::unique_ptr<TFormOwner> owner;
    std::unique_ptr<TALogComment> logComment;
};

// One shared set, made on the first call, through which the capture-free functions below reach the
// same forms.
TCleanForms& Forms()
{
    static TCleanForms forms;
    return forms;
}
} // namespace

const TModuleProgram& ZarvoModuleProgram()
{
    // The lambda fills the record once, on the first call; later calls return the same object.
    static const TModuleProgram program = [] {
        TModuleProgram p;
        p.title = QStringLiteral("Zarvo Clean & Shutdown");
        p.libraryFile = QStringLiteral("libZarvoCleanShutdown.so");
        p.libraryVersion[0] = 3;
        p.libraryVersion[1] = 1;
        p.libraryVersion[2] = 1;
        p.libraryVersion[3] = 2;
        p.populations = QStringLiteral("expression");
        p.channels = 4;
        // The cleaning program leaves the channel count as the instrument gives it.
        p.defaultChannels = false;
        // Needs no window, so it is a step of its own; freeProgramForms still frees this form with
        // the others.
        p.createStartForms = [] {
            Forms().progress = std::make_unique<TAProgress>();
            return QStringList{QStringLiteral("TAProgress")};
        };
        p.createWindow = [](TACommonZarvo& common) {
            if (!TCleanCore::Instance().IsResolved())
                TCleanCore::Instance().Resolve();
            // The caller gets a bare pointer; nothing here keeps or frees the window.
            return new TACleanShutdown(common);
        };
        // Not the window's children: they outlive it, as the start frees them after it.
        p.createProgramForms = [](QWidget& window) {
            TCleanForms& forms = Forms();
            // Valid only because createWindow makes a TACleanShutdown; a different window class
            // there would make this cast undefined behaviour.
            auto& clean = static_cast<TACleanShutdown&>(window);
            forms.wait = std::make_unique<TAWait>();
            forms.trayMessage = std::make_unique<TCleanTrayMessage>();
            forms.sessionMsg = std::make_unique<TASessionMsg>();
            forms.logForm = std::make_unique<TCleanLogForm>();
            forms.owner = std::make_unique<TFormOwner>(clean);
            forms.logComment = std::make_unique<TALogComment>(*forms.owner);
            // The window gets bare pointers while Forms() keeps ownership, so it must not use them
            // once freeProgramForms has run.
            clean.SetForms(forms.trayMessage.get(), forms.logForm.get());
            // The names are fixed text and need not match the classes: TCleanTrayMessage is listed
            // as TAAutoLoaderMsg and TCleanLogForm as TAFCSLogForm. The owner is not listed.
            return QStringList{QStringLiteral("TAWait"), QStringLiteral("TAAutoLoaderMsg"),
                               QStringLiteral("TASessionMsg"), QStringLiteral("TAFCSLogForm"),
                               QStringLiteral("TALogComment")};
        };
        p.freeProgramForms = [] {
            TCleanForms& forms = Forms();
            QStringList freed;
            // Reverse order of creation, so logComment goes before the owner it was given.
            // Resetting an empty pointer does nothing, so this also works when some forms were not
            // made; the returned list names all six regardless.
            forms.logComment.reset();
            forms.owner.reset();
            forms.logForm.reset();
            forms.sessionMsg.reset();
            forms.trayMessage.reset();
            forms.wait.reset();
            forms.progress.reset();
            freed << QStringLiteral("TALogComment") << QStringLiteral("TAFCSLogForm")
                  << QStringLiteral("TASessionMsg") << QStringLiteral("TAAutoLoaderMsg") << QStringLiteral("TAWait")
                  << QStringLiteral("TAProgress");
            return freed;
        };
        return p;
    }();
    return program;
}
