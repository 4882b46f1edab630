// quorla_regions eval REGIONS.xml FILE.fcs: for every run of the file, the number of events inside each
// region of a region document (and, for quadrant regions, in each quadrant), from the runs' region bits.
#include "platform/ZarvoHelp.h"
#include "kit/TToolPlatform.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRegionBitsIterator.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <vector>

// Counts go to stdout and messages to stderr, so the output can be read by another program. The
// exit status is 2 for wrong arguments, 1 for an input that cannot be used and 0 when all runs are
// counted.
int main(int argc, char** argv)
{
    // Help is answered before the application object is made, so it needs no display platform.
    if (ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(true, "usage: quorla_regions eval REGIONS.xml FILE.fcs\n");
    chooseToolPlatform();
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4 || arguments[1] != QLatin1String("eval"))
    {
        err << "usage: quorla_regions eval REGIONS.xml FILE.fcs\n";
        return 2;
    }
    QFile file(arguments[2]);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
    {
        err << "cannot read the region document " << arguments[2] << '\n';
        return 1;
    }
    // The regionManager element may be the root itself or a direct child of the root; one nested
    // deeper is not found, as firstChildElement looks one level down only.
    QDomElement element = document.documentElement();
    if (element.tagName() != QLatin1String("regionManager"))
        element = element.firstChildElement(QStringLiteral("regionManager"));
    if (element.isNull())
    {
        err << "no regionManager element in " << arguments[2] << '\n';
        return 1;
    }
    TSession session;
    // Any code other than 0 is an error, and it stays in scope for the message.
    if (const int code = session.openFcsFile(arguments[3]))
    {
        err << "cannot open the file (" << code << "): " << session.lastError() << '\n';
        return 1;
    }
    TAnalysisMethod method;
    TRegionManager* regions = method.regionManager();
    regions->readXML(document, element, QVariant());
    regions->resolveXML(document, element, QVariant());

    // A region on a parameter a run does not have holds no event of it, which would pass for a count.
    const QList<TRunItem*> runs = session.runItems();
    // All runs are checked before the first count is printed, so a file that fails here gives no
    // partial output.
    for (int r = 0; r < runs.size(); ++r)
    {
        for (int s = 0; s < regions->count(); ++s)
        {
            const TRegion* region = regions->regionAt(s);
            // A slot may be empty; it is skipped here and when printing, while the other regions
            // keep their slot numbers.
            if (!region)
                continue;
            // As the region finds its parameters: an x parameter always, a y parameter where it names one.
            QStringList needed{region->xParameter()};
            if (!region->yParameter().isEmpty())
                needed.append(region->yParameter());
            for (const QString& name : needed)
            {
                if (runs[r]->parameterIndex(name) >= 0)
                    continue;
                if (name.isEmpty())
                    err << "quorla_regions: region " << region->name() << " names no parameter\n";
                else
                    err << "quorla_regions: run " << r << " has no parameter " << name << " of region "
                        << region->name() << '\n';
                return 1;
            }
        }
    }
    // The group is declared after the session and the method it uses, so it is destroyed before
    // them.
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    QTextStream out(stdout);
    for (int r = 0; r < runs.size(); ++r)
    {
        TAnalysedGroupItem* item = group.addRun(runs[r]);
        // The bits must be assigned before the iterator below reads them.
        regions->assignRegionBits(item);
        std::vector<qint64> inside(TRegionManager::kSlotCount, 0);
        qint64 total = 0;
        TRegionBitsIterator it(item, nullptr);
        // Without bits the loop does not run and the total stays 0. Otherwise total counts every
        // event, inside a region or not.
        for (int i = 0; it.bits && i < it.count; ++i, it.advance(), ++total)
            for (int s = 0; s < TRegionManager::kSlotCount; ++s)
                inside[size_t(s)] += (*it.bits >> s) & 1u;
        out << "run " << r << " total=" << total;
        for (int s = 0; s < regions->count(); ++s)
        {
            TRegion* region = regions->regionAt(s);
            if (!region)
                continue;
            out << ' ' << region->name() << '=' << inside[size_t(s)];
            if (region->regionKind() == 3)
            {
                const char* codes[] = {"UL", "UR", "LL", "LR"};
                // Each quadrant is asked for by its own one-bit mask: UL 1, UR 2, LL 4, LR 8. The
                // order of the codes must match these bits.
                for (int q = 0; q < 4; ++q)
                    out << ' ' << region->name() << '.' << codes[q] << '='
                        << qint64(item->computeCount(region, 1u << q, nullptr));
            }
        }
        out << '\n';
    }
    group.setGroup(nullptr);
    return 0;
}
