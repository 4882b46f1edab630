// What the shared dialogs ask of the acquisition window that owns them.
#pragma once

#include "ZarvoCoreExports.h"

class IAcquisitionOwner
{
public:
    virtual ~IAcquisitionOwner() = default;
    virtual bool IsProtocolRunning() const = 0;
    virtual bool SettingsAdjusted() const = 0;
    virtual bool HasFullAccess() const = 0;
    // The window's assay engine (0: none).
    virtual ZarvoHandle AssayEngine() const = 0;
    // The open data file counts as changed.
    virtual void SetForceModified() = 0;
};
