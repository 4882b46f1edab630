#include "files/ZarvoWorkingCopies.h"

#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
using LeftCopyRef = ZarvoWorkingCopies::LeftCopy;

const QLatin1String kNoteSuffix(".owner");

QString notePath(const QString& workingCopy)
{
    return workingCopy + kNoteSuffix;
}

// The note of a data file written in place lies in the samples folder, named after the file's path.
QString inPlaceNotePath(const QString& dataFile)
{
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(dataFile).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return ZarvoSystem::SamplesFolder() + QStringLiteral("/Fennoxar_inplace_") + QString::fromLatin1(digest.left(20)) +
           kNoteSuffix;
}

// The start time of a process in clock ticks since boot ("" where the system does not tell): with the
// process id it names one process, even after the id was given to another.
QString processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks: the fields are counted after its closing one.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line is the 20th after the name (state is field 3).
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

bool processRuns(qint64 pid, const QString& start)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    const QString now = processStart(pid);
    return start.isEmpty() || now.isEmpty() || now == start;
}

// The user's own key that signs the notes this suite writes, made once, readable by the user alone. A note
// is outside input (a samples folder may be shared, a note copied or written by hand): only a signed one may
// steer a finish outside its copy's folder or a removal. Empty when it cannot be had: no note is then
// trusted.
QByteArray noteKey()
{
    static QMutex lock;
    static QByteArray key;
    QMutexLocker locked(&lock);
    if (!key.isEmpty())
        return key;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Zarvo");
    const QString path = folder + QStringLiteral("/working-copies.key");
    const auto readKey = [&path]() -> QByteArray
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray read = file.read(64);
        const bool private_ = (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) == 0;
        return read.size() == 32 && private_ ? read : QByteArray();
    };
    if (QFileInfo::exists(path))
    {
        key = readKey();
        return key;
    }
    // Made whole in a file of its own and linked into place, never over a key another process made first:
    // every process of the user signs with the one key that stands.
    QDir().mkpath(folder);
    QTemporaryFile made(folder + QStringLiteral("/working-copies.key.XXXXXX"));
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    if (!made.open() ||
        !made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser) ||
        made.write(bytes) != bytes.size() || !made.flush())
        return key;
    ::fsync(made.handle());
    if (::link(QFile::encodeName(made.fileName()).constData(), QFile::encodeName(path).constData()) != 0 &&
        errno != EEXIST)
        return key;
    key = readKey();
    return key;
}

QByteArray signatureOf(const QByteArray& text)
{
    const QByteArray key = noteKey();
    return key.isEmpty() ? QByteArray()
                         : QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// A note's text with its signature as its last line.
QByteArray signedText(const QByteArray& text)
{
    return text + "sig=" + signatureOf(text) + '\n';
}

// The text before the signature line, and whether that line signs it.
bool signatureHolds(const QByteArray& bytes, QByteArray& text)
{
    const qsizetype at = bytes.lastIndexOf("\nsig=");
    if (at < 0)
    {
        text = bytes;
        return false;
    }
    text = bytes.left(at + 1);
    const QByteArray given = bytes.mid(at + 5).trimmed();
    const QByteArray wanted = signatureOf(text);
    return !wanted.isEmpty() && given == wanted;
}

struct Note
{
    // Written and signed by this suite for this user: it may name a target outside the copy's folder and
    // temporary files to remove.
    bool trusted = false;
    qint64 pid = 0;
    QString start;
    QString target;
    // A result file's note: "csv", and the working copy of the session it was opened with.
    QString kind;
    QString session;
    LeftCopyRef::TargetState state;
    QStringList temporaries;
    // The file a close began to rebuild the session into ("device:inode:birth:path").
    QString rebuilt;
};

// The target as it is now: whether it exists, its size and time.
LeftCopyRef::TargetState stateOf(const QString& target)
{
    LeftCopyRef::TargetState state;
    const QFileInfo info(target);
    state.known = true;
    state.existed = info.exists();
    if (state.existed)
    {
        state.size = info.size();
        state.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return state;
}

// A target that is not what it was when the note was written (or whose note did not say, while it exists)
// holds what someone wrote after the session ended.
bool changedSince(const LeftCopyRef::TargetState& noted, const QString& target)
{
    const LeftCopyRef::TargetState now = stateOf(target);
    if (!noted.known)
        return now.existed;
    if (noted.existed != now.existed)
        return true;
    return now.existed && (noted.size != now.size || noted.modified != now.modified);
}

// This process's notes by their target's absolute path, for the temporary files its writes begin.
QMutex g_ownLock;
QHash<QString, QString>& ownNotes()
{
    static QHash<QString, QString> notes;
    return notes;
}

// Which file a path is now ("" when none): its device, inode and birth time (nanoseconds, 0 where the file
// system keeps none). Recorded as a temporary file is made, it proves later that the file under that name is
// still the one this suite made, not a user's of that name, even one that got the inode a removed file freed;
// a rename keeps all three.
QString fileIdentity(const QString& path)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME,
                &info) != 0 ||
        !S_ISREG(info.stx_mode))
        return QString();
    // As stat gives it, which the earlier notes recorded.
    const qulonglong device = makedev(info.stx_dev_major, info.stx_dev_minor);
    const qulonglong born = (info.stx_mask & STATX_BTIME)
                                ? qulonglong(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec
                                : 0;
    return QStringLiteral("%1:%2:%3").arg(device).arg(qulonglong(info.stx_ino)).arg(born);
}

