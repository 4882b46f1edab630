// Installing a template package of 500 templates (20 MB) over five older packages: checked, unpacked in
// the staging folder, the old packages' templates removed and the new ones moved in.
#include "TTemplatePackage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <benchmark/benchmark.h>

namespace
{
// Builds a zip archive in memory with templates numbered from first to first + count - 1, followed
// by the version entry.
QByteArray package(const QString& version, int first, int count, int size)
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    // Seeded with the first number, so a package has the same bytes in each run. Random bytes
    // hardly compress, which keeps the archive near count * size.
    QRandomGenerator random{quint32(first)};
    for (int i = first; i < first + count; ++i)
    {
        QByteArray body(size, '\0');
        for (char& c : body)
            c = char(random.bounded(256));
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("Template %1.zst").arg(i)));
        file.write(body);
        file.close();
    }
    QuaZipFile file(&archive);
    file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("version.txt")));
    file.write("VERS " + version.toUtf8() + "\n");
    file.close();
    // Closing writes the zip's central directory; without it the returned bytes would not be a
    // readable archive.
    archive.close();
    return data;
}

void BM_TemplatePackageInstallOverFiveOlder(benchmark::State& state)
{
    const QByteArray next = package(QStringLiteral("2.0.0.0"), 0, 500, 40 * 1024);
    QList<QByteArray> older;
    // Package p = 3 holds templates 300 to 399 as version 1.0.0.4. Together the five cover 0 to
    // 499, the same names as the new package.
    for (int p = 0; p < 5; ++p)
        older.append(package(QStringLiteral("1.0.0.%1").arg(p + 1), p * 100, 100, 4 * 1024));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Installing changes the folder, so each iteration starts from a new one with the five
        // older packages put in untimed.
        QTemporaryDir root;
        const QString templates = root.filePath(QStringLiteral("templates"));
        QDir().mkpath(templates);
        for (int p = 0; p < older.size(); ++p)
        {
            const QString path = QDir(templates).filePath(QStringLiteral("ZarvoTemplates_10%1.zip").arg(p));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(older[p]);
            // Closing flushes the data to disk before install() gets the path.
            file.close();
            TemplatePackage::install(path, templates, QString());
        }
        state.ResumeTiming();
        const TemplatePackage::Result result =
            TemplatePackage::installData(next, QStringLiteral("ZarvoTemplates_2000.zip"), templates, QStringLiteral("2.0.0.0"));
        // Timing calls after a skip abort the whole run.
        if (!result.ok)
        {
            state.SkipWithError(result.error.toUtf8().constData());
            break;
        }
        state.PauseTiming();
        // Removed by hand while the timer is paused; left to the destructor, deleting the
        // templates would be timed at the end of the loop body.
        root.remove();
        state.ResumeTiming();
    }
    state.counters["package_MB"] = double(next.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TemplatePackageInstallOverFiveOlder)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
