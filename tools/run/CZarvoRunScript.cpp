/*
 * Loads a text script and replays its commands on an engine through the engine's function table.
 * Load strips comments and sorts the lines: the populations line is set aside, lines meant for
 * CZarvoRunCalls are skipped, and the rest are kept unchecked. Apply then splits each kept line
 * into words and runs it, in file order, up to the first that fails, so a line that builds on
 * another must follow it.
 */
#include "CZarvoRunScript.h"

#include "CZarvoRunCalls.h"
#include "ZarvoRunLoader.h"

#include <QFile>
#include <QRegularExpression>

#include <vector>

// A second call adds to the commands already held, whereas a later populations line replaces the
// earlier one. A misspelt command passes here and is reported by Apply.
QString CZarvoRunScript::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("the script %1 cannot be read").arg(path);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines)
    {
        // The cut is made at the first "#" even inside quotes, so a name cannot hold that
        // character.
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        // Exported functions called by name begin with a capital, and "after" and "step N" divide them
        // (CZarvoRunCalls).
        if (line.isEmpty() || line.at(0).isUpper() || line == QLatin1String("after") || CZarvoRunCalls::StepLine(line) > 0)
            continue;
        if (line.startsWith(QLatin1String("populations ")))
            m_strPopulations = line.section(QLatin1Char(' '), 1).trimmed();
        else
            m_Commands << line;
    }
    return QString();
}

namespace
{
// One script line, with the command as word 0. Once a number fails to read, ok stays false, so a
// single test after many reads is enough. A missing word reads as an empty text, which is no
// number either.
struct Words
{
    QStringList words;
    bool ok = true;

    float Number(int i)
    {
        bool good = false;
        const float value = words.value(i).toFloat(&good);
        ok = ok && good;
        return value;
    }
    int Integer(int i)
    {
        bool good = false;
        const int value = words.value(i).toInt(&good);
        ok = ok && good;
        return value;
    }
    QByteArray Text(int i) const { return words.value(i).toLatin1(); }
};
} // namespace

// The status starts at -1, so an unknown command or a wrong count of words fails without any call.
// Commands before the failing line have already taken effect on the engine.
QString CZarvoRunScript::Apply(const ZarvoLoader::Functions& f, intptr_t engine) const
{
    // Words are separated by blanks; a name with blanks is quoted ("Plot 1").
    static const QRegularExpression word(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (const QString& line : m_Commands)
    {
        Words w;
        for (auto it = word.globalMatch(line); it.hasNext();)
        {
            const QRegularExpressionMatch match = it.next();
            // The start of group 1 is tested, not its text: an empty name in quotes gives an empty
            // word, while an unquoted word has a start of -1.
            w.words << (match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
        }
        const QString command = w.words.value(0);
        // Read for every command, although gate and gatestate have a name here. That name normally
        // clears ok, which is why those two branches set it again.
        const int plot = w.Integer(1);
        int status = -1;
        uint16_t plotMask = 0;
        if (command == QLatin1String("dotplot") && w.words.size() == 4)
        {
            // A negative result means that no parameter has this short name; the plot is then left
            // untouched.
            const int x = f.Zarvo13_FindParameterNum(engine, w.Text(2).constData());
            const int y = f.Zarvo13_FindParameterNum(engine, w.Text(3).constData());
            status = x < 0 || y < 0 ? -1 : f.ZarvoAssayEngine_SetPlotType(engine, plot, 1, &plotMask);
            if (status == 0)
                status = f.ZarvoAssayEngine_SetDotplotParams(engine, plot, x, y, &plotMask);
        }
        else if (command == QLatin1String("rect") && w.words.size() == 7)
            status = f.ZarvoAssayEngine_AddRectMarkerToPlot(engine, plot, w.Text(2).constData(), w.Number(3), w.Number(4),
                                                            w.Number(5), w.Number(6), 255);
        else if (command == QLatin1String("ellipse") && w.words.size() == 8)
            status = f.ZarvoAssayEngine_AddEllipticalMarkerToPlot(engine, plot, w.Text(2).constData(), w.Number(3),
                                                                  w.Number(4), w.Number(5), w.Number(6), w.Number(7), 255);
        else if (command == QLatin1String("octagon") && w.words.size() == 19)
        {
            // Words 3 to 18 are passed on in script order, X values first: X1 lands at index 0, X8
            // at 7, Y1 at 8 and Y8 at 15.
            std::vector<float> vertices;
            for (int i = 0; i < 16; ++i)
                vertices.push_back(w.Number(3 + i));
            status = f.ZarvoAssayEngine_AddOctagonalMarkerToPlot(engine, plot, w.Text(2).constData(), vertices.data(), 255);
        }
        else if (command == QLatin1String("quad") && w.words.size() == 7)
            status = f.ZarvoAssayEngine_AddQuadstatMarkerToPlot(engine, plot, w.Text(2).constData(), w.Number(3), w.Number(4),
                                                                w.Number(5), w.Number(6));
        else if (command == QLatin1String("region") && w.words.size() == 3)
            status = f.ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, plot, w.Text(2).constData());
        else if (command == QLatin1String("gate") && w.words.size() >= 3)
        {
            w.ok = true;
            // The definition may run over several words, which are joined again by single blanks:
            // "gate G1 R1 AND R2" defines G1 as "R1 AND R2".
            const QByteArray definition = w.words.mid(2).join(QLatin1Char(' ')).toLatin1();
            status = f.ZarvoAssayEngine_AddGate(engine, w.Text(1).constData(), definition.constData());
        }
        else if (command == QLatin1String("applygate") && w.words.size() == 3)
            status = f.ZarvoAssayEngine_ApplyGateToPlot(engine, plot, w.Text(2).constData());
        else if (command == QLatin1String("gatestate") && w.words.size() == 3)
        {
            w.ok = true;
            status = f.Zarvo13_SetGateState(engine, w.Text(1).constData(), w.words.value(2) == QLatin1String("on"));
        }
        if (!w.ok || status != 0)
            return QStringLiteral("the script line \"%1\" failed (%2)").arg(line).arg(status);
    }
    return QString();
}
