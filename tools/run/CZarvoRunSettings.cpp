/*
 * Checks the --region, --gate and --compensation texts and later applies them to an engine. Read
 * must come first: it stores the options as text once their form is right, and Apply parses them
 * again, relying on that check. Numbers that stand for regions or gates are resolved in Apply,
 * because only the engine knows the names. Regions are set first, then gates, then the
 * compensation matrix, and the first refusal ends the work.
 */
#include "CZarvoRunSettings.h"

#include "ZarvoRunLoader.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <vector>

namespace
{
// Replaces what values held. An empty part is no number, so an empty text or a stray comma fails,
// and success means at least one value. On failure the values read so far remain, with a 0 for the
// bad part: "1,,2" leaves 1 and 0.
bool Numbers(const QString& text, std::vector<float>& values)
{
    values.clear();
    for (const QString& part : text.split(QLatin1Char(',')))
    {
        bool ok = false;
        values.push_back(part.trimmed().toFloat(&ok));
        if (!ok)
            return false;
    }
    return true;
}

// "R3" or "3": the name of the engine's region or gate of that number; any other text is a name.
QByteArray NameOf(const QString& text, bool region, const ZarvoLoader::Functions& f, intptr_t engine)
{
    static const QRegularExpression number(QStringLiteral("^R?([0-9]+)$"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    // A region can be given as "R3" or "3", a gate as "3" only: "R3" for a gate is taken as its
    // name.
    const bool numbered = region ? match.hasMatch() : match.hasMatch() && !text.trimmed().startsWith(QLatin1Char('R'));
    if (!numbered)
        return text.trimmed().toLatin1();
    const int index = match.captured(1).toInt();
    // The engine fills these buffers and is told their sizes. The definition is there only because
    // the gate call delivers it along with the name.
    char name[256] = "";
    char definition[1024] = "";
    const int status = region ? f.ZarvoAssayEngine_GetGlobalRegionName(engine, index, name, sizeof name)
                              : f.ZarvoAssayEngine_GetGateNameAndDef(engine, index, name, sizeof name, definition,
                                                                     sizeof definition);
    // The empty result tells Apply that the engine has nothing under this number.
    return status == 0 ? QByteArray(name) : QByteArray();
}

// NAME=VALUE split at the last "=", so that the value has none.
bool Split(const QString& option, QString& name, QString& value)
{
    const qsizetype at = option.lastIndexOf(QLatin1Char('='));
    // Refuses a missing "=" (-1) as well as an empty name (0). Because the last "=" counts,
    // "A=B=on" gives the name "A=B" and the value "on".
    if (at <= 0)
        return false;
    name = option.left(at);
    value = option.mid(at + 1).trimmed();
    return !value.isEmpty();
}
} // namespace

void CZarvoRunSettings::AddOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("region"),
                      QStringLiteral("Set one of the engine's regions before the run: REGION (name, or number R0, R1, "
                                     "...) = X1,Y1,X2,Y2 (rectangle), LOWER,UPPER (histogram marker) or "
                                     "POSITION@DEGREES (dot-plot marker; @DEGREES the angle alone)."),
                      QStringLiteral("REGION=VALUES")});
    parser.addOption({QStringLiteral("gate"),
                      QStringLiteral("Switch one of the engine's gates (name, or number 0, 1, ...) on or off."),
                      QStringLiteral("GATE=on|off")});
    parser.addOption({QStringLiteral("compensation"),
                      QStringLiteral("The detection's compensation matrix: rows by \";\", elements by \",\"; or "
                                     "elements ROW,COLUMN=VALUE by \";\"."),
                      QStringLiteral("MATRIX")});
}

