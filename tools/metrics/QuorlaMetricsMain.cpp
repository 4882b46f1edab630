// quorla_metrics FILE.fcs --param NAME [--rect X,Y,x0,x1,y0,y1] [--pool]: the group metrics of every run of
// a session file (and of all runs pooled), optionally within a rectangle in data units on X and Y.
#include "kit/TToolPlatform.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TEventListIterator.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>

namespace
{
// Inside when x0 <= x < x1 and y0 <= y < y1, in the run's compensated values.
class TMetricsRectRegion : public TRegion
{
public:
    // The limits are doubles while events hold floats. Each float widens exactly, so the bounds
    // are compared without rounding. Left at their zeros, they contain nothing, since no x is both
    // >= 0 and < 0.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int regionKind() const override { return 2; }
    TSubRegion* createSubRegion() const override;
};

// The region holds the limits and this class tests the events. It keeps no limits of its own, so
// the region has to stay alive, with its limits set, for as long as events are tested.
class TMetricsRectSubRegion : public TSubRegion
{
public:
    explicit TMetricsRectSubRegion(const TMetricsRectRegion* region)
        : TSubRegion(region)
    {
        // The test goes through a function pointer, not a virtual call, so it has to be set here
        // for the rectangle to take effect.
        mContains = &inside;
    }
    // inside() reads at xOffset and yOffset without any check of its own, so the run's parameters
    // have to be found before the first event is tested.
    bool prepare(const TEventListIterator& it) override { return findParameters(it); }
    TSubRegion* clone() const override { return new TMetricsRectSubRegion(*this); }

private:
    static bool inside(const TEventListIterator& it, const TSubRegion& subRegion, quint32)
    {
        // The cast holds because the constructor accepts only a TMetricsRectRegion.
        const auto* r = static_cast<const TMetricsRectRegion*>(subRegion.region());
        float x, y;
        // Copying the bytes makes no assumption about the alignment of the event's data. A value
        // that is NaN fails the comparisons and counts as outside.
        std::memcpy(&x, it.data + subRegion.xOffset, sizeof x);
        std::memcpy(&y, it.data + subRegion.yOffset, sizeof y);
        return x >= r->x0 && x < r->x1 && y >= r->y0 && y < r->y1;
    }
};

TSubRegion* TMetricsRectRegion::createSubRegion() const
{
    // The new object leaves as a raw pointer and nothing in this class deletes it.
    return new TMetricsRectSubRegion(this);
}

// The run's parameter names, for a message naming one it does not have.
QString parameterList(const TRunItem* run)
{
    QStringList names;
    for (int i = 0; i < run->parameterCount(); ++i)
        names.append(run->parameterName(i));
    return names.join(QStringLiteral(", "));
}

QString number(double value)
{
    // 17 significant digits let a reader get back exactly the same double; 0.1 comes out as
    // 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

// Writes one line of key=value fields. The same gate goes to every metric, so they all describe
// the same events; a null gate sets no limit.
void printMetrics(QTextStream& out, const QString& label, TAnalysedGroupItem* item, const QString& requested,
                  const TGate* gate)
{
    TRunItem* run = item->runItem();
    // A name as the file gives it finds the parameter under the name the program shows.
    const QString shown = run->shownParameterName(requested);
    const QString parameter = shown.isEmpty() ? requested : shown;
    // The geometric mean is taken on the parameter's logarithmic partner, with the last argument
    // true; mean, median and %CV stay on the parameter itself. Both source indexes are printed so
    // that a reader can tell which columns the figures came from.
    const QString logName = run->logPartnerName(parameter);
    out << label << " source=" << run->parameterByName(parameter).sourceIndex
        << " logsource=" << run->parameterByName(logName).sourceIndex << " volume=" << number(run->acquiredVolume())
        << " count=" << number(item->computeCount(nullptr, 0, gate))
        << " percent=" << number(item->computePercent(nullptr, 0, gate, nullptr))
        << " concentration=" << number(item->computeConcentration(nullptr, 0, gate))
        << " mean=" << number(item->computeMean(parameter, nullptr, 0, gate, false))
        << " geomean=" << number(item->computeMean(logName, nullptr, 0, gate, true))
        << " median=" << number(item->computeMedian(parameter, nullptr, 0, gate, false))
        << " cv=" << number(item->computePercentCV(parameter, nullptr, 0, gate)) << '\n';
}
} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, because Qt picks its platform plugin while that
    // is constructed.
    chooseToolPlatform();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Group metrics of the runs of an FCS session file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The FCS file."));
    parser.addOption({QStringLiteral("param"), QStringLiteral("Parameter of the mean, median and %CV."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("rect"), QStringLiteral("Rectangle region: X,Y,x0,x1,y0,y1 in data units."),
                      QStringLiteral("region")});
    parser.addOption({QStringLiteral("pool"), QStringLiteral("Also the metrics of all runs pooled.")});
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options that were declared.
    parser.process(app);
    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(QStringLiteral("param")))
    {
        err << "usage: quorla_metrics FILE.fcs --param NAME [--rect X,Y,x0,x1,y0,y1] [--pool]\n";
        return 2;
    }

