// What the persistence engine's files share: its entries for the sessions and result files it hands out,
// the library's raw recording, and the file rules of the results (a role that protects them, the permissions
// a replacing file takes).
#pragma once

#include "base/ZarvoLibrary.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "engine/CZarvoRAWDataFile.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"

#include <QString>

#include <memory>
#include <vector>

struct CZarvoPersistenceEngine::SessionEntry
{
    std::unique_ptr<CZarvoFCSSession> session;
    bool givenUp = false;
    // An acquisition's session: its working copy has a note that a next start finds it by.
    bool noted = false;
};

struct CZarvoPersistenceEngine::CSVEntry
{
    std::unique_ptr<CZarvoCSVFile> file;
    QString target;
};

namespace ZarvoPersistenceParts
{
// The recording in progress belongs to the library, not to one engine.
struct RawRecording final : CZarvoLibraryPart
{
    std::unique_ptr<CZarvoRAWDataFile> file;
    void Reset() override { file.reset(); }
};

inline std::unique_ptr<CZarvoRAWDataFile>& RawDataFile()
{
    return CZarvoLibraryContext::Instance().Part<RawRecording>(CZarvoLibraryContext::EPart::RawRecording).file;
}

// The entry that owns object; null for none.
template <typename Entry, typename Object, typename Owner>
Entry* FindEntry(const std::vector<std::unique_ptr<Entry>>& entries, const Object* object, Owner Entry::*owner)
{
    if (!object)
        return nullptr;
    for (const auto& entry : entries)
    {
        if (((*entry).*owner).get() == object)
            return entry.get();
    }
    return nullptr;
}

inline QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A role holding both access-right attributes 1 and 2 keeps its result files read-only and may not
// overwrite protected ones.
bool ProtectsFiles();
// A file that replaces target keeps the target's permissions (writable again), or gets the usual ones for
// a new file; our temporary files are private to the user.
void TakeTargetPermissions(const QString& file, const QString& target);
} // namespace ZarvoPersistenceParts
