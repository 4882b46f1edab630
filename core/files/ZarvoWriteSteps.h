// Named steps of writing a session file, where a crash test can stop the process.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoWriteSteps
{
// When the environment variable ZARVO_KILL_AT names this step ("step", or "step:n" for its n-th pass), the
// process kills itself here with SIGKILL, as a crash or a power cut would stop it; "step:n:TERM" sends it
// SIGTERM instead, as a shutdown would, and goes on. Otherwise nothing.
ZARVO_EXPORT void Reached(const char* step);
} // namespace ZarvoWriteSteps