// Whether a recorded identity names the file whose identity is now. A note an earlier version wrote gave
// device and inode alone: they are held to those.
bool sameIdentity(const QString& recorded, const QString& now)
{
    if (now.isEmpty() || recorded.isEmpty())
        return false;
    return recorded.count(QLatin1Char(':')) == 1 ? now.section(QLatin1Char(':'), 0, 1) == recorded : now == recorded;
}

// Appends "KEY=device:inode:birth:path" of a file just made to a signed note of ours, signed anew.
void appendMade(const QString& note, const char* key, const QString& made)
{
    const QString identity = fileIdentity(made);
    QFile file(note);
    if (identity.isEmpty() || !file.open(QIODevice::ReadWrite))
        return;
    const QByteArray bytes = file.readAll();
    QByteArray text;
    // A note that is not ours is not signed anew.
    if (!signatureHolds(bytes, text))
        return;
    // Appended with a signature of everything before it: no rewrite of the note (and no wait for the disk) for
    // each file a write begins.
    const QByteArray line = (QLatin1String(key) + QLatin1Char('=') + identity + QLatin1Char(':') +
                             QFileInfo(made).absoluteFilePath() + QLatin1Char('\n'))
                                .toUtf8();
    file.seek(bytes.size());
    file.write(line + "sig=" + signatureOf(bytes + line) + '\n');
}

void appendTemporary(const QString& note, const QString& temporary)
{
    appendMade(note, "tempmade", temporary);
}

// The path of a "device:inode:birth:path" record when the file there is still the one recorded; empty otherwise.
bool splitRecord(const QString& recorded, QString& identity, QString& path);

QString provenFile(const QString& recorded)
{
    QString identity, path;
    if (!splitRecord(recorded, identity, path))
        return QString();
    return sameIdentity(identity, fileIdentity(path)) ? path : QString();
}

// The notes of a left copy whose finish is under way in this process, by the targets it writes: a file the
// finish's own rows place there is recorded in them as well, so that a next start knows it for the finish's.
QHash<QString, QString>& adoptedNotes()
{
    static QHash<QString, QString> notes;
    return notes;
}

void noteTemporaryHook(const QString& target, const QString& temporary)
{
    QMutexLocker lock(&g_ownLock);
    const QString absolute = QFileInfo(target).absoluteFilePath();
    for (const QHash<QString, QString>* notes : {&ownNotes(), &adoptedNotes()})
        if (const auto found = notes->constFind(absolute); found != notes->constEnd())
            appendTemporary(found.value(), temporary);
}

void forgetOwn(const QString& note)
{
    QMutexLocker lock(&g_ownLock);
    for (QHash<QString, QString>* notes : {&ownNotes(), &adoptedNotes()})
        for (auto it = notes->begin(); it != notes->end();)
            it = it.value() == note ? notes->erase(it) : std::next(it);
}

// The identity and the path of a "device:inode:birth:path" record (an earlier version's "device:inode:path":
// its path is absolute, so it begins with "/" where the birth time would stand).
bool splitRecord(const QString& recorded, QString& identity, QString& path)
{
    const qsizetype first = recorded.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : recorded.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return false;
    const qsizetype third = recorded.mid(second + 1).startsWith(QLatin1Char('/'))
                                ? -1
                                : recorded.indexOf(QLatin1Char(':'), second + 1);
    const qsizetype end = third < 0 ? second : third;
    identity = recorded.left(end);
    path = recorded.mid(end + 1);
    return true;
}

bool readNote(const QString& path, Note& note)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text;
    note.trusted = signatureHolds(file.readAll(), text);
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& line : lines)
    {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (key == QLatin1String("pid"))
            note.pid = value.toLongLong();
        else if (key == QLatin1String("start"))
            note.start = value;
        else if (key == QLatin1String("target"))
            note.target = value;
        else if (key == QLatin1String("kind"))
            note.kind = value;
        else if (key == QLatin1String("session"))
            note.session = value;
        // A temporary file with the identity it had when made ("device:inode:birth:path"); a bare "temp=" line
        // proves nothing, and its file is never removed.
        else if (key == QLatin1String("tempmade"))
            note.temporaries.append(value);
        else if (key == QLatin1String("rebuilt"))
            note.rebuilt = value;
        else if (key == QLatin1String("targetsize"))
        {
            note.state.known = true;
            note.state.existed = true;
            note.state.size = value.toLongLong();
        }
        else if (key == QLatin1String("targettime"))
            note.state.modified = value.toLongLong();
        else if (key == QLatin1String("targetabsent"))
            note.state.known = true;
    }
    return note.pid > 0 && !note.target.isEmpty();
}

