// The working copies of session and result files that a process left behind when it ended without closing
// them. The persistence engine gives each working copy of an acquisition session, and of the result CSV
// opened with it, a note beside it naming the process and the target file; the note goes when the file
// closes. A note whose process no longer runs marks a working copy that holds samples nobody wrote into their
// target.
#pragma once

#include "platform/ZarvoExport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ZarvoWorkingCopies
{
struct LeftCopy
{
    // The session's working copy and its data file; both empty for a result file left without its
    // session (the session closed, the result file did not).
    QString workingCopy;
    QString target;
    // Each complete data set's position ($WELLID, else its sample ID, else its sample number), in the file's
    // order.
    QStringList samples;
    // The result CSV opened with the session: its working copy and target (empty: none was left).
    QString csvWorkingCopy;
    QString csvTarget;
    // A session written into its data file itself (the blue generation's): the working copy is the target,
    // and a finish leaves it where it is.
    bool inPlace = false;
    // What each target was when its note was written: a finish into a target that changed since keeps it.
    struct TargetState
    {
        bool known = false;
        bool existed = false;
        qint64 size = -1;
        qint64 modified = -1;
    };
    TargetState targetState;
    TargetState csvTargetState;
    // The temporary files this suite's writes began beside the targets, as the notes recorded them.
    QStringList temporaries;
    // The notes are this suite's own, signed with the user's key: only then may a finish write a target
    // outside the copy's folder (an untrusted note's samples go to its target's name in that folder) and the
    // temporary files they name be removed.
    bool trusted = false;
    bool csvTrusted = false;
    // The file a killed close rebuilt the session into ("device:inode:birth:path" as the note recorded it): when
    // whole (every data set of the copy, and the event log) the finish writes from it.
    QString rebuilt;
    bool rebuiltWhole = false;
};

// The note of this process's session: written after the session opened.
ZARVO_EXPORT void Claim(const QString& workingCopy, const QString& target);
// The note of this process's result file, opened with the session whose working copy is named (empty:
// none).
ZARVO_EXPORT void ClaimResults(const QString& workingCopy, const QString& target, const QString& session);
// The note of a working copy made of target before it gets content: it holds nothing the target lacks until
// an acquisition's note (Claim) replaces it, so a next start removes it unasked (an analysis file's copy,
// whose changes wait elsewhere, keeps this note to its close).
ZARVO_EXPORT void ClaimCopyOf(const QString& workingCopy, const QString& target);
// Records in the session's note the file its close rebuilds the session into, before it gets content: a
// process killed once that file is whole has its next start finish from it (it holds the event log too),
// and one killed before has the file removed.
ZARVO_EXPORT void NoteRebuilt(const QString& workingCopy, const QString& rebuilt);
// The session's samples moved from one working copy to another (a failed close kept them in a file of its
// own): the result files' notes that name the first now name the second, so that the session and its result
// file stay one for the next start.
ZARVO_EXPORT void MoveSession(const QString& from, const QString& to);
// The file closed (or was given up): its note goes, whatever became of the working copy.
ZARVO_EXPORT void Release(const QString& workingCopy);
// The note of a session that writes its data file in place, kept in the samples folder, and its release.
ZARVO_EXPORT void ClaimInPlace(const QString& dataFile);
ZARVO_EXPORT void ReleaseInPlace(const QString& dataFile);

// The working copies in the samples folder whose process has ended and that hold samples, oldest first;
// those that hold none are removed on the way, with their notes and the temporary files their notes name.
// A note is outside input: one whose target is not the data file its copy's own data sets name (or, for
// a result file, not a result file beside that data file) is not offered, and nothing of it is touched.
ZARVO_EXPORT QList<LeftCopy> FindLeft();
// Where a finish wrote the samples, and what the user is to read about it (empty: nothing beyond the
// usual). A target that changed after the session ended is kept: the samples go to a name of their own.
struct Finished
{
    QString target;
    QString csvTarget;
    QString told;
};

// Writes the complete data sets of the working copy into its target (replacing it in one step, with the
// user's umask for a new file), and the result CSV's whole lines into its target; then removes the working
// copies, their notes and the temporary files this suite's writes left beside the targets (by the names the
// notes recorded, never by a pattern). False, with the reason, when a target cannot be written; nothing is
// removed then. A target that a killed close or finish of this copy already put in place is left as it is.
// release false: the copies and notes stay until Done, for a caller that writes the rows anew first; killed
// before, the next start finishes the copy again.
ZARVO_EXPORT bool Finish(const LeftCopy& left, QString* error = nullptr, Finished* finished = nullptr,
                         bool release = true);
// The end of a finish begun with release false: the copies, their notes and the temporaries go (finished:
// where Finish wrote, when not to the noted targets).
ZARVO_EXPORT void Done(const LeftCopy& left, const Finished* finished = nullptr);
// Keeps the working copies where they are and forgets them: they are not offered again.
ZARVO_EXPORT void Keep(const LeftCopy& left);
// The question that offers a left copy back: its files and samples, Yes to finish it.
ZARVO_EXPORT QString OfferText(const LeftCopy& left);
// What a host says when Finish failed, and when the user kept the copy.
ZARVO_EXPORT QString FailedText(const LeftCopy& left, const QString& error);
ZARVO_EXPORT QString KeptText(const LeftCopy& left);
// A note's text signed as this suite signs the notes it writes with the user's key (tests make their notes
// with it; a note signed otherwise, or not at all, is not trusted).
ZARVO_EXPORT QByteArray SignedNote(const QByteArray& text);
// The name a left copy is known by: its session's working copy, or its result file's for one left alone.
ZARVO_EXPORT QString NameOf(const LeftCopy& left);
// The left copy whose session (or, for a result file alone, whose result) working copy this is; false when
// none is left under that name.
ZARVO_EXPORT bool FindLeftByName(const QString& workingCopy, LeftCopy& left);
} // namespace ZarvoWorkingCopies
