// The simulated instrument's tests: a private ZARVO_ROOT with its "Samples" folder, a fresh library
// context with its buffer pool, a manual clock, and small recordings written on the spot.
#pragma once

#include "drivers/playback/ZarvoDetachedSettings.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class DetachedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        m_oldRoot = qgetenv("ZARVO_ROOT");
        m_hadRoot = qEnvironmentVariableIsSet("ZARVO_ROOT");
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(QDir(root.path()).mkpath("Samples"));
        CZarvoLibraryContext::Instance().Reset();
        ASSERT_TRUE(CZarvoLibraryContext::Instance().Start());
        ZarvoClock::SetSource(&clock);
        ZarvoClock::SetTimeScale(1.0);
    }

    void TearDown() override
    {
        ZarvoClock::SetSource(nullptr);
        ZarvoClock::SetTimeScale(1.0);
        CZarvoLibraryContext::Instance().Reset();
        if (m_hadRoot)
            qputenv("ZARVO_ROOT", m_oldRoot);
        else
            qunsetenv("ZARVO_ROOT");
    }

    QString Samples(const QString& name = QString()) const
    {
        return root.path() + "/Samples" + (name.isEmpty() ? QString() : "/" + name);
    }

    bool WriteFile(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    // Frame f, channel c holds f * 16 + c (+1, so that no sample is 0), little-endian.
    static QByteArray Frames(int frames, int channels, int first = 0)
    {
        QByteArray bytes;
        bytes.resize(qsizetype(frames) * channels * 2);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                qToLittleEndian<qint16>(qint16(((first + f) * 16 + c + 1) & 0x7FFF),
                                        bytes.data() + 2 * (qsizetype(f) * channels + c));
        return bytes;
    }

    static qint16 Sample(int frame, int channel) { return qint16((frame * 16 + channel + 1) & 0x7FFF); }

    // "RawD", "1001", the header length as text (" 256" or another), blanks to that length, the padding.
    static QByteArray Header(int length, int padding)
    {
        QByteArray header = "RawD1001" + QByteArray::number(length).rightJustified(4, ' ');
        header += QByteArray(length - header.size(), ' ');
        return header + QByteArray(padding, '\0');
    }

    QTemporaryDir root;
    CZarvoManualClock clock;

private:
    QByteArray m_oldRoot;
    bool m_hadRoot = false;
};
