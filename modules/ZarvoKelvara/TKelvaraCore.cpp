/*
 * Checks that the engine rows the program needs are present, and wraps four of them as callables
 * bound to one engine, so the plate model never handles the engine itself.
 */
#include "TKelvaraCore.h"

#include "TAEightPlotForm.h"

bool ResolveKelvaraCore(QStringList* missing)
{
    // Both calls run before their results are joined; chaining the calls with && would skip the
    // second after a failure, and its missing rows would go unreported.
    const bool own = TKelvaraCore::Instance().Resolve(missing);
    const bool rows2011 = ResolveEightPlot2011(missing);
    return own && rows2011;
}

Kelvara::TEnginePort KelvaraEnginePort(ZarvoHandle engine)
{
    // A null engine or an unresolved row leaves the function empty, so callers test it before the
    // call.
    Kelvara::TEnginePort port;
    auto& core = KelvaraCore();
    if (!engine)
        return port;
    if (core.ZarvoKelvaraAssayEngine_GetKVWellInfo)
        port.GetKVWellInfo = [engine, f = core.ZarvoKelvaraAssayEngine_GetKVWellInfo](
                                 int index, int* type, float* mfi, float* quantity, float* dilution, int* replicate,
                                 char* label, int size) { f(engine, index, type, mfi, quantity, dilution, replicate, label, size); };
    if (core.ZarvoKelvaraAssayEngine_SetWellInfo)
        port.SetWellInfo = [engine, f = core.ZarvoKelvaraAssayEngine_SetWellInfo](int index, int type, float quantity,
                                                                                 float dilution, int head) {
            f(engine, index, type, quantity, dilution, head);
        };
    if (core.ZarvoKelvaraAssayEngine_GetAvgQtyForReplicate)
        port.GetAvgQtyForReplicate = [engine, f = core.ZarvoKelvaraAssayEngine_GetAvgQtyForReplicate](int index) {
            return f(engine, index);
        };
    if (core.ZarvoKelvaraAssayEngine_GetCVQtyForReplicate)
        port.GetCVQtyForReplicate = [engine, f = core.ZarvoKelvaraAssayEngine_GetCVQtyForReplicate](int index) {
            return f(engine, index);
        };
    return port;
}