// The end of the last data set the chain reaches whole, and the data sets' positions; 0 when the file
// holds none. dataFile: the data file the last whole data set names as its own ($FIL), with "/" again.
qint64 completeEnd(const QString& workingCopy, QStringList& samples, QString* dataFile = nullptr)
{
    samples.clear();
    if (dataFile)
        dataFile->clear();
    CZarvoFCSFile file;
    if (file.Open(workingCopy, ZarvoRead) != 0)
        return 0;
    const qint64 fileSize = QFileInfo(workingCopy).size();
    qint64 end = 0;
    for (int i = 0; i < file.GetNumDatasets(); ++i)
    {
        qint64 offset = 0;
        qint64 size = 0;
        if (file.GetDatasetOffset(i, offset) != 0 || file.GetDatasetSize(i, size) != 0 || size <= 0 ||
            offset + size > fileSize)
            break;
        // A data set only begun (its opening keywords, no parameters, no events) is no sample: what follows
        // the beginning is written only as the data set is.
        QString parameters, total;
        if (file.ParseDataset(i) != 0 || file.GetKeywordValue(QStringLiteral("$PAR"), parameters) != 0 ||
            file.GetKeywordValue(QStringLiteral("$TOT"), total) != 0 || parameters.trimmed().isEmpty() ||
            total.trimmed().isEmpty())
            break;
        // The well, or the sample ID the operator typed (a single-sample program's), as the CSV shows them;
        // the sample number only where the data set has neither.
        QString position;
        for (const char* keyword : {"$WELLID", "ZRV$SAMPLEID", "$SMNO"})
            if (file.GetKeywordValue(QString::fromLatin1(keyword), position) == 0 && !position.trimmed().isEmpty())
                break;
        samples.append(position.trimmed().isEmpty() ? QString::number(i + 1) : position.trimmed());
        end = offset + size;
        QString named;
        if (dataFile && file.GetKeywordValue(QStringLiteral("$FIL"), named) == 0)
            *dataFile = named.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    file.close();
    return end;
}

// The end of the blocks behind the last whole data set (at end) that the first data set points to: the
// session's event log and the analysis set-up a failed close wrote into the copy. end where there are none,
// or where they do not lie whole behind the data sets.
qint64 trailingBlocksEnd(const QString& workingCopy, qint64 end)
{
    CZarvoFCSFile file;
    if (end <= 0 || file.Open(workingCopy, ZarvoRead) != 0)
        return end;
    const qint64 fileSize = QFileInfo(workingCopy).size();
    qint64 size = 0;
    qint64 last = end;
    if (file.GetDatasetSize(0, size) == 0)
    {
        for (const auto& [first, second] : {std::pair{"ZRV$BEGINLOG", "ZRV$ENDLOG"},
                                            std::pair{"ZRV$ANALYSISSETUPBEGIN", "ZRV$ANALYSISSETUPEND"}})
        {
            QString begin, finish;
            bool beginRead = false, finishRead = false;
            if (file.GetKeywordValue(QString::fromLatin1(first), begin) != 0 ||
                file.GetKeywordValue(QString::fromLatin1(second), finish) != 0)
                continue;
            const qint64 from = begin.trimmed().toLongLong(&beginRead);
            const qint64 to = finish.trimmed().toLongLong(&finishRead);
            // The blocks' ends are the byte after them, as the session's close writes them.
            if (beginRead && finishRead && from >= end && to > from && to <= fileSize)
                last = std::max(last, to);
        }
    }
    file.close();
    return last;
}

void writeNoteAt(const QString& note, const QString& target, const QString& more)
{
    const qint64 pid = QCoreApplication::applicationPid();
    QSaveFile file(note);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const LeftCopyRef::TargetState state = stateOf(absolute);
    const QString noted = state.existed ? QStringLiteral("targetsize=%1\ntargettime=%2\n").arg(state.size).arg(state.modified)
                                        : QStringLiteral("targetabsent=1\n");
    file.write(signedText(
        (QStringLiteral("pid=%1\nstart=%2\ntarget=%3\n").arg(pid).arg(processStart(pid), absolute) + noted +
         more)
            .toUtf8()));
    if (!ZarvoSystem::CommitWhole(file))
        return;
    CZarvoFile::SetTemporaryHook(&noteTemporaryHook);
    QMutexLocker lock(&g_ownLock);
    ownNotes().insert(absolute, note);
}

void writeNote(const QString& workingCopy, const QString& target, const QString& more)
{
    if (!workingCopy.isEmpty() && !target.isEmpty())
        writeNoteAt(notePath(workingCopy), target, more);
}

// The notes of a left copy go; a copy written in place keeps its data file.
void releaseLeft(const LeftCopyRef& left)
{
    if (left.inPlace)
        QFile::remove(inPlaceNotePath(left.workingCopy));
    else if (!left.workingCopy.isEmpty())
        QFile::remove(notePath(left.workingCopy));
    if (!left.csvWorkingCopy.isEmpty())
        QFile::remove(notePath(left.csvWorkingCopy));
}

// The note of the copy that writes target in a finish (the session's or the result file's).
QString noteOfTarget(const LeftCopyRef& left, const QString& target)
{
    if (target == left.csvTarget && !left.csvWorkingCopy.isEmpty())
        return notePath(left.csvWorkingCopy);
    return left.inPlace || left.workingCopy.isEmpty() ? QString() : notePath(left.workingCopy);
}

// The cells of a result file's line (commas inside quotes are a cell's own), the empty ones at its end left
// out: a heading row ends with an empty cell that no data row has.
int filledCells(QByteArrayView line)
{
    int cells = 1;
    int filled = 0;
    bool quoted = false;
    bool content = false;
    for (const char c : line)
    {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
        {
            if (content)
                filled = cells;
            ++cells;
            content = false;
            continue;
        }
        if (c != ' ' && c != '\r' && c != '\n')
            content = true;
    }
    return content ? cells : filled;
}

// The end of the result file's last whole row. A row is whole when it holds its columns, whatever ends it: the
// current core ends its file with its last row and no line end, the older writers with one. A row the end of
// the process cut short holds fewer cells than the row before it (or, the first row, than its heading) and is
// no row; what ends the whole rows is kept as the file had it.
qint64 wholeRowsEnd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const qint64 linesEnd = bytes.lastIndexOf('\n') + 1;
    const QByteArrayView tail = QByteArrayView(bytes).sliced(linesEnd);
    if (linesEnd == 0 || tail.trimmed().isEmpty())
        return linesEnd;
    const qint64 previousStart = bytes.lastIndexOf('\n', linesEnd - 2) + 1;
    const int columns = filledCells(QByteArrayView(bytes).sliced(previousStart, linesEnd - previousStart));
    return columns > 1 && filledCells(tail) >= columns ? bytes.size() : linesEnd;
}

