#include "TDemoSeries.h"

#include "rawgen/ZarvoRawGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace TDemoSeries
{
double share(double dose)
{
    if (dose <= 0.0)
        return kBottom;
    return kBottom + (kTop - kBottom) / (1.0 + std::pow(kMidpoint / dose, 2.0));
}

QList<TDemoWell> wells()
{
    QList<TDemoWell> list;
    // 0.03 to 100 in half-log steps.
    const double doses[] = {0.03, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0};
    for (int i = 0; i < 8; ++i)
    {
        const QString position = QStringLiteral("A%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        list.append({position, QStringLiteral("Dose %1").arg(doses[i]), doses[i], share(doses[i])});
    }
    list.append({QStringLiteral("B01"), QStringLiteral("Unstimulated"), 0.0, kBottom});
    list.append({QStringLiteral("B02"), QStringLiteral("Stimulated"), 0.0, kTop});
    return list;
}

QString writeRecordings(const QString& samplesFolder, const QString& programRecording)
{
    using namespace ZarvoRawGenerator;
    Options options;
    // A few more cells than the count, so that coincident ones never leave a well short; slowly enough that
    // few cells pass together, which would count a resting cell beside a responding one as responding.
    options.pulses = kEvents * 23 / 20;
    options.eventRate = 500.0;
    // Debris low in both scatters; resting and responding cells alike in scatter, apart in green.
    auto population = [](const char* name, std::initializer_list<std::pair<const char*, double>> heights)
    {
        Population p;
        p.name = QLatin1String(name);
        for (const auto& [channel, height] : heights)
            p.medianHeights.insert(QLatin1String(channel), height);
        return p;
    };
    options.populations = {
        population("Debris",
                   {{"FSC", 1600}, {"SSC", 500}, {"GRN", 300}, {"RED", 300}, {"YLW", 300}, {"YEL", 300}}),
        population("Resting",
                   {{"FSC", 8000}, {"SSC", 3000}, {"GRN", 500}, {"RED", 900}, {"YLW", 700}, {"YEL", 700}}),
        population("Responding",
                   {{"FSC", 8500}, {"SSC", 3200}, {"GRN", 7000}, {"RED", 1000}, {"YLW", 800}, {"YEL", 800}}),
    };
    // Only what is missing is written: a recording already there (a user's own, or an earlier preparation's)
    // is kept as it is.
    auto write = [&options](const QString& path, double share, quint64 seed)
    {
        if (QFileInfo::exists(path))
            return QString();
        options.populations[0].weight = kDebris;
        options.populations[1].weight = (1.0 - kDebris) * (1.0 - share);
        options.populations[2].weight = (1.0 - kDebris) * share;
        options.seed = seed;
        QString error;
        return WriteFiles(options, path, QString(), nullptr, &error) ? QString() : error;
    };
    quint64 seed = 35;
    for (const TDemoWell& well : wells())
    {
        const QString problem = write(
            samplesFolder + QLatin1Char('/') + well.position + QStringLiteral(".RAW"), well.share, ++seed);
        if (!problem.isEmpty())
            return problem;
    }
    return write(programRecording, kBottom, 35);
}

QString prepareRoot(const QString& root, const QString& program)
{
    const QString rights = root + QStringLiteral("/AccessRights");
    const QString samples = root + QStringLiteral("/Samples");
    // A root whose access rights are set up already has its users: the demo grants no role there.
    const bool rightsKept = QFileInfo(rights).isDir();
    if (!QDir().mkpath(rights) || !QDir().mkpath(samples))
        return QStringLiteral("cannot make the folders of %1").arg(root);
    for (const char* role : {"Operator.txt", "Supervisor.txt", "Administrator.txt"})
    {
        if (rightsKept)
            break;
        QFile marker(rights + QLatin1Char('/') + QLatin1String(role));
        if (!marker.exists() && !marker.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(marker.fileName());
    }
    return writeRecordings(samples, samples + QLatin1Char('/') + program + QStringLiteral(".RAW"));
}
} // namespace TDemoSeries
