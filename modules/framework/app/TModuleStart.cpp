#include "app/TModuleStart.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "forms/TAZarvoMsg.h"
#include "kit/TFontSubstitutes.h"
#include "platform/ZarvoSystem.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace
{
std::unique_ptr<TAZarvoMsg> gMsg;
std::unique_ptr<TAZarvoWaitMsg> gWaitMsg;
QPointer<QWidget> gMainWindow;
} // namespace

TAZarvoMsg& ModuleMsg()
{
    if (!gMsg)
        gMsg = std::make_unique<TAZarvoMsg>();
    return *gMsg;
}

TAZarvoWaitMsg& ModuleWaitMsg()
{
    if (!gWaitMsg)
        gWaitMsg = std::make_unique<TAZarvoWaitMsg>();
    return *gWaitMsg;
}

QWidget* ModuleMainWindow()
{
    return gMainWindow;
}

int StartModule(const TModuleProgram& program, int argc, char** argv)
{
    std::unique_ptr<QApplication> ownApp;
    if (!qApp)
    {
        ownApp = std::make_unique<QApplication>(argc, argv);
        installFontSubstitutes();
    }
    // Relative names of the program's files are its own folder's.
    QDir::setCurrent(ZarvoSystem::ProgramFolder());
    TModuleFolders folders = TModuleFolders::OfProgram();
    SetModuleFolders(folders);
    QStringList failed;
    folders.MakeFolders(&failed);

    auto common = std::make_unique<TACommonZarvo>();
    for (const QString& folder : failed)
        common->EventLog().LogError(QStringLiteral("Cannot create the folder %1.").arg(folder));
    ModuleMsg();
    ModuleWaitMsg();

    int result = 0;
    TZarvoCore& core = TZarvoCore::Instance();
    core.SetLog(&common->EventLog());
    QStringList missing;
    if (!program.libraryFile.isEmpty() && !core.Resolve(&missing))
    {
        std::fprintf(stderr, "%s\n", qPrintable(TZarvoCore::MissingText(program.libraryFile, missing)));
        ModuleMsg().ShowMsg(TZarvoCore::MissingText(program.libraryFile, missing));
        result = 1;
    }
    else if (program.createWindow)
    {
        QWidget* window = program.createWindow(*common);
        gMainWindow = window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(program.title);
        window->show();
        const bool quitOnLast = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
        result = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(quitOnLast);
        delete gMainWindow.data();
    }
    core.SetLog(nullptr);
    gWaitMsg.reset();
    gMsg.reset();
    return result;
}
