// Access rights: 1,000 checks of a right, each reading the rights file through the open store (target
// under 0.2 s for the thousand).
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// An operator's installation with a full rights file; ZARVO_ROOT points at it for the run.
void BM_AccessRightsThousandChecks(benchmark::State& state)
{
    QTemporaryDir root;
    const QByteArray previous = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    const QString folder = root.filePath(QStringLiteral("AccessRights"));
    QDir().mkpath(folder);
    {
        QFile marker(folder + QStringLiteral("/Operator.txt"));
        marker.open(QIODevice::WriteOnly);
        QSettings rights(folder + QStringLiteral("/AccessRights.ini"), QSettings::IniFormat);
        for (const char* role : {"Operator", "Supervisor"})
        {
            rights.beginGroup(QString::fromLatin1(role));
            for (const QString& key : TAccessRights::configurableKeys())
                rights.setValue(key, true);
            rights.endGroup();
        }
    }
    TAccessRights::resetProgramState();
    TAccessRights::initialize();
    const QString keys[] = {QString::fromLatin1(TConstants::kDisableAppendToFiles),
                            QString::fromLatin1(TConstants::kDisableMiscControlsAreaModeChange),
                            QString::fromLatin1(TConstants::kDisableRegionCreation)};
    for (auto _ : state)
    {
        int applies = 0;
        for (int i = 0; i < 1000; ++i)
            applies += TAccessRights::appliesToCurrentUser(keys[i % 3]) ? 1 : 0;
        benchmark::DoNotOptimize(applies);
    }
    TAccessRights::resetProgramState();
    qputenv("ZARVO_ROOT", previous);
}
BENCHMARK(BM_AccessRightsThousandChecks)->Unit(benchmark::kMillisecond);
} // namespace
