// The viability build's hand-written exports: the factory with its two call-backs, the clearing of the
// automatic analysis, and the reagent texts, whose setters mark the data modified.
#include "ZarvoFerrowinBlue.h"

#include "CZarvoFerrowinClusteringAssayEngine.h"

#include "exports/ZarvoExports.h"

#include <cstring>
#include <memory>
#include <new>

using namespace ZarvoExports;

namespace
{
// An engine of another type gives null, and so does a null engine, so each export below has one
// test to make.
CZarvoFerrowinClusteringAssayEngine* FerrowinEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoFerrowinClusteringAssayEngine*>(Engine(handle));
}

// The text with its terminator; an empty one gives "", one that does not fit "" and 1, so that the caller
// never keeps an earlier engine's text in its buffer.
int32_t CopyReagentText(const QString& text, char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 1;
    const QByteArray bytes = text.toLatin1();
    // The >= keeps a byte for the terminator: a text of 7 characters needs a buffer of 8.
    if (static_cast<uint32_t>(bytes.size()) >= size)
    {
        buffer[0] = '\0';
        return 1;
    }
    // QByteArray ends its data with a zero byte, so size + 1 copies text and terminator in one go.
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return 0;
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoFerrowinClusteringAssayEngine(ZarvoHandle driver,
                                                                   ZarvoFerrowinProgressCallback progress,
                                                                   ZarvoFerrowinLogCallback log, int* result)
{
    std::unique_ptr<CZarvoAssayEngine> engine(new (std::nothrow) CZarvoFerrowinClusteringAssayEngine());
    if (!engine)
    {
        if (result)
            *result = 1;
        return 0;
    }
    // Taken before the move below empties the unique_ptr. It is used only once AdoptEngine has
    // reported success, since the engine may not exist otherwise.
    auto* ferrowin = static_cast<CZarvoFerrowinClusteringAssayEngine*>(engine.get());
    int status = 1;
    const ZarvoHandle handle = AdoptEngine(std::move(engine), driver, &status);
    if (handle && status == 0)
        status = ferrowin->SetClusteringCallbacks(progress, log);
    // A handle of 0 is reported as 1 whatever the status says. A valid handle can come with an
    // error from AdoptEngine, and the call-backs are then not set.
    if (result)
        *result = handle ? status : 1;
    return handle;
}

ZARVO_EXPORT int32_t ZarvoFerrowinClusteringAssayEngine_ClearClusteringResults(ZarvoHandle engine)
{
    CZarvoFerrowinClusteringAssayEngine* ferrowin = FerrowinEngine(engine);
    if (!ferrowin)
        return 1;
    // The method returns nothing, so the 0 below says that the engine was found, not that there
    // were labels to clear.
    ferrowin->ClearClusteringResults();
    return 0;
}

ZARVO_EXPORT void ZarvoFerrowinClusteringAssayEngine_SetAllowManualSettings(ZarvoHandle engine, int32_t flag)
{
    if (CZarvoFerrowinClusteringAssayEngine* ferrowin = FerrowinEngine(engine))
    {
        // Any non-zero flag means true, so 2 and -1 allow manual settings just as 1 does. A handle
        // of another engine is passed over without a report.
        ferrowin->SetAllowManualSettings(flag != 0);
        ferrowin->SetDataModifiedFlag(true);
    }
}

ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_GetReagentLotNumber(ZarvoHandle engine, char* buffer, uint32_t size)
{
    CZarvoFerrowinClusteringAssayEngine* ferrowin = FerrowinEngine(engine);
    QString text;
    // The handle is tested first and || stops there, so the getter is not called on null.
    if (!ferrowin || ferrowin->GetReagentLotNumber(text) != 0)
        return 1;
    return CopyReagentText(text, buffer, size);
}

ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_SetReagentLotNumber(ZarvoHandle engine, const char* text)
{
    CZarvoFerrowinClusteringAssayEngine* ferrowin = FerrowinEngine(engine);
    if (!ferrowin)
        return 1;
    ferrowin->SetReagentLotNumber(FromC(text));
    // Set on each call, also when the new text equals the old one.
    ferrowin->SetDataModifiedFlag(true);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_GetReagentExpirationDate(ZarvoHandle engine, char* buffer, uint32_t size)
{
    CZarvoFerrowinClusteringAssayEngine* ferrowin = FerrowinEngine(engine);
    QString text;
    if (!ferrowin || ferrowin->GetReagentExpirationDate(text) != 0)
        return 1;
    return CopyReagentText(text, buffer, size);
}

ZARVO_EXPORT int32_t ZarvoFerrowinAssayEngine_SetReagentExpirationDate(ZarvoHandle engine, const char* text)
{
    CZarvoFerrowinClusteringAssayEngine* ferrowin = FerrowinEngine(engine);
    if (!ferrowin)
        return 1;
    // The expiry is handed on as text, with no check here that it is a date.
    ferrowin->SetReagentExpirationDate(FromC(text));
    ferrowin->SetDataModifiedFlag(true);
    return 0;
}

} // extern "C"
