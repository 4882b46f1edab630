/*
 * Turns a small line-based script into an analysis on the region-gating engine and words its
 * results. One table of statement forms drives both the syntax check and the usage text. Parse
 * splits the text into word lists and checks their number and kind, so that Apply can convert them
 * without checks of its own. Apply carries the statements out in script order, so a plot must be
 * made a dot plot or histogram before markers go on it. Threshold lines and clusters are
 * remembered apart from the plots' markers, and Report reads both, so the calls must run Parse,
 * Apply, Report.
 */
#include "CZarvoGatingScript.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

// The tool goes through the engine's own operations (plot markers made global, gates applied to plots,
// the engine's statistics), so that what it prints is what the suite computes. Plots are numbered from 1
// in the script and the output, as in the keywords; region numbers in gate definitions are the 0-based
// slots the library uses.

namespace
{
// The shape of one statement, as Parse checks it and Usage prints it. Word 0 is the statement
// word, so "rect 1 A 0 0 10 10" has 7 words and its numbers start at word 3.
struct Form
{
    const char* word;
    int words; // including the statement word; -1: at least three
    int firstNumber; // words from here on are numbers
    const char* arguments;
};

// A firstNumber of 99 lies past the end of the fixed-length statements that have it, so their
// words skip the number check. The cluster's number is one of these: it must be a whole number,
// and a parameter name follows it, so Parse checks it separately.
const Form kForms[] = {
    {"dataset", 2, 99, "N"},
    {"dot", 4, 99, "P X Y"},
    {"histogram", 3, 99, "P X"},
    {"rect", 7, 3, "P NAME x1 y1 x2 y2"},
    {"ellipse", 8, 3, "P NAME cx cy a b degrees"},
    {"octagon", 19, 3, "P NAME x1 y1 ... x8 y8"},
    {"quadrant", 7, 3, "P NAME x y angleA angleB"},
    {"marker", 5, 3, "P NAME lower upper"},
    {"line", 5, 3, "P NAME intercept degrees"},
    {"cluster", 5, 99, "P NAME number LABELPARAMETER"},
    {"gate", -1, 99, "NAME DEFINITION"},
    {"plotgate", 3, 99, "P GATE"},
};

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid after the call; null means the word is no statement.
const Form* FindForm(const QString& word)
{
    for (const Form& form : kForms)
    {
        if (word == QLatin1String(form.word))
            return &form;
    }
    return nullptr;
}

QString Number(double value)
{
    // Nine significant digits tell neighbouring float values apart: 0.1 held as a float prints as
    // 0.100000001. Large values switch to an exponent, so 12345678901 becomes 1.23456789e+10.
    return QString::number(value, 'g', 9);
}

QString StatsText(const ZarvoMarkerStats& s)
{
    // The count fills %1 first; the eight texts then go to %2 to %9 in one call, so their order
    // must follow the labels in the string.
    return QStringLiteral("count=%1 total=%2 gated=%3 xmean=%4 ymean=%5 xmedian=%6 ymedian=%7 xcv=%8 ycv=%9")
        .arg(s.count)
        .arg(Number(s.percentOfTotal), Number(s.percentOfGated), Number(s.xMean), Number(s.yMean),
             Number(s.xMedian), Number(s.yMedian), Number(s.xCV), Number(s.yCV));
}

// Gathers one quadrant from the parallel arrays into a single-marker record, so that quadrants and
// plain markers share one output format. q must be 0 to 3; it is not checked here.
QString QuadrantText(const ZarvoQuadrantStats& s, int q)
{
    ZarvoMarkerStats one;
    one.count = s.count[q];
    one.percentOfTotal = s.percentOfTotal[q];
    one.percentOfGated = s.percentOfGated[q];
    one.xMean = s.xMean[q];
    one.yMean = s.yMean[q];
    one.xMedian = s.xMedian[q];
    one.yMedian = s.yMedian[q];
    one.xCV = s.xCV[q];
    one.yCV = s.yCV[q];
    return StatsText(one);
}
} // namespace

QString CZarvoGatingScript::Usage()
{
    QString text = QStringLiteral("statements, one a line (# starts a comment; plots P are 1 to 8):\n");
    // Built from the table Parse checks against, so a form added there shows up here as well.
    for (const Form& form : kForms)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(form.word), QLatin1String(form.arguments));
    return text;
}

