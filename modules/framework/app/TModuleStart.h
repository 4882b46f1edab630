// What a module program is (its constants) and its start: folders, common data module, event log,
// message forms, the core seam and the assay window, run until the window closes.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class TACommonZarvo;
class TAZarvoMsg;
class TAZarvoWaitMsg;

struct TModuleProgram
{
    QString title;                   // "Zarvo SolvanePro"
    QString libraryFile;             // "libZarvoSolvanePro.so"; empty: the program needs no build
    uint16_t libraryVersion[4] = {}; // the build's version the program needs
    QString populations;             // the demo recordings' cell populations (zarvo_rawgen's names)
    int channels = 8;                // the demo recordings' channels
    std::function<QWidget*(TACommonZarvo&)> createWindow;
};

// The program's one call of main(); an existing application object is used, else one is made.
int StartModule(const TModuleProgram& program, int argc, char** argv);

// The program-wide forms and window, while the program runs.
TAZarvoMsg& ModuleMsg();
TAZarvoWaitMsg& ModuleWaitMsg();
QWidget* ModuleMainWindow();
