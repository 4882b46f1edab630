// The abstract instrument an assay engine is bound to; it owns its run driver.
#pragma once

#include "platform/ZarvoExport.h"

class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoInstrumentDriver
{
public:
    CZarvoInstrumentDriver();
    virtual ~CZarvoInstrumentDriver();

    virtual CZarvoRunDriver* GetRunDriver() = 0;
    virtual int GetSupportedNumChannels();
};
