/*
 * Keeps one process-wide layout pointer that Install sets and Current reads; it is borrowed, and
 * null until something is installed.
 */
#include "legacy/worklist/CZarvoWorklistFile.h"

#include <atomic>

namespace ZarvoLegacy
{
namespace
{
std::atomic<const CZarvoWorklistFile*> g_layout{nullptr};
} // namespace

const CZarvoWorklistFile* CZarvoWorklistFile::Current()
{
    return g_layout.load();
}

void CZarvoWorklistFile::Install(const CZarvoWorklistFile* layout)
{
    g_layout.store(layout);
}
} // namespace ZarvoLegacy