    TSession session;
    if (const int code = session.openFcsFile(parser.positionalArguments().first()))
    {
        err << "cannot open the file (" << code << "): " << session.lastError() << '\n';
        return 1;
    }
    const QString parameter = parser.value(QStringLiteral("param"));
    // Names as the file gives them are taken as the program shows them.
    auto shown = [&session](const QString& name) {
        // Only the first run is asked for the shown name. Whether the other runs have it too is
        // settled by the check over all runs further down.
        const QString found =
            session.runItems().isEmpty() ? QString() : session.runItems().first()->shownParameterName(name);
        return found.isEmpty() ? name : found;
    };
    // Collects each name the metrics or the rectangle will use, so that one loop can check them
    // all against every run.
    QStringList asked{shown(parameter)};
    TAnalysisMethod method;
    const TGate* gate = nullptr;
    if (parser.isSet(QStringLiteral("rect")))
    {
        // For "FSC-HLin,SSC-HLin,100,5000,50,4000" parts 0 and 1 are the parameters and parts 2 to
        // 5 the limits. A parameter name that itself holds a comma gives more than six parts and
        // is refused.
        const QStringList parts = parser.value(QStringLiteral("rect")).split(QLatin1Char(','));
        if (parts.size() != 6)
        {
            err << "--rect takes X,Y,x0,x1,y0,y1\n";
            return 2;
        }
        // A limit that is no number would be taken as 0.
        double limits[4];
        for (int i = 0; i < 4; ++i)
        {
            bool ok = false;
            limits[i] = parts[i + 2].toDouble(&ok);
            if (!ok)
            {
                err << "--rect takes X,Y,x0,x1,y0,y1: " << parts[i + 2] << " is no number\n";
                return 2;
            }
        }
        auto* rect = new TMetricsRectRegion;
        rect->setName(QStringLiteral("R1"));
        rect->setParameters(shown(parts[0]), shown(parts[1]));
        asked << shown(parts[0]) << shown(parts[1]);
        rect->x0 = limits[0];
        rect->x1 = limits[1];
        rect->y0 = limits[2];
        rect->y1 = limits[3];
        // The gate below refers to the region by its name, so the "R1" set on the region and the
        // "R1" in the gate's definition have to stay the same.
        method.regionManager()->setRegion(rect, 0);
        TGate* inRect = method.gateManager()->gate(0);
        inRect->setDefinition(QStringLiteral("R1"));
        inRect->setName(QStringLiteral("G1"));
        gate = inRect;
    }
    // A parameter a run does not have would print zeros as if they were its metrics.
    const QList<TRunItem*> runs = session.runItems();
    // Runs before anything is printed, so a missing parameter leaves standard output empty instead
    // of holding the metrics of only some runs.
    for (int r = 0; r < runs.size(); ++r)
    {
        for (const QString& name : asked)
        {
            if (runs[r]->parameterIndex(name) < 0)
            {
                err << "quorla_metrics: run " << r << " has no parameter " << name
                    << " (its parameters: " << parameterList(runs[r]) << ")\n";
                return 1;
            }
        }
    }
    // Declared after the session and the method, so it is destroyed before the runs and the method
    // it refers to.
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    QList<TAnalysedGroupItem*> items;
    for (TRunItem* run : runs)
        items.append(group.addRun(run));

    QTextStream out(stdout);
    for (TRunItem* run : runs)
    {
        // Tells on standard error, apart from the metrics, that a name was translated. One notice
        // is enough, so the loop stops at the first run that shows the parameter under another
        // name.
        const QString name = run->shownParameterName(parameter);
        if (!name.isEmpty() && name != parameter)
        {
            err << parameter << " is shown as " << name << '\n';
            break;
        }
    }
    for (int i = 0; i < items.size(); ++i)
        printMetrics(out, QStringLiteral("run %1").arg(i), items[i], parameter, gate);
    if (parser.isSet(QStringLiteral("pool")) && !items.isEmpty())
    {
        // Turns the first run's item into the pool by giving it the other runs as members. This
        // has to follow the lines of the single runs, or "run 0" would be printed from the pooled
        // item. With one run the member list is empty.
        items.first()->setPoolMembers(items.mid(1));
        printMetrics(out, QStringLiteral("pool 0"), items.first(), parameter, gate);
    }
    group.setGroup(nullptr);
    return 0;
}
