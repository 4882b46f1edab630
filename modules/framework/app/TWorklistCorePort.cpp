/*
 * Hands the library's worklist functions and the engine to the worklist model's port, and takes
 * the engine's assay code and name into the model's globals.
 */
#include "app/TWorklistCorePort.h"

#include "worklist/TWorklist.h"
#include "worklist/TWorklistPort.h"

void FillWorklistPort(TWorklistPort& port, const TZarvoCore::Functions& table, ZarvoHandle engine)
{
    port.Engine = engine;
    port.CreateWorklist = table.CreateWorklist;
    port.ReadWorklistFile = table.ReadWorklistFile;
    port.SaveWorklistFile = table.SaveWorklistFile;
    port.GetWorklistProperties = table.GetWorklistProperties;
    port.SetWorklistProperties = table.SetWorklistProperties;
    port.GetContainerProperties = table.GetContainerProperties;
    port.SetContainerProperties = table.SetContainerProperties;
    port.SetWorklistLoaded = table.SetWorklistLoaded;
    port.IsWorklistLoaded = table.IsWorklistLoaded;
    port.GetWorklistStartedStatus = table.GetWorklistStartedStatus;
}

int TakeWorklistAssay(const TZarvoCore::Functions& table, ZarvoHandle engine)
{
    // The library does not look at the size: the buffer must hold any assay name.
    char name[101] = {};
    // The array has one byte more than the 100 announced, kept for the terminator. A missing
    // function gives -1 and an empty name.
    const int code = table.GetAssayName ? table.GetAssayName(engine, name, 100) : -1;
    name[100] = '\0';
    // Stored even on failure, so no earlier engine's assay stays behind.
    WorklistAssayCode = code;
    WorklistAssayName = QString::fromLatin1(name);
    return code;
}
