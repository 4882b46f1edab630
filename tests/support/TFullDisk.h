// A real full disk for tests of saves: a small tmpfs mounted on a temporary folder, filled on request until
// the kernel answers "No space left on device". Mounting needs root; tests skip without it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

class TFullDisk
{
public:
    TFullDisk()
    {
        mMounted = mFolder.isValid() &&
                   ::mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~TFullDisk()
    {
        if (mMounted)
            ::umount2(path().toLocal8Bit().constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool isMounted() const { return mMounted; }
    QString path() const { return mFolder.path(); }
    QString filePath(const QString& name) const { return QDir(path()).filePath(name); }

    // Takes every free block; true when the disk then refused a write.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 1024; ++i)
        {
            if (filler.write(block) != block.size())
                return true;
        }
        return false;
    }

private:
    QTemporaryDir mFolder;
    bool mMounted = false;
};
