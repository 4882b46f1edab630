#include "protocols/ZarvoWorklistLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<ZarvoLogWorklistMessageCallback> g_callback{nullptr};
}

void ZarvoTivan96_RegisterLogWorklistMessageCallback(ZarvoLogWorklistMessageCallback callback)
{
    g_callback.store(callback);
}

void LogWorklistMessage(int level, const char* format, ...)
{
    ZarvoLogWorklistMessageCallback callback = g_callback.load();
    if (!callback || !format)
        return;
    char text[512] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    callback(level, text);
}
