// The program's one way to its build of the core library: a table of the exported functions, resolved at
// start from the process (the program links its build). Tests replace single entries of the table; they
// never link a second library of the exported names.
#pragma once

#include "ZarvoCoreLoader.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TEventLog;

class TZarvoCore
{
public:
    using Functions = ZarvoCoreTable::Functions;

    static TZarvoCore& Instance();

    // Every row from the symbols the process has loaded; false with the names not found in missing.
    bool Resolve(QStringList* missing = nullptr);
    // Once resolved, the start leaves the table as it is (a test's replaced entries stay).
    bool IsResolved() const { return mResolved; }
    // The same through another lookup (a test's).
    template <class Lookup> bool ResolveWith(Lookup lookup, QStringList* missing = nullptr);
    // What stops the start when rows are missing: the library and the names, one per line.
    static QString MissingText(const QString& libraryFile, const QStringList& missing);
    // The block rows answered through the single-event rows of the table as it is at the call: a test
    // that fakes values, gate bits or marker colours per event fakes the blocks with them.
    static void BlocksThroughSingleRows(Functions& table);

    Functions& Table() { return mTable; }
    const Functions& Table() const { return mTable; }

    // Where failures of the text getters are logged (none: not logged).
    void SetLog(TEventLog* log) { mLog = log; }

    // The library's version as four parts; false when it cannot tell.
    bool LibraryVersion(uint16_t parts[4]) const;
    // A keyword's value in a data set; a refusal (the buffer too small is 1) gives an empty text and
    // a logged error.
    QString KeywordValue(ZarvoHandle session, int32_t dataset, const QString& keyword, bool* ok = nullptr) const;

    // The host pointer the library hands back to the callbacks is the form itself.
    template <class T> static void* HostPointer(T* form) { return static_cast<void*>(form); }
    template <class T> static T* HostForm(void* host) { return static_cast<T*>(host); }
    template <class T> static T* HostForm(intptr_t host) { return reinterpret_cast<T*>(host); }

private:
    void LogFailure(const QString& what, int32_t code) const;

    Functions mTable;
    TEventLog* mLog = nullptr;
    bool mResolved = false;
};

template <class Lookup> bool TZarvoCore::ResolveWith(Lookup lookup, QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoCoreTable::Resolve(mTable, lookup, &names);
    mResolved = names.empty();
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    return names.empty();
}