bool CZarvoGatingScript::Parse(const QString& text, QString* error)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Earlier results are dropped first, so one object can parse again. After a failure the list
    // holds the statements before the bad line, so it should not be applied.
    m_Statements.clear();
    m_nDataset = 1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
    {
        // A # cuts the line wherever it stands, so names and gate definitions cannot contain one.
        // Trimming also removes the carriage return of a Windows line end.
        const QString line = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        // i + 1 counts blank and comment lines too, so the number in a message is the one an
        // editor shows. The line is not empty here, so words[0] exists.
        Statement statement{i + 1, line.split(blanks, Qt::SkipEmptyParts)};
        // Returns false so that a check can report and leave in one statement. A null error
        // pointer just drops the message.
        const auto fail = [&](const QString& reason)
        {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(statement.line).arg(reason);
            return false;
        };
        const Form* form = FindForm(statement.words[0]);
        if (!form)
            return fail(QStringLiteral("unknown statement \"%1\"").arg(statement.words[0]));
        const int count = int(statement.words.size());
        // A gate definition may contain blanks, so "gate" needs at least three words where the
        // other forms need an exact number.
        if (form->words < 0 ? count < 3 : count != form->words)
            return fail(QStringLiteral("%1 takes %2").arg(QLatin1String(form->word), QLatin1String(form->arguments)));
        // Word 1 is a gate's name but a number in the other statements. A data set has only its
        // lower limit checked here, as the file is not known yet; main compares it with the file's
        // count.
        if (form->word != QLatin1String("gate"))
        {
            bool ok = false;
            const int first = statement.words[1].toInt(&ok);
            const bool isDataset = form->word == QLatin1String("dataset");
            if (!ok || first < 1 || (!isDataset && first > CZarvoRegionGatingEngine::kPlotCount))
                return fail(isDataset ? QStringLiteral("no data set %1").arg(statement.words[1])
                                      : QStringLiteral("plots are numbered 1 to 8"));
            // With several "dataset" statements the last one wins, wherever it stands, since the
            // whole script is parsed before events are read.
            if (isDataset)
                m_nDataset = first;
        }
        for (int w = form->firstNumber; w < count; ++w)
        {
            bool ok = false;
            // Tested with the same float conversion Apply uses, because Apply does not look at the
            // outcome: a bad word let through here would count as 0 there.
            statement.words[w].toFloat(&ok);
            if (!ok)
                return fail(QStringLiteral("\"%1\" is not a number").arg(statement.words[w]));
        }
        if (form->word == QLatin1String("cluster"))
        {
            bool ok = false;
            statement.words[3].toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("\"%1\" is not a cluster number").arg(statement.words[3]));
        }
        m_Statements.push_back(statement);
    }
    return true;
}

