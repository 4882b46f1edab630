// The words of a script line, as the harness's call files and the module runner's scripts read them:
// split at blanks, "double quotes" keeping blanks inside one word ("" is an empty word).
#pragma once

#include <QString>
#include <QStringList>

namespace ZarvoWords
{
inline QStringList Split(const QString& line)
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
} // namespace ZarvoWords
