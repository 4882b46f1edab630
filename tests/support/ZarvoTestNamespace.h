// The private IPC namespace of one test process. The pid alone is not enough: pids come round again within
// hours, and a process killed mid-run (a timeout) leaves its segments behind under its names, with what it
// last wrote. A later process with the same pid would take them over, so the name also carries the second
// the process started. Short, in base 36: the namespace is part of socket paths, whose length is limited.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

inline std::string Base36(unsigned long long value)
{
    std::string digits;
    do
    {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value != 0);
    return digits;
}

inline void SetPrivateIpcNamespace()
{
    const std::string ns = "zt" + Base36(static_cast<unsigned long long>(getpid())) + "_" +
                           Base36(static_cast<unsigned long long>(std::time(nullptr))) + "_";
    setenv("ZARVO_IPC_NAMESPACE", ns.c_str(), 1);
}
