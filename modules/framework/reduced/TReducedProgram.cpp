/*
 * Fills in the start's description of a reduced program and attaches the steps that make and free
 * the forms beside its window. ReducedModuleProgram returns the record by value;
 * SetReducedProgramForms then stores two lambdas in it, which run later and meet in one static set
 * of forms. As that set is shared, it holds the forms of one window at a time.
 */
#include "reduced/TReducedProgram.h"

#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TASessionMsg.h"
#include "dialogs/TAWait.h"
#include "forms/TADAQFormBase.h"
#include "forms/TFormOwner.h"
#include "reduced/TReducedHard.h"

#include <memory>

namespace
{
// Not the window's children: they outlive it, as the start frees them after it.
struct TReducedForms
{
    std::unique_ptr<TAWait> wait;
    std::unique_ptr<TASessionMsg> sessionMsg;
    std::unique_ptr<TAFCSLogForm> logForm;
    std::unique_ptr<TFormOwner> owner;
    std::unique_ptr<TALogComment> logComment;
};

// Built at the first call with empty pointers. A form still held at process exit would be
// destroyed with the statics, so freeProgramForms has to empty the set while Qt still runs.
TReducedForms& Forms()
{
    static TReducedForms forms;
    return forms;
}
} // namespace

TModuleProgram ReducedModuleProgram(const QString& title, const QString& libraryFile, const QString& populations)
{
    TModuleProgram program;
    program.title = title;
    program.libraryFile = libraryFile;
    program.checkLibraryVersion = false;
    program.populations = populations;
    program.channels = 3;
    program.sampleRate = 20000;
    program.switches = {QStringLiteral("-demo"), QStringLiteral("-channels"), QStringLiteral("-raw")};
    // The channel count is the instrument's or the command line's.
    program.defaultChannels = false;
    program.createHard = [](const QString& name, const QStringList& arguments, const QStringList&)
    { return std::unique_ptr<THard>(std::make_unique<TReducedHard>(name, arguments)); };
    return program;
}

void SetReducedProgramForms(TModuleProgram& program, bool withWait,
                            std::function<QStringList(QWidget& window)> createReport,
                            std::function<QStringList()> freeReport)
{
    // The lambda outlives this call, so it captures by value. createReport is called without a
    // test and must be set; freeReport may be empty.
    program.createProgramForms = [withWait, createReport](QWidget& window) {
        TReducedForms& forms = Forms();
        QStringList made;
        if (withWait)
        {
            forms.wait = std::make_unique<TAWait>();
            made << QStringLiteral("TAWait");
        }
        forms.sessionMsg = std::make_unique<TASessionMsg>();
        made << QStringLiteral("TASessionMsg");
        made << createReport(window);
        forms.logForm = std::make_unique<TAFCSLogForm>();
        made << QStringLiteral("TAFCSLogForm");
        // The cast is unchecked: the window must be a TADAQFormBase. The owner comes first because
        // the log comment is built on it.
        forms.owner = std::make_unique<TFormOwner>(static_cast<TADAQFormBase&>(window));
        forms.logComment = std::make_unique<TALogComment>(*forms.owner);
        made << QStringLiteral("TALogComment");
        return made;
    };
    program.freeProgramForms = [withWait, freeReport] {
        TReducedForms& forms = Forms();
        QStringList freed;
        // The log comment goes before the owner it refers to.
        forms.logComment.reset();
        forms.owner.reset();
        freed << QStringLiteral("TALogComment");
        forms.logForm.reset();
        freed << QStringLiteral("TAFCSLogForm");
        if (freeReport)
            freed << freeReport();
        forms.sessionMsg.reset();
        freed << QStringLiteral("TASessionMsg");
        if (withWait)
        {
            forms.wait.reset();
            freed << QStringLiteral("TAWait");
        }
        return freed;
    };
}