// Replaces target with the first `end` bytes of source in one step, through a temporary file beside it whose
// name the note records first. A new target gets the user's usual permissions, an old one keeps its own.
bool copyHead(const QString& source, const QString& target, qint64 end, const QString& note, QString& why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
    {
        why = in.errorString();
        return false;
    }
    QTemporaryFile out(CZarvoFile::TemporaryPattern(target));
    out.setAutoRemove(false);
    if (!out.open())
    {
        why = out.errorString();
        return false;
    }
    const QString temporary = out.fileName();
    if (!note.isEmpty())
        appendTemporary(note, temporary);
    auto fail = [&](const QString& reason) {
        why = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
        out.close();
        QFile::remove(temporary);
        return false;
    };
    constexpr qint64 kChunk = qint64(4) << 20;
    for (qint64 done = 0; done < end;)
    {
        const QByteArray chunk = in.read(std::min(kChunk, end - done));
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return fail(out.errorString());
        done += chunk.size();
    }
    if (!out.flush())
        return fail(out.errorString());
    out.close();
    QFile::setPermissions(temporary, QFileInfo::exists(target) ? QFile::permissions(target)
                                                               : ZarvoSystem::NewFilePermissions());
    if (!CZarvoFile::ReplaceFile(temporary, target))
        return fail(QStringLiteral("%1 could not take the place of %2").arg(temporary, target));
    return true;
}

// The folder a left copy's files are finished into and its temporaries removed from: the folder its session's
// copy lies in (the data file's own for one written in place), or its result file's copy's.
QString copyFolder(const LeftCopyRef& left)
{
    return QFileInfo(left.workingCopy.isEmpty() ? left.csvWorkingCopy : left.workingCopy).absolutePath();
}

// The temporary files the signed notes recorded beside the targets. A note is outside input: a file goes
// only where it is of this suite's shape beside its own target and is still the very file the suite made (its
// device, inode and birth time as recorded when it was made); a user's "run1.FCS.backup", or a file of the temporary
// shape the suite did not make, is never one. An unsigned note names none (FindLeft drops its lines).
void removeTemporaries(const LeftCopyRef& left, const QStringList& written = {})
{
    for (const QString& recorded : left.temporaries)
    {
        const QString proven = provenFile(recorded);
        if (proven.isEmpty())
            continue;
        const QFileInfo temporary(proven);
        for (const QString& target : QStringList{left.target, left.csvTarget} + written)
        {
            const QFileInfo owner(target);
            if (target.isEmpty() || temporary.absolutePath() != owner.absolutePath() ||
                !CZarvoFile::IsTemporaryName(temporary.fileName(), owner.fileName()))
                continue;
            QFile::remove(temporary.absoluteFilePath());
            break;
        }
    }
}

// A left copy that is done with (finished, or holding nothing): notes and working copies go, and whatever a
// killed write left beside the targets. A data file written in place stays: it is the target.
// written: the targets a finish wrote instead of the noted ones, beside which its own temporaries lay.
void discard(const LeftCopyRef& left, const QStringList& written = {})
{
    releaseLeft(left);
    for (const QString& copy : {left.inPlace ? QString() : left.workingCopy, left.csvWorkingCopy})
        if (!copy.isEmpty())
            QFile::remove(copy);
    if (const QString rebuilt = provenFile(left.rebuilt); !rebuilt.isEmpty())
        QFile::remove(rebuilt);
    removeTemporaries(left, written);
}

