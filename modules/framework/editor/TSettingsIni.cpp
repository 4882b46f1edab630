#include "editor/TSettingsIni.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace
{
QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The header's section name, or a null string for any other line.
QString SectionOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return QString();
}

bool IsKeyLine(const QString& line, const QString& key, QString* value)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(equals + 1).trimmed();
    return true;
}
} // namespace

QString ReadIniValue(const QString& path, const QString& section, const QString& key, const QString& fallback)
{
    bool inSection = false;
    for (const QString& line : ReadLines(path))
    {
        const QString name = SectionOf(line);
        if (!name.isNull())
        {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && IsKeyLine(line, key, &value))
            return value;
    }
    return fallback;
}

bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    QStringList lines = ReadLines(path);
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionEnd = -1; // where a new key of the section goes
    bool inSection = false, done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i)
    {
        const QString name = SectionOf(lines[i]);
        if (!name.isNull())
        {
            if (inSection)
                break;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (IsKeyLine(lines[i], key, nullptr))
        {
            lines[i] = entry;
            done = true;
        }
        else if (!lines[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (!done)
    {
        if (sectionEnd < 0)
        {
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        }
        else
            lines.insert(sectionEnd, entry);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    file.write(bytes);
    return ZarvoSystem::CommitWhole(file);
}
