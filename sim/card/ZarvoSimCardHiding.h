// A switch of the simulated card that hides one of its entry points from the card layer, as a card
// library of another version would lack it: while it lives, loading the card by its name finds the
// card's own entry points less that one. They stay the loaded library's, so the board is the same one
// the controls drive.
#pragma once

#include "drivers/tube/ZarvoTivanCardApi.h"
#include "platform/ZarvoCardLoader.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CZarvoSimCardHiding
{
public:
    CZarvoSimCardHiding(const QString& library, const char* hidden)
        : m_name(library), m_library(ZarvoCardLoader::Load(library, &m_error))
    {
        if (!m_library)
            return;
        ZarvoCardLoader::SymbolTable table;
        for (const char* entry : ZarvoTivanCard::kEntryPointNames)
            if (QByteArray(entry) != QByteArray(hidden))
                if (void* function = m_library->Resolve(entry))
                    table.insert(QByteArray(entry), function);
        ZarvoCardLoader::RegisterTable(m_name, table);
    }
    ~CZarvoSimCardHiding()
    {
        if (m_library)
            ZarvoCardLoader::UnregisterTable(m_name);
    }
    CZarvoSimCardHiding(const CZarvoSimCardHiding&) = delete;
    CZarvoSimCardHiding& operator=(const CZarvoSimCardHiding&) = delete;

    // False, with the loader's reason, when the card library could not be loaded.
    bool IsActive() const { return m_library != nullptr; }
    const QString& Error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
    std::unique_ptr<IZarvoCardLibrary> m_library;
};
