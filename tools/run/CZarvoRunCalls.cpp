#include "CZarvoRunCalls.h"

#include "ZarvoRunCalls.h"

#include <QFile>

QStringList CZarvoRunCalls::Words(const QString& line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool any = false;
    for (const QChar c : line)
    {
        if (c == QLatin1Char('"'))
        {
            quoted = !quoted;
            any = true;
        }
        else if (c.isSpace() && !quoted)
        {
            if (any)
                words << word;
            word.clear();
            any = false;
        }
        else
        {
            word += c;
            any = true;
        }
    }
    if (any)
        words << word;
    return words;
}

QString CZarvoRunCalls::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read the script %1").arg(path);
    std::vector<QStringList>* phase = &m_Before;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
    {
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("after"))
        {
            phase = &m_After;
            continue;
        }
        // The analysis commands' lines (CZarvoRunScript) begin in lower case.
        if (!line.at(0).isUpper())
            continue;
        phase->push_back(Words(line));
    }
    return QString();
}

QString CZarvoRunCalls::Run(Phase phase, const ZarvoLoader::Functions& api, const ZarvoLoader::CallHandles& handles,
                            const std::function<void(const QString&)>& line) const
{
    for (const QStringList& words : phase == Phase::Before ? m_Before : m_After)
    {
        QString printed, error;
        if (!ZarvoLoader::Call(api, handles, words, printed, error))
            return error;
        line(QStringLiteral("call ") + printed);
    }
    return QString();
}
