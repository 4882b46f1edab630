// The working copies of session files that a process left behind when it ended without closing them.
// Each open session's working copy gets a note beside it naming the process and the target file; the
// note goes when the session closes. A note whose process no longer runs marks a working copy that holds
// samples nobody wrote into their target.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace TAcqWorkingCopies
{
struct LeftCopy
{
    QString workingCopy;
    QString target;
    // Each complete data set's position ($WELLID, else its sample number), in the file's order.
    QStringList samples;
};

// The note of this process's session: written after the session opened.
void claim(const QString& workingCopy, const QString& target);
// The session closed (or was given up): its note goes, whatever became of the working copy.
void release(const QString& workingCopy);

// The working copies in the samples folder whose process has ended and that hold samples, oldest first;
// those that hold none are removed on the way, with their notes and the files beside their targets.
QList<LeftCopy> findLeft();
// Writes the complete data sets of the working copy into its target (replacing it in one step, with the
// user's umask for a new file), then removes the working copy, its note and the temporary files left
// beside the target. False, with the reason, when the target cannot be written; nothing is removed then.
bool finish(const LeftCopy& left, QString* error = nullptr);
// Keeps the working copy where it is and forgets it: it is not offered again.
void keep(const LeftCopy& left);
} // namespace TAcqWorkingCopies
