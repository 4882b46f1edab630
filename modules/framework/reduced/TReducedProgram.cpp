#include "reduced/TReducedProgram.h"

#include "reduced/TReducedHard.h"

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
