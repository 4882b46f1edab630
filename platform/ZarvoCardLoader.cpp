#include "platform/ZarvoCardLoader.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <mutex>
#include <optional>

// The card library is loaded at run time so that the suite starts on computers without the card. In
// unit tests a table of function pointers stands in for the file, so the card layer's failure paths can
// be reached without building a library for each.

IZarvoCardLibrary::~IZarvoCardLibrary() = default;

namespace
{
struct Registry
{
    std::mutex lock;
    QHash<QString, ZarvoCardLoader::SymbolTable> tables;
    std::optional<QString> folder;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

class CTableLibrary : public IZarvoCardLibrary
{
public:
    CTableLibrary(const QString& name, const ZarvoCardLoader::SymbolTable& table)
        : m_name(name), m_table(table)
    {
    }
    void* Resolve(const char* name) override
    {
        return name ? m_table.value(QByteArray(name), nullptr) : nullptr;
    }
    QString FileName() const override { return m_name; }

private:
    QString m_name;
    ZarvoCardLoader::SymbolTable m_table;
};

// dlopen counts its loads, so every holder of the same file keeps it mapped until the last one lets go.
class CSharedLibrary : public IZarvoCardLibrary
{
public:
    explicit CSharedLibrary(const QString& path) : m_path(path) {}
    ~CSharedLibrary() override
    {
        if (m_handle)
            dlclose(m_handle);
    }
    bool Load(QString* error)
    {
        m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            return true;
        if (error)
        {
            const char* reason = dlerror();
            *error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("Cannot load %1").arg(m_path);
        }
        return false;
    }
    void* Resolve(const char* name) override { return m_handle && name ? dlsym(m_handle, name) : nullptr; }
    QString FileName() const override { return m_path; }

private:
    QString m_path;
    void* m_handle = nullptr;
};

QString FileNameOf(const QString& name)
{
    return QStringLiteral("lib%1.so").arg(name);
}

// Only a plain name is looked up: a name with a path or a parent reference would let the caller reach
// outside the folders meant for card libraries.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}
} // namespace

namespace ZarvoCardLoader
{
std::unique_ptr<IZarvoCardLibrary> Load(const QString& name, QString* error)
{
    if (!IsPlainName(name))
    {
        if (error)
            *error = QStringLiteral("Not a library name: \"%1\"").arg(name);
        return nullptr;
    }
    QString folder;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto table = registry.tables.constFind(name);
        if (table != registry.tables.constEnd())
            return std::make_unique<CTableLibrary>(name, table.value());
        folder = registry.folder ? *registry.folder : qEnvironmentVariable("ZARVO_CARD_LIBRARY_DIR");
    }
    QString firstError;
    if (!folder.isEmpty())
    {
        auto library = std::make_unique<CSharedLibrary>(QDir(folder).filePath(FileNameOf(name)));
        if (library->Load(&firstError))
            return library;
    }
    // Without a folder the system's search path decides (LD_LIBRARY_PATH, the cache, the default folders).
    auto library = std::make_unique<CSharedLibrary>(FileNameOf(name));
    QString systemError;
    if (library->Load(&systemError))
        return library;
    if (error)
        *error = firstError.isEmpty() ? systemError : firstError + QStringLiteral("; ") + systemError;
    return nullptr;
}

void RegisterTable(const QString& name, const SymbolTable& table)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.tables.insert(name, table);
}

void UnregisterTable(const QString& name)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.tables.remove(name);
}

void SetSearchFolder(const QString& folder)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.folder = folder;
}

QString SearchFolder()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.folder ? *registry.folder : qEnvironmentVariable("ZARVO_CARD_LIBRARY_DIR");
}
} // namespace ZarvoCardLoader