// Whether the file at target is one this suite's writes for the left copy put there: a close or a finish that
// ended before its notes went renamed a recorded temporary beside the target, or the close's rebuilt file,
// into its place. Such a target holds the copy's samples, not what somebody wrote after the session ended.
// Only a signed note records either.
bool placedByUs(const LeftCopyRef& left, const QString& target)
{
    const QString now = target.isEmpty() ? QString() : fileIdentity(target);
    if (now.isEmpty())
        return false;
    const QFileInfo owner(target);
    QString identity, path;
    for (const QString& recorded : left.temporaries)
    {
        if (!splitRecord(recorded, identity, path) || !sameIdentity(identity, now))
            continue;
        const QFileInfo temporary(path);
        if (temporary.absolutePath() == owner.absolutePath() &&
            CZarvoFile::IsTemporaryName(temporary.fileName(), owner.fileName()))
            return true;
    }
    return !left.rebuilt.isEmpty() && splitRecord(left.rebuilt, identity, path) && sameIdentity(identity, now);
}

// A working copy is of this suite's making: a "Fennoxar" file of the samples folder.
bool isSuiteCopy(const QString& path)
{
    const QFileInfo info(path);
    return info.fileName().startsWith(QLatin1String("Fennoxar")) &&
           info.absolutePath() == QFileInfo(ZarvoSystem::SamplesFolder()).absoluteFilePath();
}

// Whether the data file a copy's data sets name ($FIL, read back) is the target: the very path, as the data
// sets name it in UTF-8; a copy written before its names were UTF-8 named it through Latin-1 (a letter beyond
// it became "?"), and is taken when the target reads so too.
bool namesTarget(const QString& named, const QString& target)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (QFileInfo(named).absoluteFilePath() == absolute)
        return true;
    const auto throughLatin1 = [](const QString& path) { return QString::fromLatin1(path.toLatin1()); };
    return named == throughLatin1(named) && named.contains(QLatin1Char('?')) && throughLatin1(absolute) == named;
}

// The first line of a file ("" when it has none).
QByteArray firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine(64 * 1024);
}

