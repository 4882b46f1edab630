/*
 * Sorts the lines of a text script into word lists by when they are to run, and later plays one
 * list back through ZarvoLoader::Call. Load comes first; Run only reads what it stored, so the
 * same list can be played repeatedly. Load does not check function names or arguments, so a
 * mistake there shows up when the call is made.
 */
#include "CZarvoRunCalls.h"

#include "ZarvoRunCalls.h"
#include "platform/ZarvoWords.h"

#include <QFile>

QStringList CZarvoRunCalls::Words(const QString& line)
{
    return ZarvoWords::Split(line);
}

QString CZarvoRunCalls::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read the script %1").arg(path);
    // A heading moves this pointer, and a heading that comes again adds to its earlier list.
    // Pointers into a std::map stay valid while further steps are inserted.
    std::vector<QStringList>* phase = &m_Before;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
    {
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        // Both headings are tested before the upper-case test below, which would skip them as
        // lower-case lines.
        if (line == QLatin1String("after"))
        {
            phase = &m_After;
            continue;
        }
        if (const int step = StepLine(line); step > 0)
        {
            phase = &m_Steps[step];
            continue;
        }
        // The analysis commands' lines (CZarvoRunScript) begin in lower case.
        if (!line.at(0).isUpper())
            continue;
        phase->push_back(Words(line));
    }
    return QString();
}

int CZarvoRunCalls::StepLine(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    // "step 5" gives 5; "step 0", "step x" and "step 5 6" give 0.
    const int step = words.size() == 2 && words[0] == QLatin1String("step") ? words[1].toInt(&ok) : 0;
    return ok && step > 0 ? step : 0;
}

QString CZarvoRunCalls::Run(Phase phase, const ZarvoLoader::Functions& api, const ZarvoLoader::CallHandles& handles,
                            const std::function<void(const QString&)>& line, int step) const
{
    static const std::vector<QStringList> kNone;
    const auto at = m_Steps.find(step);
    const std::vector<QStringList>& calls = phase == Phase::Before  ? m_Before
                                            : phase == Phase::After ? m_After
                                            : at != m_Steps.end()   ? at->second
                                                                    : kNone;
    // The first call that fails ends the phase; the calls after it are not made.
    for (const QStringList& words : calls)
    {
        QString printed, error;
        if (!ZarvoLoader::Call(api, handles, words, printed, error))
            return error;
        line(QStringLiteral("call ") + printed);
    }
    return QString();
}
