// The quantitation program's plate-map settings (".ZKV"), read into its engine as the program imports one.
#include "ZarvoFuzz.h"

#include "CZarvoKelvaraAssayEngine.h"
#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>

namespace
{
// Keeps one initialized quantitation engine with a filled plate for the whole run; the seed is
// that plate's settings written to disk, and each input is read back into the same engine, so
// state left by one input is there for the next.
struct Engine
{
    CTestInstrumentDriver driver{6, 40000, 16};
    CZarvoKelvaraAssayEngine engine;
    Engine()
    {
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        if (engine.Initialize(&driver) != 0)
        {
            std::fprintf(stderr, "the quantitation engine did not start\n");
            std::abort();
        }
        engine.SetStdQtys(QStringLiteral("10,20,40"));
        // The last argument pairs neighbours in the first four of every six wells: 6 and 7 both
        // get 6, 8 and 9 get 8, while 10 and 11 keep their own number.
        for (int well = 0; well < 24; ++well)
            engine.SetWellInfo(well, well % 6, 10.0f * (1 + well % 3), 1.0f + well % 4,
                               well % 6 < 4 ? well - well % 2 : well);
    }
};

CZarvoKelvaraAssayEngine& Kelvara()
{
    static Engine* engine = new Engine;
    return engine->engine;
}
} // namespace

void ZarvoFuzzSeeds()
{
    const QString path = ZarvoFuzz::OutputFolder() + QStringLiteral("/seed.ZKV");
    QString message;
    if (Kelvara().WriteStdCurveSettings(path, message) != 0)
        return;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    ZarvoFuzz::WriteSeed(QStringLiteral("plate.ZKV"), file.readAll());
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    QString message;
    Kelvara().ReadStdCurveSettings(ZarvoFuzz::InputFile(data, size, QStringLiteral(".ZKV")), message);
}
