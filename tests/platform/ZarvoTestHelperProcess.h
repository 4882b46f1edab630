// Runs one of the helper programs of tests/platform as a second process and reads its lines.
#pragma once

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>

class CZarvoTestHelperProcess
{
public:
    static QString Path(const QString& program)
    {
        return QStringLiteral(ZARVO_BINARY_DIR "/tests/platform/") + program;
    }
    static bool Exists(const QString& program) { return QFileInfo(Path(program)).isExecutable(); }

    CZarvoTestHelperProcess(const QString& program, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(Path(program));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~CZarvoTestHelperProcess() { Kill(); }

    // The next line the helper printed, or a description of why none came.
    QString NextLine(int timeoutMs = 10000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine())
        {
            if (!m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0))))
                break;
        }
        if (m_process.canReadLine())
            return QString::fromUtf8(m_process.readLine()).trimmed();
        return QStringLiteral("<no line; state %1, exit code %2>")
            .arg(m_process.state())
            .arg(m_process.exitCode());
    }

    bool WaitFinished(int timeoutMs = 10000) { return m_process.waitForFinished(timeoutMs); }
    int ExitCode() const { return m_process.exitCode(); }
    // Ends the helper the way a crash would: nothing of it is cleaned up.
    void Kill()
    {
        if (m_process.state() != QProcess::NotRunning)
        {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
};
