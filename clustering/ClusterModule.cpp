/*
 * Holds the one module state, made on first use, and passes trace and error lines to its log
 * call-back, if set.
 */
#include "ClusterModule.h"

namespace ferrowin {

ClusterModule& Module()
{
    static ClusterModule module;
    return module;
}

void Trace(const char* text)
{
    if (LogCallback log = Module().log)
        log(0, text);
}

void LogError(const char* text)
{
    if (LogCallback log = Module().log)
        log(2, text);
}

} // namespace ferrowin
