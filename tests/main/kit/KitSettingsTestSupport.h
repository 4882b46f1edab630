// Test helpers of the settings group: a temporary ZARVO_ROOT that every store and folder moves into.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <optional>

class ScopedZarvoRoot
{
public:
    ScopedZarvoRoot()
    {
        if (qEnvironmentVariableIsSet("ZARVO_ROOT"))
            mPrevious = qgetenv("ZARVO_ROOT");
        qputenv("ZARVO_ROOT", mDir.path().toLocal8Bit());
    }
    ~ScopedZarvoRoot()
    {
        if (mPrevious)
            qputenv("ZARVO_ROOT", *mPrevious);
        else
            qunsetenv("ZARVO_ROOT");
    }
    ScopedZarvoRoot(const ScopedZarvoRoot&) = delete;
    ScopedZarvoRoot& operator=(const ScopedZarvoRoot&) = delete;

    QString path() const { return mDir.path(); }
    QString filePath(const QString& name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
    std::optional<QByteArray> mPrevious;
};
