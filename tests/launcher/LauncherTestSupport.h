// Test installations of the launcher: a root with "Apps", "templates" and the settings file, installed
// programs made of the fake program stamped with a version section, and the fixture files.
#pragma once

#include "kit/TDialogRunner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace LauncherTest
{
// A file made by make_launcher_fixtures.py.
QString fixture(const QString& name);
// Copies the fake program to path (folders made) and stamps it with the given product name and version.
bool installFake(const QString& path, const QString& name, const QString& version);
QStringList readLines(const QString& path);

// A root folder for the time of a test; ZARVO_ROOT points at it.
class Root
{
public:
    Root();
    ~Root();
    QString path() const { return mDir.path(); }
    QString file(const QString& relative) const { return mDir.filePath(relative); }
    // Apps/<folder>/quorla stamped "Quorla" (or the name given) with the version; its path.
    QString addProgram(const QString& folder, const QString& version, const QString& name = "Quorla");
    // A copy of a fixture at the relative path.
    QString addFile(const QString& fixtureName, const QString& relative);
    // Writes settings-file text.
    void writeSettings(const QByteArray& ini);
    QString settingsPath() const { return file("ZarvoSoft.ini"); }
    // The fake programs' log.
    QString logPath() const { return file("fake.log"); }

private:
    QTemporaryDir mDir;
    QByteArray mPreviousRoot;
    QByteArray mPreviousLog;
};

// Answers every dialog with the answer given, recording what was asked.
class DialogRecorder
{
public:
    explicit DialogRecorder(int answer = 1, const QString& fileAnswer = {});
    QList<TDialogRunner::Request> requests;
    int answer;
    QString fileAnswer;

private:
    TScopedDialogHandler mHandler;
};
} // namespace LauncherTest
