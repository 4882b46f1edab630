// A build's own exported functions beyond the core's (the reduced programs' blue-laser rows, the
// cytotoxicity build's, the cleaning build's): the table the generator made for that build, resolved from
// the process as TZarvoCore's is. Resolved once: a test's rows put in afterwards stay.
#pragma once

#include <QStringList>

#include <dlfcn.h>

#include <vector>

namespace ZarvoBuildTables
{
// The generated table's own Resolve, found beside its Functions by their type.
template <class Functions, class Lookup>
void ResolveRows(Functions& table, Lookup lookup, std::vector<const char*>* missing)
{
    Resolve(table, lookup, missing);
}
} // namespace ZarvoBuildTables

template <class TFunctions>
class TBuildTable
{
public:
    using Functions = TFunctions;

    static TBuildTable& Instance()
    {
        static TBuildTable table;
        return table;
    }

    // Every row from the symbols the process has loaded; false with the names not found in missing.
    bool Resolve(QStringList* missing = nullptr)
    {
        std::vector<const char*> names;
        ZarvoBuildTables::ResolveRows(
            mTable, [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &names);
        mResolved = true;
        if (missing)
            for (const char* name : names)
                missing->append(QLatin1String(name));
        return names.empty();
    }
    bool IsResolved() const { return mResolved; }

    Functions& Table() { return mTable; }
    // The table, resolved at its first use.
    static Functions& Rows()
    {
        TBuildTable& table = Instance();
        if (!table.IsResolved())
            table.Resolve();
        return table.Table();
    }

private:
    Functions mTable;
    bool mResolved = false;
};
