// The host's worklist log: the protocols' "*** STATUS: " lines (level 4) and errors (level 1) go to the
// call-back the host registered, or nowhere.
#pragma once

#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoExport.h"

extern "C"
{
    ZARVO_EXPORT void
    ZarvoTivan96_RegisterLogWorklistMessageCallback(ZarvoLogWorklistMessageCallback callback);
}

// printf-style; the text is cut at 511 characters.
ZARVO_EXPORT void LogWorklistMessage(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
