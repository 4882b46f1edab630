#include "files/ZarvoWorkingCopies.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <csignal>
#include <cerrno>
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

struct Note
{
    qint64 pid = 0;
    QString start;
    QString target;
    // A result file's note: "csv", and the working copy of the session it was opened with.
    QString kind;
    QString session;
};

bool readNote(const QString& path, Note& note)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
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
    }
    return note.pid > 0 && !note.target.isEmpty();
}

// The end of the last data set the chain reaches whole, and the data sets' positions; 0 when the file
// holds none.
qint64 completeEnd(const QString& workingCopy, QStringList& samples)
{
    samples.clear();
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
        QString position;
        if (file.GetKeywordValue(QStringLiteral("$WELLID"), position) != 0 || position.trimmed().isEmpty())
            file.GetKeywordValue(QStringLiteral("$SMNO"), position);
        samples.append(position.trimmed().isEmpty() ? QString::number(i + 1) : position.trimmed());
        end = offset + size;
    }
    file.close();
    return end;
}

void writeNoteAt(const QString& note, const QString& target, const QString& more)
{
    const qint64 pid = QCoreApplication::applicationPid();
    QSaveFile file(note);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write((QStringLiteral("pid=%1\nstart=%2\ntarget=%3\n")
                    .arg(pid)
                    .arg(processStart(pid), QFileInfo(target).absoluteFilePath()) +
                more)
                   .toUtf8());
    ZarvoSystem::CommitWhole(file);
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

// The end of the result file's last whole line (a row cut by the end of the process is no row).
qint64 wholeLinesEnd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    return bytes.lastIndexOf('\n') + 1;
}

// Replaces target with the first `end` bytes of source in one step.
bool copyHead(const QString& source, const QString& target, qint64 end, QString& why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
    {
        why = in.errorString();
        return false;
    }
    // A target that exists is the file the session appended to: the working copy began as a copy of it.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
    {
        why = out.errorString();
        return false;
    }
    constexpr qint64 kChunk = qint64(4) << 20;
    for (qint64 done = 0; done < end;)
    {
        const QByteArray chunk = in.read(std::min(kChunk, end - done));
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
        {
            why = out.errorString();
            out.cancelWriting();
            return false;
        }
        done += chunk.size();
    }
    if (!ZarvoSystem::CommitWhole(out))
    {
        why = out.errorString();
        return false;
    }
    return true;
}

// The copies a killed write left beside the target ("s.fcs.AbC123").
void removeBesideTarget(const QString& target)
{
    const QFileInfo info(target);
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files);
    for (const QString& name : names)
        folder.remove(name);
}
void removeBesideTargets(const LeftCopyRef& left)
{
    for (const QString& target : {left.target, left.csvTarget})
        if (!target.isEmpty())
            removeBesideTarget(target);
}

// A left copy that is done with (finished, or holding nothing): notes and working copies go, and whatever a
// killed write left beside the targets. A data file written in place stays: it is the target.
void discard(const LeftCopyRef& left)
{
    releaseLeft(left);
    for (const QString& copy : {left.inPlace ? QString() : left.workingCopy, left.csvWorkingCopy})
        if (!copy.isEmpty())
            QFile::remove(copy);
    removeBesideTargets(left);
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

void Release(const QString& workingCopy)
{
    if (!workingCopy.isEmpty())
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
    if (!dataFile.isEmpty())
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
    };
    QList<Results> results;
    for (const QFileInfo& info : notes)
    {
        Note note;
        if (!readNote(info.filePath(), note) || processRuns(note.pid, note.start))
            continue;
        const bool inPlace = note.kind == QLatin1String("inplace");
        const QString workingCopy = inPlace ? note.target : info.filePath().chopped(kNoteSuffix.size());
        if (!QFileInfo::exists(workingCopy))
        {
            // The file got as far as its close: nothing is left to finish.
            QFile::remove(info.filePath());
            continue;
        }
        if (note.kind == QLatin1String("csv"))
        {
            results.append({workingCopy, note.target, note.session});
            continue;
        }
        LeftCopy left;
        left.workingCopy = workingCopy;
        left.target = note.target;
        left.inPlace = inPlace;
        completeEnd(left.workingCopy, left.samples);
        found.append(left);
    }
    // A result file joins its session; one whose session closed is left on its own.
    for (const Results& result : results)
    {
        auto session = std::find_if(found.begin(), found.end(), [&](const LeftCopy& left) {
            return !result.session.isEmpty() &&
                   QFileInfo(left.workingCopy).absoluteFilePath() == QFileInfo(result.session).absoluteFilePath();
        });
        if (session != found.end())
        {
            session->csvWorkingCopy = result.workingCopy;
            session->csvTarget = result.target;
            continue;
        }
        LeftCopy alone;
        alone.csvWorkingCopy = result.workingCopy;
        alone.csvTarget = result.target;
        found.append(alone);
    }
    // A session copy that holds no whole data set lost nothing, nor did its result file, which holds no row
    // of it: both go without a question. So does a result file alone that holds nothing.
    QList<LeftCopy> offered;
    for (const LeftCopy& left : found)
    {
        const bool empty = left.workingCopy.isEmpty() ? wholeLinesEnd(left.csvWorkingCopy) == 0
                                                      : left.samples.isEmpty();
        if (empty)
        {
            discard(left);
            continue;
        }
        offered.append(left);
    }
    return offered;
}

bool Finish(const LeftCopy& left, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    // A data file written in place holds its whole data sets already; what a killed append left behind them
    // is no data set, and the next append writes over it.
    if (!left.workingCopy.isEmpty() && !left.inPlace)
    {
        QStringList samples;
        const qint64 end = completeEnd(left.workingCopy, samples);
        if (end > 0 && !copyHead(left.workingCopy, left.target, end, why))
            return fail(why);
    }
    if (!left.csvWorkingCopy.isEmpty())
    {
        const qint64 end = wholeLinesEnd(left.csvWorkingCopy);
        if (end > 0 && !copyHead(left.csvWorkingCopy, left.csvTarget, end, why))
            return fail(why);
    }
    discard(left);
    return true;
}

void Keep(const LeftCopy& left)
{
    releaseLeft(left);
    removeBesideTargets(left);
}

QString OfferText(const LeftCopy& left)
{
    const QString csvTarget = QDir::toNativeSeparators(left.csvTarget);
    const QString csvCopy = QDir::toNativeSeparators(left.csvWorkingCopy);
    if (left.workingCopy.isEmpty())
        return QStringLiteral("A session ended without closing its result file %1.\nIts working copy %2 holds its "
                              "rows.\n\nFinish the result file now? No keeps the working copy where it is.")
            .arg(csvTarget, csvCopy);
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
