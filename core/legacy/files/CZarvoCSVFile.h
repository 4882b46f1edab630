// The legacy result CSV: the engine's WriteCSV appends one line per sample through ZarvoLegacyText; the
// persistence engine opens and closes it. Also the column tables of the four-parameter expression CSV.
#pragma once

#include "files/CZarvoFile.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCSVFile : public CZarvoFile
{
public:
    static constexpr int kColumns = 231;

    CZarvoCSVFile() = default;
    ~CZarvoCSVFile() override;

    // 1 creates (truncating), 2 opens an existing file, both for reading and writing; 0 open, 1 refused,
    // 6 another mode (nothing done).
    int Open(const QString& path, int mode);
    // Names the file without opening it.
    void SetFilePath(const QString& path) { setFileName(path); }
    // Nothing is serialised: lines are written as they come.
    void Serialize() {}

    // The group headings (empty but at each group's first column) and the column names, in code-page bytes.
    static const char* GroupHeading(int column);
    static const char* ColumnName(int column);
    // Both rows: every entry and a comma, then CR LF, the group row first.
    static std::string HeaderRows();
};
} // namespace ZarvoLegacy
