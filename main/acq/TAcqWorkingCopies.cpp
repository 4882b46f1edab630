#include "acq/TAcqWorkingCopies.h"

#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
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
const QLatin1String kNoteSuffix(".owner");

QString notePath(const QString& workingCopy)
{
    return workingCopy + kNoteSuffix;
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

// The copies a killed write left beside the target ("s.fcs.AbC123").
void removeBesideTarget(const QString& target)
{
    const QFileInfo info(target);
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files);
    for (const QString& name : names)
        folder.remove(name);
}
} // namespace

namespace TAcqWorkingCopies
{
void claim(const QString& workingCopy, const QString& target)
{
    if (workingCopy.isEmpty() || target.isEmpty())
        return;
    const qint64 pid = QCoreApplication::applicationPid();
    QSaveFile file(notePath(workingCopy));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(QStringLiteral("pid=%1\nstart=%2\ntarget=%3\n")
                   .arg(pid)
                   .arg(processStart(pid), QFileInfo(target).absoluteFilePath())
                   .toUtf8());
    file.commit();
}

void release(const QString& workingCopy)
{
    if (!workingCopy.isEmpty())
        QFile::remove(notePath(workingCopy));
}

QList<LeftCopy> findLeft()
{
    QList<LeftCopy> found;
    const QDir folder(ZarvoSystem::SamplesFolder());
    const QFileInfoList notes =
        folder.entryInfoList({QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : notes)
    {
        Note note;
        if (!readNote(info.filePath(), note) || processRuns(note.pid, note.start))
            continue;
        LeftCopy left;
        left.workingCopy = info.filePath().chopped(kNoteSuffix.size());
        left.target = note.target;
        if (!QFileInfo::exists(left.workingCopy))
        {
            // The session got as far as its close: nothing is left to finish.
            QFile::remove(info.filePath());
            continue;
        }
        // A copy that holds no whole data set lost nothing: it goes without a question.
        if (completeEnd(left.workingCopy, left.samples) == 0)
        {
            finish(left);
            continue;
        }
        found.append(left);
    }
    return found;
}

bool finish(const LeftCopy& left, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QStringList samples;
    const qint64 end = completeEnd(left.workingCopy, samples);
    if (end > 0)
    {
        QFile source(left.workingCopy);
        if (!source.open(QIODevice::ReadOnly))
            return fail(source.errorString());
        // A target that exists is the file the session appended to: the working copy began as a copy of it.
        QSaveFile target(left.target);
        if (!target.open(QIODevice::WriteOnly))
            return fail(target.errorString());
        constexpr qint64 kChunk = qint64(4) << 20;
        for (qint64 done = 0; done < end;)
        {
            const QByteArray chunk = source.read(std::min(kChunk, end - done));
            if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            {
                target.cancelWriting();
                return fail(target.errorString());
            }
            done += chunk.size();
        }
        if (!target.commit())
            return fail(target.errorString());
    }
    QFile::remove(left.workingCopy);
    release(left.workingCopy);
    removeBesideTarget(left.target);
    return true;
}

void keep(const LeftCopy& left)
{
    release(left.workingCopy);
    removeBesideTarget(left.target);
}
} // namespace TAcqWorkingCopies