// Only the form is checked; whether a region, gate or matrix element exists shows in Apply.
// Options accepted before a bad one stay stored.
QString CZarvoRunSettings::Read(const QCommandLineParser& parser)
{
    QString name, value;
    std::vector<float> numbers;
    for (const QString& option : parser.values(QStringLiteral("region")))
    {
        if (!Split(option, name, value))
            return QStringLiteral("--region needs REGION=VALUES: %1").arg(option);
        // With an "@" the figures are the angle alone: "0.5@45" gives "45" here, and the position
        // "0.5" is checked further down. "@45" has no position and skips that second check.
        const QString figures = value.contains(QLatin1Char('@')) ? value.section(QLatin1Char('@'), 1) : value;
        if (!Numbers(figures, numbers) || (!value.contains(QLatin1Char('@')) && numbers.size() != 2 && numbers.size() != 4) ||
            (value.contains(QLatin1Char('@')) && numbers.size() != 1))
            return QStringLiteral("--region: %1 are no region values").arg(value);
        if (value.contains(QLatin1Char('@')) && !value.section(QLatin1Char('@'), 0, 0).isEmpty() &&
            !Numbers(value.section(QLatin1Char('@'), 0, 0), numbers))
            return QStringLiteral("--region: %1 is no position").arg(value.section(QLatin1Char('@'), 0, 0));
        m_Regions << option;
    }
    for (const QString& option : parser.values(QStringLiteral("gate")))
    {
        if (!Split(option, name, value) || (value != QLatin1String("on") && value != QLatin1String("off")))
            return QStringLiteral("--gate needs GATE=on|off: %1").arg(option);
        m_Gates << option;
    }
    for (const QString& option : parser.values(QStringLiteral("compensation")))
    {
        // Empty parts are skipped, so a closing ";" does no harm: "1,0;0,1;" is two rows.
        for (const QString& row : option.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        {
            const bool element = row.contains(QLatin1Char('='));
            // An element needs exactly two numbers before the "=", its row and column, while a
            // plain row may have any length.
            if (element ? !Split(row, name, value) || !Numbers(name, numbers) || numbers.size() != 2 ||
                              !Numbers(value, numbers)
                        : !Numbers(row, numbers))
                return QStringLiteral("--compensation: %1 is no matrix row or element").arg(row);
        }
        m_Compensation << option;
    }
    return QString();
}

// The status of a setting goes to line before it is judged, so a refused one is printed too.
// Settings made before the refusal stay in the engine.
QString CZarvoRunSettings::Apply(const ZarvoLoader::Functions& f, intptr_t engine,
                                 const std::function<void(const QString&)>& line) const
{
    QString name, value;
    std::vector<float> v;
    for (const QString& option : m_Regions)
    {
        Split(option, name, value);
        const QByteArray region = NameOf(name, true, f, engine);
        int status = -1;
        if (region.isEmpty())
            return QStringLiteral("--region: the engine has no region %1").arg(name);
        if (value.contains(QLatin1Char('@')))
        {
            // A dot-plot marker: its intercept (when given), then its angle.
            const QString position = value.section(QLatin1Char('@'), 0, 0);
            // Starts at 0 so that "@45" goes straight on to the angle. When a position is given,
            // the angle is set only after the engine has accepted it.
            status = 0;
            if (!position.isEmpty())
                status = f.ChangeRegion_XIntercept(engine, region.constData(), position.toFloat());
            if (status == 0)
                status = f.ChangeRegion_Rotation(engine, region.constData(), value.section(QLatin1Char('@'), 1).toFloat());
        }
        else
        {
            Numbers(value, v);
            // The option has corners, but the call takes both X values and then both Y values:
            // "10,20,30,40" is passed as 10, 30, 20, 40. Two numbers are first tried as histogram
            // bounds, the upper one first, so "5,90" is passed as 90, 5. If that is refused, 5
            // becomes the position and 90 the angle.
            if (v.size() == 4)
                status = f.ChangeRegion_SetRect(engine, region.constData(), v[0], v[2], v[1], v[3]);
            else if ((status = f.ChangeRegion_SetUpperLowerBound(engine, region.constData(), v[1], v[0])) != 0)
            {
                // Not a histogram marker: a dot-plot marker's position and angle.
                status = f.ChangeRegion_XIntercept(engine, region.constData(), v[0]);
                if (status == 0)
                    status = f.ChangeRegion_Rotation(engine, region.constData(), v[1]);
            }
        }
        line(QStringLiteral("region \"%1\" %2: %3").arg(QString::fromLatin1(region), value).arg(status));
        if (status != 0)
            return QStringLiteral("--region %1 was refused (%2)").arg(option).arg(status);
    }
    for (const QString& option : m_Gates)
    {
        Split(option, name, value);
        const QByteArray gate = NameOf(name, false, f, engine);
        // A gate number the engine does not know becomes -1 without a call, and is then printed
        // and reported like a refusal.
        const int status = gate.isEmpty() ? -1 : f.Zarvo13_SetGateState(engine, gate.constData(), value == QLatin1String("on"));
        line(QStringLiteral("gate \"%1\" %2: %3").arg(QString::fromLatin1(gate), value).arg(status));
        if (status != 0)
            return QStringLiteral("--gate %1 was refused (%2)").arg(option).arg(status);
    }
    for (const QString& option : m_Compensation)
    {
        // Starts anew for each --compensation option and counts plain rows only. In
        // "1,0;1,0=0.5;0,1" the last part is row 1, because the element before it names its own
        // place.
        int row = 0;
        for (const QString& part : option.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        {
            std::vector<std::pair<std::pair<int, int>, float>> elements;
            if (part.contains(QLatin1Char('=')))
            {
                Split(part, name, value);
                Numbers(name, v);
                // Numbers reads floats, so row and column are cast back to integers: "0,1=0.25"
                // sets 0.25 at row 0, column 1.
                elements.push_back({{int(v[0]), int(v[1])}, value.toFloat()});
            }
            else
            {
                Numbers(part, v);
                // Columns count from 0. A row shorter than the matrix leaves the elements beyond
                // its end as the engine has them.
                for (size_t column = 0; column < v.size(); ++column)
                    elements.push_back({{row, int(column)}, v[column]});
                ++row;
            }
            for (const auto& [at, number] : elements)
            {
                const int status = f.ZarvoAssayEngine_SetColorCorrectionMatrixElement(engine, at.first, at.second, number);
                line(QStringLiteral("compensation (%1, %2) %3: %4").arg(at.first).arg(at.second).arg(number).arg(status));
                if (status != 0)
                    return QStringLiteral("--compensation: element (%1, %2) was refused (%3)")
                        .arg(at.first)
                        .arg(at.second)
                        .arg(status);
            }
        }
    }
    return QString();
}
