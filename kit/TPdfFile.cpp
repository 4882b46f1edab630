#include "kit/TPdfFile.h"

#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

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

TPartFile::TPartFile(const QString& target)
    : mTarget(target)
    , mPart(target + QStringLiteral(".XXXXXX.part"))
{
    if (mPart.open())
    {
        mName = mPart.fileName();
        mPart.close();
    }
}

bool TPartFile::commit()
{
    if (mName.isEmpty() || !isWhole(mName))
        return false;
    // The part file was private: the PDF gets the permissions of the file it replaces, or a new file's.
    const QFileInfo old(mTarget);
    QFile::setPermissions(mName, old.exists() ? old.permissions() : ZarvoSystem::NewFilePermissions());
    // One rename replaces the target, so that it is never missing on the way (Qt's rename refuses an existing
    // target, and removing it first would lose it when the rename then fails).
    if (std::rename(QFile::encodeName(mName).constData(), QFile::encodeName(mTarget).constData()) != 0)
        return false;
    mPart.setAutoRemove(false);
    return true;
}
} // namespace TPdfFile