bool CZarvoGatingScript::Apply(CZarvoRegionGatingEngine& engine, CZarvoEventRepository& repository, QString* error)
{
    // The clusters point into m_Labels, so clearing it ends the life of the labels of an earlier
    // run. Apply is therefore meant for a fresh engine, and this object must outlive the engine's
    // use of the clusters. A refused statement leaves the engine with what the earlier ones built;
    // nothing is rolled back.
    m_Extras.clear();
    m_Labels.clear();
    // A statement adds at most one label array, so this capacity is enough and the outer vector
    // does not reallocate while clusters point into the inner ones.
    m_Labels.reserve(m_Statements.size());
    for (const Statement& statement : m_Statements)
    {
        const QStringList& w = statement.words;
        const QString& kind = w[0];
        const auto fail = [&](const QString& reason)
        {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(statement.line).arg(reason);
            return false;
        };
        // The number found is also the column of the parameter in an event's row, which the
        // cluster statement relies on; a negative one means the name is unknown.
        const auto parameter = [&](const QString& name, int& number)
        {
            number = repository.FindParameterNum(name);
            return number >= 0;
        };
        const auto f = [&](int i) { return w[i].toFloat(); };
        if (kind == QLatin1String("dataset"))
            continue;
        if (kind == QLatin1String("gate"))
        {
            // Parse split the definition at its blanks, so words 2 onwards are joined again; a run
            // of blanks in the script becomes a single one.
            const QString definition = QStringList(w.mid(2)).join(QLatin1Char(' '));
            const int created = engine.CreateGate(w[1], definition);
            if (created != 0)
                return fail(QStringLiteral("gate %1 refused (%2)").arg(w[1]).arg(created));
            // CreateGate hands back only a code, so the new gate is looked up by name to switch it
            // on.
            CZarvoGate* gate = nullptr;
            engine.FindGate(w[1], gate);
            gate->SetState(true);
            continue;
        }

        // Script plots start at 1 and engine plots at 0, so "dot 1 ..." sets up plot 0. The type
        // is read before the statement acts, so it reflects the statements above this one.
        const int plot = w[1].toInt() - 1;
        const int type = engine.GetPlotType(plot);
        quint16 mask = 0;
        int x = -1;
        int y = -1;
        if (kind == QLatin1String("dot") || kind == QLatin1String("histogram"))
        {
            const bool dot = kind == QLatin1String("dot");
            // A histogram stops after the first lookup: it has no word 3, and the short circuit
            // keeps w[3] from being read.
            if (!parameter(w[2], x) || (dot && !parameter(w[3], y)))
                return fail(QStringLiteral("unknown parameter"));
            if (dot)
                engine.SetDotPlotParams(plot, x, y, mask);
            else
                engine.SetHistogramParam(plot, x, mask);
            engine.SetPlotType(plot, dot ? ZarvoDotPlot : ZarvoHistogramPlot, mask);
            continue;
        }
        if (kind == QLatin1String("plotgate"))
        {
            if (engine.ApplyGateToPlot(plot, w[2]) != 0)
                return fail(QStringLiteral("no gate %1").arg(w[2]));
            continue;
        }

        const bool histogramMarker = kind == QLatin1String("marker");
        // "marker" needs a histogram and the remaining statements a dot plot. The "dot" or
        // "histogram" statement must therefore come earlier in the script.
        if (type != (histogramMarker ? ZarvoHistogramPlot : ZarvoDotPlot))
            return fail(QStringLiteral("plot %1 is not a %2").arg(plot + 1).arg(QLatin1String(histogramMarker ? "histogram" : "dot plot")));
        const QString& name = w[2];
        // Checked before anything is built, so a taken name leaves nothing to undo.
        if (engine.IsRegionNameInUse(name))
            return fail(QStringLiteral("the name %1 is taken").arg(name));
        int added = 0;
        bool global = true;
        if (kind == QLatin1String("rect"))
            added = engine.AddRectMarkerToPlot(plot, name, f(3), f(4), f(5), f(6), 255);
        else if (kind == QLatin1String("ellipse"))
            added = engine.AddEllipticalMarkerToPlot(plot, name, f(3), f(4), f(5), f(6), f(7), 255);
        else if (kind == QLatin1String("octagon"))
        {
            std::array<float, 16> vertices{};
            for (int k = 0; k < 8; ++k)
            {
                // The script gives x and y in pairs, while the array wants the eight x first and
                // then the eight y. For k = 2, words 7 and 8 go to entries 2 and 10.
                vertices[std::size_t(k)] = f(3 + 2 * k);
                vertices[std::size_t(k + 8)] = f(4 + 2 * k);
            }
            added = engine.AddOctagonalMarkerToPlot(plot, name, vertices, 255);
        }
        else if (kind == QLatin1String("quadrant"))
        {
            added = engine.AddQuadstatMarkerToPlot(plot, name, f(3), f(4), f(5), f(6));
            global = false; // its meaning is the quadrant, not a region bit
        }
        else if (histogramMarker)
            added = engine.AddHistogramMarkerToPlot(plot, name, f(3), f(4), 50, 255);
        else
        {
            // Threshold lines and clusters are regions of their own, not plot markers.
            const ZarvoPlotLayout* layout = engine.GetPlotLayout(plot);
            // The threshold line is bound to the plot's parameters by name. longName only fills
            // the place of an output that is not used.
            QString longName, xName, yName;
            repository.GetParameterName(layout->xParam, longName, xName);
            repository.GetParameterName(layout->yParam, longName, yName);
            CZarvoRegion* region = nullptr;
            if (kind == QLatin1String("line"))
            {
                auto* line = new CZarvoDotPlotMarker;
                line->SetEngineAndParameters(&engine, xName, yName);
                line->SetIntercept(f(3));
                region = line;
                if (line->SetAngle(f(4)) != 0)
                    added = 6;
            }
            else
            {
                int labelColumn = -1;
                // Looked up before the cluster is created, so this early return has nothing to
                // free.
                if (!parameter(w[4], labelColumn))
                    return fail(QStringLiteral("unknown parameter %1").arg(w[4]));
                // An event keeps -1 when its row cannot be read or its value is unusable. The
                // limit of 2.0e9 is below the largest qint32, 2147483647, so the rounded value
                // fits, and a NaN fails the comparison. A value of 2.7 gives label 3.
                std::vector<qint32> labels(std::size_t(repository.GetNumEvents()), -1);
                for (int e = 0; e < int(labels.size()); ++e)
                {
                    float* row = nullptr;
                    if (repository.GetEvent(e, row) == 0 && std::fabs(row[labelColumn]) < 2.0e9f)
                        labels[std::size_t(e)] = qint32(std::lround(row[labelColumn]));
                }
                // The array moves to its final place before the cluster is given its address; the
                // local vector is empty afterwards and ends with this block.
                m_Labels.push_back(std::move(labels));
                auto* cluster = new CZarvoCluster;
                cluster->SetEngine(&engine);
                cluster->SetClusterNumber(w[3].toInt());
                cluster->SetLabels(m_Labels.back().data(), int(m_Labels.back().size()));
                region = cluster;
            }
            // The steps stop at the first failure. Until AddRegion succeeds the region belongs to
            // this function, which deletes it on refusal; afterwards it is left to the engine.
            if (added != 0 || region->SetName(name) != 0 || engine.AddRegion(region) != 0)
            {
                delete region;
                return fail(QStringLiteral("%1 %2 refused").arg(kind, name));
            }
            engine.EvaluateRegion(region);
            // Report walks the plots' marker slots, where these regions do not appear, so plot and
            // name are noted for it here.
            m_Extras.push_back({plot, name});
            continue;
        }
        if (added != 0)
            return fail(QStringLiteral("%1 %2 refused").arg(kind, name));
        // Gate definitions refer to region slots, so a marker has to enter the region list before
        // a gate can use it. Slots are limited, and a full list ends the run.
        if (global && engine.AddPlotMarkerToRegionList(plot, name) != 0)
            return fail(QStringLiteral("no region slot left for %1").arg(name));
    }
    // Gates are built from regions, so the events are evaluated against the regions before the
    // gates.
    engine.EvaluateAllEvents();
    engine.EvaluateAllActiveGates();
    return true;
}

