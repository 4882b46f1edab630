/*
 * Parses one kill point from the environment on first use, compares every reached step with it,
 * and raises the signal on the requested pass.
 */
#include "files/ZarvoWriteSteps.h"

#include "platform/ZarvoIpc.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
struct KillPoint
{
    std::string step;
    int pass = 1;
    bool terminate = false;
};

// Read once: the variable belongs to the process's start.
const KillPoint* Wanted()
{
    static const KillPoint* wanted = []() -> const KillPoint*
    {
        const char* text = std::getenv("ZARVO_KILL_AT");
        if (text == nullptr || *text == '\0')
            return nullptr;
        // Never freed, so a step reached while statics are destroyed at exit can still read it.
        auto* point = new KillPoint;
        const char* colon = std::strchr(text, ':');
        point->step = colon ? std::string(text, colon) : std::string(text);
        // atoi stops at the second colon: "save:3:TERM" gives pass 3, while "save:0" or "save:x"
        // gives 1.
        if (colon)
            point->pass = std::max(1, std::atoi(colon + 1));
        const char* second = colon ? std::strchr(colon + 1, ':') : nullptr;
        point->terminate = second && std::strcmp(second + 1, "TERM") == 0;
        return point;
    }();
    return wanted;
}
} // namespace

namespace ZarvoWriteSteps
{
void Reached(const char* step)
{
    const KillPoint* wanted = Wanted();
    if (wanted == nullptr || wanted->step != step)
        return;
    static std::mutex lock;
    // Counts passes of the wanted step only, over all threads together; it keeps rising after
    // SIGTERM, so the signal is raised just once.
    static int passes = 0;
    std::lock_guard<std::mutex> guard(lock);
    if (++passes == wanted->pass && wanted->terminate)
    {
        std::raise(SIGTERM);
        return;
    }
    if (passes == wanted->pass)
    {
        // The files are what this kill tests; the shared segments would outlive it in the system.
        ZarvoIpc::DetachAllNow();
        std::raise(SIGKILL);
    }
}
} // namespace ZarvoWriteSteps
