// Settings (".zst") and data files through the core's persistence engine, as a host opens them: a settings
// session read without events, and a data session whose data sets are read and analysed.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzFcsSeeds.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>

namespace
{
struct Engine
{
    CTestInstrumentDriver driver;
    CTestAssayEngine engine;
    Engine()
    {
        if (engine.Initialize(&driver) != 0)
        {
            std::fprintf(stderr, "the assay engine did not start\n");
            std::abort();
        }
    }
};

// One engine for the whole run, as a host keeps one; never destroyed (libFuzzer leaves through exit()).
CZarvoPersistenceEngine& Persistence()
{
    static Engine* engine = new Engine;
    return *engine->engine.GetPersistenceEngine();
}
} // namespace

void ZarvoFuzzSeeds()
{
    WriteFcsSeeds();
    const QByteArray path = (ZarvoFuzz::OutputFolder() + QStringLiteral("/seed.zst")).toUtf8();
    CZarvoFCSSession* session = nullptr;
    if (Persistence().OpenFCSSession(path.constData(), ZarvoCreate, session, true, false) != 0)
        return;
    Persistence().AppendFCSDatasetNoEvents(session);
    Persistence().CloseFCSSession(session, nullptr);
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    ZarvoFuzz::WriteSeed(QStringLiteral("settings.zst"), file.readAll());
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray path = ZarvoFuzz::InputFile(data, size, QStringLiteral(".zst")).toUtf8();
    for (bool settings : {true, false})
    {
        CZarvoFCSSession* session = nullptr;
        if (Persistence().OpenFCSSession(path.constData(), ZarvoRead, session, settings, !settings) != 0 ||
            session == nullptr)
        {
            if (session)
                Persistence().CloseFCSSessionWithoutChanges(session);
            continue;
        }
        const int count = std::min(Persistence().GetNumDatasets(session), 4);
        for (int index = 0; index < count; ++index)
        {
            if (settings)
                Persistence().ReadFCSDatasetNoEvents(session, index);
            else
                Persistence().ReadFCSDataset(session, index, true);
        }
        Persistence().CloseFCSSessionWithoutChanges(session);
    }
}