// Reads conditions that Apply left in the repository for each event, so it gives meaningful counts
// only after a successful Apply.
QStringList CZarvoGatingScript::Report(CZarvoRegionGatingEngine& engine, CZarvoEventRepository& repository) const
{
    QStringList lines;
    const int events = repository.GetNumEvents();
    lines << QStringLiteral("events %1").arg(events);
    for (int r = 0; r < engine.GetGlobalRegionCount(); ++r)
    {
        CZarvoRegion* region = nullptr;
        // Empty slots are skipped but still counted in r, so the printed number is the one a gate
        // definition uses.
        if (engine.GetRegionAt(r, region) != 0 || !region)
            continue;
        QString name;
        region->GetName(name);
        int count = 0;
        // Adding up the conditions counts the events inside, which relies on a condition being 0
        // or 1.
        for (int e = 0; e < events; ++e)
            count += repository.GetRegionCondition(e, r);
        lines << QStringLiteral("region %1 %2 count=%3").arg(r).arg(name).arg(count);
    }
    for (int g = 0; g < engine.GetGateCount(); ++g)
    {
        QString name, definition;
        engine.GetGateNameAndDef(g, name, definition);
        int count = 0;
        for (int e = 0; e < events; ++e)
            count += repository.GetGateCondition(e, g);
        lines << QStringLiteral("gate %1 count=%2 total=%3")
                     .arg(name)
                     .arg(count)
                     .arg(Number(events ? 100.0 * count / events : 0.0));
    }
    for (int p = 0; p < CZarvoRegionGatingEngine::kPlotCount; ++p)
    {
        if (engine.GetPlotType(p) == ZarvoNoPlot)
            continue;
        ZarvoMarkerStats stats;
        engine.ComputePlotStats(p, 0xffff, stats, 0, -1);
        lines << QStringLiteral("plot %1 %2").arg(p + 1).arg(StatsText(stats));
        for (int slot = 0; slot < engine.GetNumMarkersInPlot(p); ++slot)
        {
            QString name;
            if (engine.GetMarkerName(p, slot, name) != 0)
                continue;
            ZarvoMarkerStatsResult result;
            engine.ComputeMarkerStats(p, name, result, 0, -1);
            // A quadrant marker gives four lines, one for each quadrant, numbered from 0 unlike
            // the plots. Other markers give one.
            if (!result.quadrants)
            {
                lines << QStringLiteral("marker %1 %2 %3").arg(p + 1).arg(name, StatsText(result.single));
                continue;
            }
            for (int q = 0; q < 4; ++q)
                lines << QStringLiteral("quadrant %1 %2 %3 %4").arg(p + 1).arg(name).arg(q).arg(QuadrantText(result.quadrant, q));
        }
        // Lines and clusters follow the slot markers of their own plot and print in the same
        // "marker" form, so a reader of the output need not tell them apart.
        for (const Extra& extra : m_Extras)
        {
            CZarvoRegion* region = nullptr;
            if (extra.plot != p || engine.FindRegion(extra.name, region) != 0)
                continue;
            ZarvoMarkerStats single;
            engine.ComputeRegionMarkerStats(p, region, single, 0, -1);
            lines << QStringLiteral("marker %1 %2 %3").arg(p + 1).arg(extra.name, StatsText(single));
        }
    }
    return lines;
}
