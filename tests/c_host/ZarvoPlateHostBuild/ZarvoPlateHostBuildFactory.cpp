// The plate host build's engine factory: the demo assay (adjust settings, timed sampling, quick clean,
// backflush and the sequencer) on an initialised instrument driver, its channels named after the
// instrument's.
#include "ZarvoPlateHostBuild.h"

#include "demo/CZarvoDemoAssay.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "exports/ZarvoExports.h"
#include "files/ZarvoRawFormat.h"
#include "protocols/CZarvoSequencerProtocol.h"

#include <QCoreApplication>

extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoPlateHostAssayEngine(ZarvoHandle driver, int32_t acquireMs)
{
    CZarvoInstrumentDriver* instrument = ZarvoExports::Driver(driver);
    CZarvoRunDriver* run = instrument ? instrument->GetRunDriver() : nullptr;
    if (!run || acquireMs <= 0)
        return 0;
    const int channels = run->GetSupportedNumChannels();
    auto owned =
        std::make_unique<CZarvoDemoAssay>(ZarvoRawFormat::ChannelNames(channels == 14 ? 9 : 7), acquireMs);
    CZarvoDemoAssay* assay = owned.get();
    const ZarvoHandle engine = ZarvoExports::AdoptInitialisedEngine(std::move(owned), driver);
    if (engine == 0)
        return 0;
    emit run->SignalSetLinearScale(10000);
    // The interface has no call that only leaves RunQtMsgLoop, so the host's loop ends with the worklist.
    QObject::connect(assay->GetSequencer(), &CZarvoProtocol::EndOfProtocol, assay,
                     [](const QString&, const QString&) { QCoreApplication::exit(0); });
    return engine;
}
