// Loads a card library by name: a shared library in the product, an in-process symbol table in tests.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class ZARVO_EXPORT IZarvoCardLibrary
{
public:
    virtual ~IZarvoCardLibrary();
    // nullptr when the library has no entry point of that name.
    virtual void* Resolve(const char* name) = 0;
    virtual QString FileName() const = 0;
};

namespace ZarvoCardLoader
{
using SymbolTable = QHash<QByteArray, void*>;

// nullptr, with the reason in error, when no library of that name can be loaded. The library stays
// loaded while the returned object lives.
ZARVO_EXPORT std::unique_ptr<IZarvoCardLibrary> Load(const QString& name, QString* error = nullptr);
// A table registered under a name is found before any file of that name.
ZARVO_EXPORT void RegisterTable(const QString& name, const SymbolTable& table);
ZARVO_EXPORT void UnregisterTable(const QString& name);
// A folder searched before the system's library path; the environment's ZARVO_CARD_LIBRARY_DIR is the
// default. An empty folder searches the system's path only.
ZARVO_EXPORT void SetSearchFolder(const QString& folder);
ZARVO_EXPORT QString SearchFolder();
} // namespace ZarvoCardLoader
