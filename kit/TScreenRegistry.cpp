/*
 * Keeps the registered screens in a list built at its first use, so that static Add objects in
 * other files can register in whatever order they are initialised.
 */
#include "kit/TScreenRegistry.h"

std::vector<TScreen>& TScreenRegistry::screens()
{
    static std::vector<TScreen> all;
    return all;
}

TScreenRegistry::Add::Add(const char* area, const char* name, std::function<QWidget*()> make)
{
    screens().push_back({QString::fromLatin1(area), QString::fromLatin1(name), std::move(make)});
}
