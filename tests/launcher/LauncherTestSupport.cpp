/*
 * Builds the throwaway installations the launcher tests run against and stands in for the user at
 * its dialogs. A root points the environment at a temporary folder, and programs, fixture copies
 * and settings are then placed below it. Launched programs inherit that environment and write to
 * the root's log, which the tests read back as lines. A root must therefore exist before a
 * launcher or program is started.
 */
#include "LauncherTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace LauncherTest
{
QString fixture(const QString& name)
{
    return QStringLiteral(ZARVO_LAUNCHER_FIXTURES) + QLatin1Char('/') + name;
}

bool installFake(const QString& path, const QString& name, const QString& version)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTemporaryFile section;
    if (!section.open())
        return false;
    section.write(QStringLiteral("ProductName=%1\nProductVersion=%2\n").arg(name, version).toUtf8());
    // Closing writes the text out before objcopy reads it. The file itself stays until the object
    // goes out of scope at the end of the function.
    section.close();
    QFile::remove(path);
    const int code = QProcess::execute(QStringLiteral(ZARVO_OBJCOPY),
                                       {QStringLiteral("--add-section"),
                                        QStringLiteral(".zarvo_verinfo=") + section.fileName(),
                                        QStringLiteral("--set-section-flags"),
                                        QStringLiteral(".zarvo_verinfo=noload,readonly"),
                                        QStringLiteral(ZARVO_LAUNCHER_FAKE), path});
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeUser | QFileDevice::ReadUser);
    // The code is negative when objcopy could not be started or crashed, so that counts as a
    // failure too.
    return code == 0 && QFileInfo(path).isFile();
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The old values are saved before they are replaced, so the destructor can put them back.
Root::Root()
{
    mPreviousRoot = qgetenv("ZARVO_ROOT");
    mPreviousLog = qgetenv("ZARVO_FAKE_LOG");
    qputenv("ZARVO_ROOT", path().toUtf8());
    qputenv("ZARVO_FAKE_LOG", logPath().toUtf8());
}

Root::~Root()
{
    qputenv("ZARVO_ROOT", mPreviousRoot);
    qputenv("ZARVO_FAKE_LOG", mPreviousLog);
}

// An empty path means that the stamping failed, which tests check before going on.
QString Root::addProgram(const QString& folder, const QString& version, const QString& name)
{
    const QString program = file(QStringLiteral("Apps/%1/quorla").arg(folder));
    return installFake(program, name, version) ? program : QString();
}

QString Root::addFile(const QString& fixtureName, const QString& relative)
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(fixture(fixtureName), target);
    return target;
}

void Root::writeSettings(const QByteArray& ini)
{
    QFile file(settingsPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ini);
}

// The members are read through "this" at each dialog, since the parameters of the same name are
// gone by then; a test may thus change the answer midway. The handler is declared last, so it
// starts after the list exists and stops before it is destroyed.
DialogRecorder::DialogRecorder(int answer, const QString& fileAnswer)
    : answer(answer), fileAnswer(fileAnswer),
      mHandler(
          [this](TDialogRunner::Request& request)
          {
              requests.append(request);
              request.answer = this->fileAnswer;
              return this->answer;
          })
{
}
} // namespace LauncherTest
