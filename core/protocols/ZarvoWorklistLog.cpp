/*
 * Formats each message into a local buffer and passes it with its level to the registered
 * call-back, read once into a local so that the pointer tested is the one called.
 */
#include "protocols/ZarvoWorklistLog.h"

#include <cstdarg>
#include <cstdio>

void ZarvoTivan96_RegisterLogWorklistMessageCallback(ZarvoLogWorklistMessageCallback callback)
{
    ZarvoDriverCallbacks::Instance().logWorklistMessage.store(callback);
}

void LogWorklistMessage(int level, const char* format, ...)
{
    ZarvoLogWorklistMessageCallback callback = ZarvoDriverCallbacks::Instance().logWorklistMessage.load();
    if (!callback || !format)
        return;
    char text[512] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    callback(level, text);
}