// A result file's target must be a result file: beside its session's data file when it has one, and, when it
// exists, one whose header is the copy's (the copy began as a copy of it).
bool trustedResults(const QString& copy, const QString& target, const QString& dataFile)
{
    const QFileInfo info(target);
    if (target.isEmpty() || info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        return false;
    if (!dataFile.isEmpty() && info.absolutePath() != QFileInfo(dataFile).absolutePath())
        return false;
    return !info.exists() || (info.isFile() && firstLine(target) == firstLine(copy));
}

// Where a target's samples may go: the target itself when it lies in the copy's folder, else the name of its
// file in that folder. A note and a copy are outside input: a finish writes nothing outside the copy's
// folder.
QString inCopyFolder(const LeftCopyRef& left, const QString& target)
{
    if (target.isEmpty())
        return target;
    const QFileInfo info(target);
    const QString folder = copyFolder(left);
    return info.absolutePath() == folder ? info.absoluteFilePath()
                                         : folder + QLatin1Char('/') + info.fileName();
}

// A name of its own for samples whose target changed: "run1 (recovered).PRO.FCS", numbered when taken.
QString recoveredName(const QString& target, int number)
{
    const QFileInfo info(target);
    const QString mark = number <= 1 ? QStringLiteral(" (recovered)") : QStringLiteral(" (recovered %1)").arg(number);
    const QString suffix = info.completeSuffix();
    return info.absolutePath() + QLatin1Char('/') + info.baseName() + mark +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Where a finish puts a left copy's samples and rows, and why they do not go to the targets the notes name.
struct Plan
{
    QString target;
    QString csvTarget;
    // The target lies outside the copy's folder: the samples go to its name in that folder.
    bool dataMoved = false;
    bool rowsMoved = false;
    // The target was written after the session ended (or its name in the copy's folder is taken): it is kept,
    // and the samples go to a name of their own, one number for the data file and its results.
    bool dataChanged = false;
    bool rowsChanged = false;
};

Plan planOf(const LeftCopyRef& left)
{
    Plan plan;
    const bool writesData = !left.workingCopy.isEmpty() && !left.inPlace;
    const QString data = writesData && !left.trusted ? inCopyFolder(left, left.target) : left.target;
    const QString rows = left.csvTrusted ? left.csvTarget : inCopyFolder(left, left.csvTarget);
    plan.dataMoved =
        writesData && QFileInfo(data).absoluteFilePath() != QFileInfo(left.target).absoluteFilePath();
    plan.rowsMoved = !left.csvWorkingCopy.isEmpty() &&
                     QFileInfo(rows).absoluteFilePath() != QFileInfo(left.csvTarget).absoluteFilePath();
    // A target that a killed close or finish of this copy already wrote is still the copy's own.
    plan.dataChanged = writesData && !placedByUs(left, data) &&
                       (plan.dataMoved ? QFileInfo::exists(data) : changedSince(left.targetState, left.target));
    plan.rowsChanged = !left.csvWorkingCopy.isEmpty() && !placedByUs(left, rows) &&
                       (plan.rowsMoved ? QFileInfo::exists(rows)
                                       : changedSince(left.csvTargetState, left.csvTarget));
    plan.target = writesData ? data : left.target;
    plan.csvTarget = left.csvWorkingCopy.isEmpty() ? left.csvTarget : rows;
    if (plan.dataChanged || plan.rowsChanged)
    {
        for (int number = 1;; ++number)
        {
            const QString named = plan.dataChanged ? recoveredName(data, number) : plan.target;
            const QString namedRows = plan.rowsChanged ? recoveredName(rows, number) : plan.csvTarget;
            const auto free = [&](bool changed, const QString& name)
            { return !changed || !QFileInfo::exists(name) || placedByUs(left, name); };
            if (free(plan.dataChanged, named) && free(plan.rowsChanged, namedRows))
            {
                plan.target = named;
                plan.csvTarget = namedRows;
                break;
            }
        }
    }
    return plan;
}

// What the operator is told of a plan that does not write the targets the notes name (empty: nothing).
// PUT: "are in" once written, "go to" in the question before.
QString planText(const LeftCopyRef& left, const Plan& plan, const QString& put)
{
    QStringList told;
    const auto tell =
        [&](bool moved, bool changed, const QString& named, const QString& written, const char* what)
    {
        if (!moved && !changed)
            return;
        const QString reason = moved ? QStringLiteral("%1 lies outside the folder of its working copy")
                                     : QStringLiteral("%1 changed after the session ended");
        told << (reason + QStringLiteral(": its %2 %3 %4") +
                 (moved ? QString() : QStringLiteral(", and both files are kept")) + QLatin1Char('.'))
                    .arg(QDir::toNativeSeparators(named), QLatin1String(what), put,
                         QDir::toNativeSeparators(written));
    };
    tell(plan.dataMoved, plan.dataChanged, left.target, plan.target, "samples");
    tell(plan.rowsMoved, plan.rowsChanged, left.csvTarget, plan.csvTarget, "rows");
    return told.join(QLatin1Char('\n'));
}
} // namespace

namespace ZarvoWorkingCopies
{
void Claim(const QString& workingCopy, const QString& target)
{
    writeNote(workingCopy, target, QString());
}

void ClaimResults(const QString& workingCopy, const QString& target, const QString& session)
{
    writeNote(workingCopy, target, QStringLiteral("kind=csv\nsession=%1\n").arg(session));
}

void ClaimCopyOf(const QString& workingCopy, const QString& target)
{
    writeNote(workingCopy, target, QStringLiteral("kind=copy\n"));
}

void NoteRebuilt(const QString& workingCopy, const QString& rebuilt)
{
    if (!workingCopy.isEmpty() && QFileInfo::exists(notePath(workingCopy)))
        appendMade(notePath(workingCopy), "rebuilt", rebuilt);
}

void MoveSession(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || from == to)
        return;
    const QString wanted = QFileInfo(from).absoluteFilePath();
    const QDir folder(ZarvoSystem::SamplesFolder());
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*") + kNoteSuffix}, QDir::Files))
    {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray text;
        if (!signatureHolds(file.readAll(), text))
            continue;
        file.close();
        QList<QByteArray> lines = text.split('\n');
        bool moved = false;
        bool results = false;
        for (QByteArray& line : lines)
        {
            results = results || line == "kind=csv";
            if (line.startsWith("session=") &&
                QFileInfo(QString::fromUtf8(line.mid(8))).absoluteFilePath() == wanted)
            {
                line = "session=" + QFileInfo(to).absoluteFilePath().toUtf8();
                moved = true;
            }
        }
        if (!moved || !results)
            continue;
        QSaveFile out(info.filePath());
        if (out.open(QIODevice::WriteOnly))
        {
            out.write(signedText(lines.join('\n')));
            ZarvoSystem::CommitWhole(out);
        }
    }
}

void Release(const QString& workingCopy)
{
    if (workingCopy.isEmpty())
        return;
    forgetOwn(notePath(workingCopy));
    QFile::remove(notePath(workingCopy));
}

void ClaimInPlace(const QString& dataFile)
{
    if (dataFile.isEmpty())
        return;
    QDir().mkpath(ZarvoSystem::SamplesFolder());
    writeNoteAt(inPlaceNotePath(dataFile), dataFile, QStringLiteral("kind=inplace\n"));
}

void ReleaseInPlace(const QString& dataFile)
{
    if (dataFile.isEmpty())
        return;
    forgetOwn(inPlaceNotePath(dataFile));
    QFile::remove(inPlaceNotePath(dataFile));
}

QList<LeftCopy> FindLeft()
{
    QList<LeftCopy> found;
    const QDir folder(ZarvoSystem::SamplesFolder());
    const QFileInfoList notes =
        folder.entryInfoList({QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    struct Results
    {
        QString workingCopy, target, session;
        LeftCopy::TargetState state;
        QStringList temporaries;
        bool trusted = false;
    };
    QList<Results> results;
    for (const QFileInfo& info : notes)
    {
        Note note;
        if (!readNote(info.filePath(), note) || processRuns(note.pid, note.start))
            continue;
        const bool inPlace = note.kind == QLatin1String("inplace");
        const QString workingCopy = inPlace ? note.target : info.filePath().chopped(kNoteSuffix.size());
        // A note is outside input: it speaks for a copy of this suite's making, or, signed, for the data file
        // whose path it is named after, and for nothing else. An unsigned note names no temporary to remove.
        if (inPlace ? !note.trusted || QFileInfo(inPlaceNotePath(workingCopy)).absoluteFilePath() !=
                                           info.absoluteFilePath()
                    : !isSuiteCopy(workingCopy))
            continue;
        if (!note.trusted)
            note.temporaries.clear();
        if (!QFileInfo::exists(workingCopy))
        {
            // The file got as far as its close: nothing is left to finish.
            QFile::remove(info.filePath());
            continue;
        }
        // A copy that got nothing of its own (an analysis file's, or one made as a session opened) holds nothing
        // the user lacks: it goes unasked.
        if (note.kind == QLatin1String("copy"))
        {
            if (note.trusted && !inPlace)
            {
                LeftCopy copy;
                copy.workingCopy = workingCopy;
                copy.target = note.target;
                copy.temporaries = note.temporaries;
                QFile::remove(workingCopy);
                QFile::remove(info.filePath());
                removeTemporaries(copy);
            }
            continue;
        }
        if (note.kind == QLatin1String("csv"))
        {
            results.append(
                {workingCopy, note.target, note.session, note.state, note.temporaries, note.trusted});
            continue;
        }
        LeftCopy left;
        left.workingCopy = workingCopy;
        left.target = note.target;
        left.inPlace = inPlace;
        left.targetState = note.state;
        left.temporaries = note.temporaries;
        left.trusted = note.trusted;
        QString dataFile;
        completeEnd(left.workingCopy, left.samples, &dataFile);
        // The close's rebuilt file, when it got whole: every data set of the copy, and its event log.
        if (note.trusted && !inPlace)
        {
            left.rebuilt = note.rebuilt;
            const QString rebuilt = provenFile(note.rebuilt);
            QStringList held;
            const qint64 end = rebuilt.isEmpty() ? 0 : completeEnd(rebuilt, held);
            left.rebuiltWhole = end > 0 && held == left.samples && trailingBlocksEnd(rebuilt, end) > end;
        }
        // The samples go only to the data file that the copy's own data sets name.
        if (!inPlace && !left.samples.isEmpty() && !namesTarget(dataFile, left.target))
            continue;
        found.append(left);
    }
    // A result file joins its session; one whose session closed is left on its own.
    for (const Results& result : results)
    {
        auto session = std::find_if(found.begin(), found.end(), [&](const LeftCopy& left) {
            return !result.session.isEmpty() &&
                   QFileInfo(left.workingCopy).absoluteFilePath() == QFileInfo(result.session).absoluteFilePath();
        });
        if (!trustedResults(result.workingCopy, result.target, session != found.end() ? session->target : QString()))
            continue;
        if (session != found.end())
        {
            session->csvWorkingCopy = result.workingCopy;
            session->csvTarget = result.target;
            session->csvTargetState = result.state;
            session->temporaries += result.temporaries;
            session->csvTrusted = result.trusted;
            continue;
        }
        LeftCopy alone;
        alone.csvWorkingCopy = result.workingCopy;
        alone.csvTarget = result.target;
        alone.csvTargetState = result.state;
        alone.temporaries = result.temporaries;
        alone.csvTrusted = result.trusted;
        found.append(alone);
    }
    // A session copy that holds no whole data set lost nothing, nor did its result file, which holds no row
    // of it: both go without a question. So does a result file alone that holds nothing.
    QList<LeftCopy> offered;
    for (const LeftCopy& left : found)
    {
        const bool empty = left.workingCopy.isEmpty() ? wholeRowsEnd(left.csvWorkingCopy) == 0
                                                      : left.samples.isEmpty();
        if (empty)
        {
            // A data file written in place that did not exist before its session and got no whole data set
            // holds only what the session began: it goes too, so that it stands in no next run's way.
            if (left.inPlace && left.trusted && left.targetState.known && !left.targetState.existed)
                QFile::remove(left.target);
            discard(left);
            continue;
        }
        offered.append(left);
    }
    return offered;
}

bool Finish(const LeftCopy& left, QString* error, Finished* finished, bool release)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const bool writesData = !left.workingCopy.isEmpty() && !left.inPlace;
    // Nothing is written outside the copy's folder, and a target written after the session ended (the same
    // name acquired anew, say) is kept: the samples go to a name of their own.
    const Plan plan = planOf(left);
    const QString target = plan.target;
    const QString csvTarget = plan.csvTarget;
    QString why;
    // A data file written in place holds its whole data sets already; what a killed append left behind them
    // is no data set, and the next append writes over it.
    if (writesData)
    {
        QStringList samples;
        // The session's event log goes with the data sets where the copy holds it (a close that failed wrote
        // it there, a killed close's rebuilt file holds it).
        const QString source = left.rebuiltWhole ? provenFile(left.rebuilt) : left.workingCopy;
        // A target that a killed close or finish of this copy put in place holds the samples already (the
        // close's, with its event log): it stays as it is.
        if (!placedByUs(left, target))
        {
            if (source.isEmpty())
                return fail(
                    QStringLiteral("the rebuilt file %1 is no longer the one the close made").arg(left.rebuilt));
            const qint64 end = trailingBlocksEnd(source, completeEnd(source, samples));
            if (end > 0 && !copyHead(source, target, end, noteOfTarget(left, left.target), why))
                return fail(why);
        }
    }
    if (!left.csvWorkingCopy.isEmpty() && !placedByUs(left, csvTarget))
    {
        const qint64 end = wholeRowsEnd(left.csvWorkingCopy);
        if (end > 0 && !copyHead(left.csvWorkingCopy, csvTarget, end, noteOfTarget(left, left.csvTarget), why))
            return fail(why);
    }
    Finished placed;
    placed.target = left.target.isEmpty() ? QString() : target;
    placed.csvTarget = csvTarget;
    if (release)
        Done(left, &placed);
    else
    {
        // The notes stay until the caller's rows are written (Done): a file those rows place is recorded in
        // them, and a process killed before is finished again by the next start.
        QMutexLocker lock(&g_ownLock);
        for (const QString& written : {target, csvTarget})
            if (const QString note = noteOfTarget(left, written == target ? left.target : left.csvTarget);
                !written.isEmpty() && !note.isEmpty())
                adoptedNotes().insert(QFileInfo(written).absoluteFilePath(), note);
    }
    if (finished)
    {
        *finished = placed;
        finished->told = planText(left, plan, QStringLiteral("are in"));
    }
    return true;
}

void Done(const LeftCopy& left, const Finished* finished)
{
    // The temporary files of the finish were recorded in the notes, which the discard reads no more.
    LeftCopy done = left;
    for (const QString& note : {noteOfTarget(left, left.target), noteOfTarget(left, left.csvTarget)})
    {
        Note read;
        if (!note.isEmpty() && readNote(note, read) && read.trusted)
            done.temporaries += read.temporaries;
        if (!note.isEmpty())
            forgetOwn(note);
    }
    discard(done, finished ? QStringList{finished->target, finished->csvTarget} : QStringList{});
}

void Keep(const LeftCopy& left)
{
    releaseLeft(left);
    // A rebuilt file that did not get whole holds nothing the copy lacks.
    if (const QString rebuilt = provenFile(left.rebuilt); !rebuilt.isEmpty() && !left.rebuiltWhole)
        QFile::remove(rebuilt);
    removeTemporaries(left);
}

QString OfferText(const LeftCopy& left)
{
    const QString csvTarget = QDir::toNativeSeparators(left.csvTarget);
    const QString csvCopy = QDir::toNativeSeparators(left.csvWorkingCopy);
    if (left.workingCopy.isEmpty())
    {
        const QString where = planText(left, planOf(left), QStringLiteral("go to"));
        return QStringLiteral(
                   "A session ended without closing its result file %1.\nIts working copy %2 holds its "
                   "rows.%3\n\nFinish the result file now? No keeps the working copy where it is.")
            .arg(csvTarget, csvCopy, where.isEmpty() ? QString() : QLatin1Char('\n') + where);
    }
    const QString samples = left.samples.join(QStringLiteral(", "));
    QString text = left.inPlace
                       ? QStringLiteral("A session ended without closing its file %1.\nIt holds %2 sample(s): %3.")
                             .arg(QDir::toNativeSeparators(left.target))
                             .arg(left.samples.size())
                             .arg(samples)
                       : QStringLiteral("A session ended without closing its file %1.\nIts working copy %2 holds %3 "
                                        "sample(s): %4.")
                             .arg(QDir::toNativeSeparators(left.target), QDir::toNativeSeparators(left.workingCopy))
                             .arg(left.samples.size())
                             .arg(samples);
    if (!left.csvWorkingCopy.isEmpty())
        text += QStringLiteral("\nIts results (%1) are in %2.").arg(csvTarget, csvCopy);
    if (const QString where = planText(left, planOf(left), QStringLiteral("go to")); !where.isEmpty())
        text += QStringLiteral("\n") + where;
    if (left.inPlace)
        return text + QStringLiteral("\n\nFinish the session file now? No leaves the files as they are.");
    return text + QStringLiteral("\n\nFinish the session file now? No keeps the working copy where it is.");
}

QString FailedText(const LeftCopy& left, const QString& error)
{
    if (left.workingCopy.isEmpty())
        return QStringLiteral("The result file %1 could not be written (%2). Its rows are kept in %3.")
            .arg(QDir::toNativeSeparators(left.csvTarget), error, QDir::toNativeSeparators(left.csvWorkingCopy));
    return QStringLiteral("The session file %1 could not be written (%2). Its data are kept in %3.")
        .arg(QDir::toNativeSeparators(left.target), error, QDir::toNativeSeparators(left.workingCopy));
}

QByteArray SignedNote(const QByteArray& text)
{
    return signedText(text);
}

QString NameOf(const LeftCopy& left)
{
    return left.workingCopy.isEmpty() ? left.csvWorkingCopy : left.workingCopy;
}

QString KeptText(const LeftCopy& left)
{
    if (left.inPlace)
        return QStringLiteral("The data file %1 is left as it is.").arg(QDir::toNativeSeparators(left.target));
    return QStringLiteral("The working copy %1 is kept.")
        .arg(QDir::toNativeSeparators(NameOf(left)));
}

bool FindLeftByName(const QString& workingCopy, LeftCopy& left)
{
    const QString wanted = QFileInfo(workingCopy).absoluteFilePath();
    for (const LeftCopy& found : FindLeft())
    {
        if (QFileInfo(NameOf(found)).absoluteFilePath() == wanted)
        {
            left = found;
            return true;
        }
    }
    return false;
}
} // namespace ZarvoWorkingCopies
