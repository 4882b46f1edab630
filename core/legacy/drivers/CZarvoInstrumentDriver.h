// What a legacy engine needs of the instrument it is bound to: the run driver that commands it.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoLegacy
{
class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoInstrumentDriver
{
public:
    virtual ~CZarvoInstrumentDriver() = default;
    virtual CZarvoRunDriver* GetRunDriver() = 0;
};
} // namespace ZarvoLegacy
