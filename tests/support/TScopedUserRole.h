// Starts the access rights as a user of one role (0 operator, 1 supervisor, 2 administrator) in a
// temporary root, so that restricted commands can be tested either way; forgets it all on the way out.
#pragma once

#include "kit/TAccessRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Redirects ZARVO_ROOT to a temporary folder holding a marker file for each role, and installs a
// file check that reports just the chosen role's marker as readable. The rights are reset first
// and initialized last, once the folder and check are in place. All this is process-wide, and the
// destructor puts back the default check, not an earlier one, so objects should not overlap.
class TScopedUserRole
{
public:
    explicit TScopedUserRole(int level)
    {
        mPrevious = qgetenv("ZARVO_ROOT");
        // An unset variable and an empty one read the same through qgetenv, so the difference is
        // kept apart.
        mHadRoot = qEnvironmentVariableIsSet("ZARVO_ROOT");
        qputenv("ZARVO_ROOT", mRoot.path().toLocal8Bit());
        const QString folder = QDir(mRoot.path()).filePath(QStringLiteral("AccessRights"));
        QDir().mkpath(folder);
        const char* markers[] = {"Operator.txt", "Supervisor.txt", "Administrator.txt"};
        for (const char* marker : markers)
        {
            QFile file(QDir(folder).filePath(QString::fromLatin1(marker)));
            file.open(QIODevice::WriteOnly);
        }
        // Level 1 picks Supervisor.txt; a level outside 0 to 2 matches no marker.
        const QString readable = level >= 0 && level <= 2 ? QString::fromLatin1(markers[level]) : QString();
        TAccessRights::resetProgramState();
        // Captured by value, since the check stays installed after the constructor's locals are
        // gone.
        TAccessRights::setFileAccess({[readable, folder](const QString& path)
                                      {
                                          const QFileInfo info(path);
                                          if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(folder) &&
                                              info.suffix() == QLatin1String("txt"))
                                              return info.fileName() == readable;
                                          // Paths other than the folder's txt files are answered
                                          // by really trying to open them.
                                          return QFile(path).open(QIODevice::ReadOnly);
                                      },
                                      {}});
        TAccessRights::initialize(mRoot.path());
    }
    ~TScopedUserRole()
    {
        // Runs before mRoot is destroyed, so the folder still exists here.
        TAccessRights::resetProgramState();
        TAccessRights::setFileAccess({});
        if (mHadRoot)
            qputenv("ZARVO_ROOT", mPrevious);
        else
            qunsetenv("ZARVO_ROOT");
    }
    TScopedUserRole(const TScopedUserRole&) = delete;
    TScopedUserRole& operator=(const TScopedUserRole&) = delete;

private:
    QTemporaryDir mRoot;
    QByteArray mPrevious;
    bool mHadRoot = false;
};
