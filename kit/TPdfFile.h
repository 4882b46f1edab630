// What the programs need to know of a PDF file they write.
#pragma once

#include <QString>
#include <QTemporaryFile>

namespace TPdfFile
{
// Qt's PDF writer reports no failed write: a disk that filled part-way leaves a file without its end. A whole
// PDF closes with "%%EOF" (a line end may follow). False for a missing or empty file.
bool isWhole(const QString& path);

// A PDF painted into a private file beside its target, which takes the target's place only when it is whole:
// a cancelled painting or one cut by a full disk leaves an earlier file of that name as it was.
class TPartFile
{
public:
    explicit TPartFile(const QString& target);

    // The file to paint into; empty when none could be made beside the target.
    QString name() const { return mName; }
    // Puts the painted file in the target's place, with the permissions of the file it replaces (a new
    // file's when there was none). False, and the part file removed, when it is not whole or cannot move.
    bool commit();

private:
    QString mTarget;
    QString mName;
    QTemporaryFile mPart;
};
} // namespace TPdfFile
