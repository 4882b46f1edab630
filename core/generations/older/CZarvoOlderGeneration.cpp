/*
 * Makes the older builds' versions of the objects the core asks its generation for. The factory
 * keeps no state: where the form matters, it is read from ZarvoOlderForm() at the moment of the
 * call and handed to the new object or used to choose one, so objects made earlier keep the form
 * they were given. Several methods return null for the form that has no class of its own here. The
 * drivers and protocols are allocated without throwing and give null when memory runs out; the
 * other objects use plain new, which throws.
 */
#include "generations/older/CZarvoOlderGeneration.h"

#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "generations/older/CZarvoDotPlotMarkerOlder.h"
#include "generations/older/CZarvoDriverSettingsOlder.h"
#include "generations/older/CZarvoGateOlder.h"
#include "generations/older/CZarvoHistogramMarkerOlder.h"
#include "generations/older/CZarvoEngineFormOlder.h"
#include "generations/older/CZarvoEventDetectionOlder.h"
#include "generations/older/CZarvoEventRepositoryOlder.h"
#include "generations/older/CZarvoLoadDriverTivan96Older.h"
#include "generations/older/CZarvoPersistenceEngineOlder.h"
#include "generations/older/CZarvoRunDriverDetachedOlder.h"
#include "generations/older/CZarvoRunDriverTivan96Older.h"
#include "generations/older/CZarvoSequencerProtocolOlder.h"
#include "generations/older/CZarvoTrayProtocolsOlder.h"

#include <memory>
#include <new>

const char* CZarvoOlderGeneration::GetName() const
{
    return "older";
}

CZarvoEventDetection* CZarvoOlderGeneration::CreateEventDetection() const
{
    return new CZarvoEventDetectionOlder(ZarvoOlderForm());
}

CZarvoEventRepository* CZarvoOlderGeneration::CreateEventRepository(bool timeInSeconds) const
{
    return new CZarvoEventRepositoryOlder(timeInSeconds, ZarvoOlderForm());
}

IZarvoDriverSettingsForm* CZarvoOlderGeneration::CreateDriverSettingsForm() const
{
    // Null in the five-parameter form is a normal answer, not a failure.
    return ZarvoOlderForm() == EZarvoOlderForm::Quantitation ? new CZarvoDriverSettingsOlder() : nullptr;
}

IZarvoEngineForm* CZarvoOlderGeneration::CreateEngineForm() const
{
    return new CZarvoEngineFormOlder(ZarvoOlderForm());
}

CZarvoPersistenceEngine* CZarvoOlderGeneration::CreatePersistenceEngine() const
{
    return new CZarvoPersistenceEngineOlder(ZarvoOlderForm());
}

CZarvoInstrumentDriver* CZarvoOlderGeneration::CreateDetachedDriver() const
{
    // The run driver is made first and held by a unique_ptr, so it is freed if the instrument
    // cannot be allocated after it.
    auto run = std::unique_ptr<CZarvoRunDriverDetachedOlder>(new (std::nothrow)
                                                                 CZarvoRunDriverDetachedOlder(ZarvoOlderForm()));
    // Without a run driver no instrument is made at all, unlike CreatePlateDriver, which passes
    // the null pointer on.
    if (!run)
        return nullptr;
    return new (std::nothrow) CZarvoInstrumentDriverDetached(std::move(run));
}

// A run driver that could not be made leaves the instrument without one, which the export refuses.
CZarvoInstrumentDriver* CZarvoOlderGeneration::CreatePlateDriver() const
{
    // The instrument's memory is allocated before its arguments are evaluated, so if that fails
    // neither driver is created and nothing leaks.
    return new (std::nothrow) CZarvoInstrumentDriverTivan96(new (std::nothrow)
                                                                CZarvoRunDriverTivan96Older(ZarvoOlderForm()),
                                                            new (std::nothrow) CZarvoLoadDriverTivan96Older());
}

CZarvoProtocol* CZarvoOlderGeneration::CreateSequencerProtocol() const
{
    // The sequencer and the two plate protocols below are the same in both forms, so the form is
    // not asked for.
    return new (std::nothrow) CZarvoSequencerProtocolOlder();
}

CZarvoProtocol* CZarvoOlderGeneration::CreatePlateQuickCleanProtocol() const
{
    return new (std::nothrow) CZarvoQuickCleanProtocolTivan96Older();
}

CZarvoProtocol* CZarvoOlderGeneration::CreatePlateBackFlushProtocol() const
{
    return new (std::nothrow) CZarvoBackFlushProtocolTivan96Older();
}

CZarvoRegion* CZarvoOlderGeneration::CreateRegion(const QByteArray& type) const
{
    if (ZarvoOlderForm() != EZarvoOlderForm::FiveParameter)
        return nullptr;
    // The comparison is exact, including case. "HISTMARKER" below is the text
    // CZarvoHistogramMarkerOlder writes as its "TYP" keyword, so the two must change together.
    if (type == "DOTMARKER")
        return new CZarvoDotPlotMarkerOlder;
    if (type == "HISTMARKER")
        return new CZarvoHistogramMarkerOlder;
    // Any other region type gets null, just as every type does in the quantitation form.
    return nullptr;
}

CZarvoGate* CZarvoOlderGeneration::CreateGate() const
{
    return ZarvoOlderForm() == EZarvoOlderForm::FiveParameter ? new CZarvoGateOlder : nullptr;
}

bool CZarvoOlderGeneration::WritesColourGroups() const
{
    // Must stay the same condition as in CreateRegion and CreateGate: the markers and gates made
    // there write their colours in groups.
    return ZarvoOlderForm() == EZarvoOlderForm::FiveParameter;
}
