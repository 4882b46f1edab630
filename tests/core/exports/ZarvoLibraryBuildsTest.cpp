// Every library build of the project loads, and resolves every name its public header declares.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One manifest line, split at its bars: a label for messages, the path given to dlopen, and the
// path of the names file.
struct Build
{
    std::string name;
    std::string library;
    std::string names;
};

std::vector<Build> ReadManifest()
{
    std::vector<Build> builds;
    std::ifstream in(ZARVO_BUILDS_MANIFEST);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        Build build;
        // The last getline takes the rest of the line, further bars included; a line with fewer
        // than three fields is dropped without a message.
        if (std::getline(fields, build.name, '|') && std::getline(fields, build.library, '|') &&
            std::getline(fields, build.names))
            builds.push_back(build);
    }
    return builds;
}

// The names file holds one C string literal per line.
std::vector<std::string> ReadNames(const std::string& path)
{
    std::vector<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t first = line.find('"');
        const size_t last = line.rfind('"');
        // A line with a single quote has first equal to last and is skipped, as is one without
        // quotes.
        if (first != std::string::npos && last > first)
            names.push_back(line.substr(first + 1, last - first - 1));
    }
    return names;
}

TEST(LibraryBuildsTest, EveryBuildResolvesEveryExportedName)
{
    const std::vector<Build> builds = ReadManifest();
    ASSERT_FALSE(builds.empty()) << "no library build in " << ZARVO_BUILDS_MANIFEST;
    for (const Build& build : builds)
    {
        // RTLD_NOW binds undefined symbols at load, so a missing dependency fails here; RTLD_LOCAL
        // keeps one build's symbols from satisfying another's.
        void* library = dlopen(build.library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << build.name << ": " << dlerror();
        const std::vector<std::string> names = ReadNames(build.names);
        // An unreadable names file yields an empty list, which would let the look-up loop pass
        // without checking anything.
        EXPECT_GT(names.size(), 300u) << build.name;
        std::string missing;
        for (const std::string& name : names)
            if (!dlsym(library, name.c_str()))
                missing += name + " ";
        EXPECT_EQ(missing, "") << build.name;
        // Only marked names leave a build: the handle look-ups are internal.
        EXPECT_EQ(dlsym(library, "_ZN12ZarvoExports6EngineEl"), nullptr) << build.name;
        dlclose(library);
    }
}
} // namespace
