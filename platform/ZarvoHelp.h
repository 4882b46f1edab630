// The suite's programs answer "--help" (or "-h") as their only argument with their usage on standard
// output and exit status 0; a command line they cannot run stays exit status 2 with the usage on standard
// error.
#pragma once

#include <cstdio>
#include <cstring>

namespace ZarvoHelp
{
inline bool Asked(int argc, char** argv)
{
    return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

// The usage where it belongs: standard output and 0 when asked for, else standard error and 2.
inline int Usage(bool asked, const char* text)
{
    std::fputs(text, asked ? stdout : stderr);
    return asked ? 0 : 2;
}
} // namespace ZarvoHelp
