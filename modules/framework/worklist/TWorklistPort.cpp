/*
 * Forwards worklist calls through the port's function pointers, passing Engine as the first
 * argument. The whole program shares one port by reference, so Engine and the pointers must be set
 * before the first call that relies on them. Each wrapper tests just its own pointer, so a partly
 * filled port still works for the functions it has.
 */
#include "worklist/TWorklistPort.h"

TWorklistPort& WorklistPort()
{
    // Built on the first call with Engine 0 and null pointers; until filled, the int32_t calls
    // return -1 and the bool ones false.
    static TWorklistPort port;
    return port;
}

bool TWorklistPort::IsComplete() const
{
    // Looks at the pointers alone: Engine may still be 0 when this is true.
    return CreateWorklist && ReadWorklistFile && SaveWorklistFile && GetWorklistProperties &&
           SetWorklistProperties && GetContainerProperties && SetContainerProperties && SetWorklistLoaded &&
           IsWorklistLoaded && GetWorklistStartedStatus;
}

int32_t TWorklistPort::Create() const
{
    return CreateWorklist ? CreateWorklist(Engine) : -1;
}

int32_t TWorklistPort::Read(const char* path) const
{
    return ReadWorklistFile ? ReadWorklistFile(Engine, path) : -1;
}

int32_t TWorklistPort::Save(const char* path) const
{
    return SaveWorklistFile ? SaveWorklistFile(Engine, path) : -1;
}

int32_t TWorklistPort::GetWorklist(ZarvoWorklistProperties* properties) const
{
    return GetWorklistProperties ? GetWorklistProperties(Engine, properties) : -1;
}

int32_t TWorklistPort::SetWorklist(const ZarvoWorklistProperties* properties) const
{
    return SetWorklistProperties ? SetWorklistProperties(Engine, properties) : -1;
}

int32_t TWorklistPort::GetContainer(int32_t row, int32_t column, ZarvoContainerProperties* properties) const
{
    return GetContainerProperties ? GetContainerProperties(Engine, row, column, properties) : -1;
}

int32_t TWorklistPort::SetContainer(const ZarvoContainerProperties* properties) const
{
    return SetContainerProperties ? SetContainerProperties(Engine, properties) : -1;
}

int32_t TWorklistPort::SetLoaded(bool loaded) const
{
    return SetWorklistLoaded ? SetWorklistLoaded(Engine, loaded) : -1;
}

bool TWorklistPort::Loaded() const
{
    return IsWorklistLoaded && IsWorklistLoaded(Engine);
}

bool TWorklistPort::Started() const
{
    return GetWorklistStartedStatus && GetWorklistStartedStatus(Engine);
}
