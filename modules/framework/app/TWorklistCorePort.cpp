#include "app/TWorklistCorePort.h"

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
