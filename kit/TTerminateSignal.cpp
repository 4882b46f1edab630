/*
 * Turns signals into readable bytes on a pipe shared by the handler, the notifiers and drain().
 */
#include "kit/TTerminateSignal.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int gPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    // write() may be called in a signal handler; most other functions, Qt's included, may not.
    if (gPipe[1] >= 0)
        [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
}
} // namespace

namespace TTerminateSignal
{
std::unique_ptr<QSocketNotifier> notifier(QObject* parent)
{
    if (gPipe[0] < 0)
    {
        // Non-blocking, so a full pipe cannot stall the handler and drain() ends once the pipe is
        // empty. On failure the descriptors stay -1 and the next call tries again.
        if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return nullptr;
        struct sigaction action = {};
        action.sa_handler = &onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    return std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read, parent);
}

void drain()
{
    char bytes[16];
    while (gPipe[0] >= 0 && ::read(gPipe[0], bytes, sizeof bytes) > 0)
    {
    }
}
} // namespace TTerminateSignal
