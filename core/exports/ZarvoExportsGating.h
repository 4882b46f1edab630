// The gating engine and its named regions and gates behind an engine handle, for the exported functions.
#pragma once

#include "exports/ZarvoExports.h"

class CZarvoGate;

namespace ZarvoExports
{
// Engine and gating engine of a handle; both null when the handle is refused.
struct GatingTarget
{
    CZarvoAssayEngine* engine = nullptr;
    CZarvoRegionGatingEngine* gating = nullptr;

    explicit GatingTarget(ZarvoHandle handle);
    explicit operator bool() const { return gating != nullptr; }
    // status, with the data marked modified when it is 0.
    int Changed(int status) const;
    void Modified() const;
    // Marks the data modified and evaluates the region again; the evaluation's result.
    int Reevaluate(CZarvoRegion& region) const;
    CZarvoRegion* FindRegion(const char* name) const;
    CZarvoGate* FindGate(const QString& name) const;
};

template <typename T> void Put(T* out, T value)
{
    if (out)
        *out = value;
}

// operation(target, region) on the named region when it is of the kind Region; -1 without the engine or
// such a region.
template <typename Region, typename Operation>
int32_t WithRegion(ZarvoHandle engine, const char* name, Operation operation)
{
    const GatingTarget target(engine);
    Region* region = target ? dynamic_cast<Region*>(target.FindRegion(name)) : nullptr;
    return region ? operation(target, *region) : -1;
}

// operation(target, gate) on the named gate; -1 without the engine or the gate.
template <typename Operation> int32_t WithGate(ZarvoHandle engine, const char* name, Operation operation)
{
    const GatingTarget target(engine);
    CZarvoGate* gate = target ? target.FindGate(FromC(name)) : nullptr;
    return gate ? operation(target, *gate) : -1;
}
} // namespace ZarvoExports
