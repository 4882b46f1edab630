#include "kit/TPdfFile.h"

#include <QFile>

#include <algorithm>

namespace TPdfFile
{
bool isWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    file.seek(std::max<qint64>(0, file.size() - 32));
    return file.readAll().trimmed().endsWith("%%EOF");
}
} // namespace TPdfFile
