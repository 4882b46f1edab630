// The CD3/CD4 counting engine of the Zarvo25 builds, single tube only. The 2004 build keeps the reagent type
// alone ("ZRV$REAGENTTYPE"; no lot or expiry); the 2003 build keeps no reagent text and has no CD4 sampling
// protocol, so its engine cannot sample.
#pragma once

#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoHalbrin4AssayEngine2004 : public CZarvoHalbrin4AssayEngine
{
public:
    // "HBX", the data code of the 2.5 builds.
    int GetExtName(std::string& name) const override;
    // The base's keywords, then the reagent type where the data set has one (else the type stays); 0.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // The base's keywords, then the assay type and the reagent type; the base's failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
};

class ZARVO_EXPORT CZarvoHalbrin4AssayEngine2003 : public CZarvoHalbrin4AssayEngine
{
public:
    int GetExtName(std::string& name) const override;
    // The base's keywords only; 0.
    int BeginReadFCS(CZarvoFCSFile* file) override;
    // The base's keywords, then the assay type; the base's failure is passed on.
    int BeginWriteFCS(CZarvoFCSFile* file) override;
    // The single-tube protocols without the CD4 sampling protocol.
    int PrepareProtocols() override;
};
} // namespace ZarvoLegacy
