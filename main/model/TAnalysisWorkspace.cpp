/*
 * Keeps the program's one workspace in a file-wide pointer that is set and cleared by the
 * workspaces themselves.
 */
#include "model/TAnalysisWorkspace.h"

namespace
{
TAnalysisWorkspace* gInstance = nullptr;
}

TAnalysisWorkspace* TAnalysisWorkspace::instance()
{
    return gInstance;
}

TAnalysisWorkspace* TAnalysisWorkspace::of(QObject* object)
{
    return qobject_cast<TAnalysisWorkspace*>(object);
}

void TAnalysisWorkspace::setInstance(TAnalysisWorkspace* workspace)
{
    gInstance = workspace;
}

void TAnalysisWorkspace::releaseInstance(TAnalysisWorkspace* workspace)
{
    // If B registered after A, A's release leaves B in place.
    if (gInstance == workspace)
        gInstance = nullptr;
}
