// The private IPC namespace of one test process. The pid alone is not enough: pids come round again within
// hours, and a process killed mid-run (a timeout) leaves its segments' lock semaphores behind under its
// names, one of them possibly still taken. A later process with the same pid would meet them and wait on
// that lock for ever, so the name also carries the moment the process started.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline void SetPrivateIpcNamespace()
{
    const auto started = std::chrono::system_clock::now().time_since_epoch();
    const std::string ns = "zt" + std::to_string(getpid()) + "_" +
                           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(started).count()) + "_";
    setenv("ZARVO_IPC_NAMESPACE", ns.c_str(), 1);
}
