// The quantitation build's hand-written exports: its engine factory, the plate map, the standard curve,
// the settings file and the firmware check. A bad handle gives -1, -1.0, false or nothing; texts go out as
// 8-bit text (CZarvoUtility::ToEightBit) and only whole.
#include "ZarvoKelvara.h"

#include "CZarvoKelvaraAssayEngine.h"

#include "base/CZarvoUtility.h"
#include "exports/ZarvoExports.h"
#include "generations/2011/Zarvo2011EngineTables.h"

#include <cstring>

using namespace ZarvoExports;

namespace
{
// The message buffers have no size: the host provides 256 bytes.
constexpr int kMessageBuffer = 256;

// The cast gives null for a null engine and for an engine of another class, so the one null test
// in each export covers both.
CZarvoKelvaraAssayEngine* Kelvara(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoKelvaraAssayEngine*>(Engine(handle));
}

// Copies text and terminator when both fit into size bytes; false, nothing written, otherwise.
bool CopyEightBit(const QString& text, char* buffer, int size)
{
    const QByteArray bytes = CZarvoUtility::ToEightBit(text);
    // The size includes the terminator: a text of 5 bytes needs a buffer of at least 6.
    if (!buffer || size <= 0 || bytes.size() >= size)
        return false;
    // The extra byte is the terminator that QByteArray keeps behind its data.
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return true;
}

// At most 255 characters and the terminator.
void CopyMessage(const QString& text, char* buffer)
{
    if (!buffer)
        return;
    // Unlike CopyEightBit this shortens a long text instead of refusing it: 300 bytes become 255,
    // and the terminator goes to index 255, the last byte of the buffer.
    const QByteArray bytes = CZarvoUtility::ToEightBit(text).left(kMessageBuffer - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
}
} // namespace

extern "C" {

// The shared factory template is given this build's engine class; the other exports then accept
// the handle because Kelvara finds that class behind it.
ZARVO_EXPORT ZarvoHandle CreateZarvoKelvaraAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoKelvaraAssayEngine>(driver, result);
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_LinearRegression(ZarvoHandle engine)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->LinearRegression();
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_UpdateLastDatasetInfo(ZarvoHandle engine, int adjustPlots)
{
    // Flags cross the C interface as int, and any value other than 0 counts as true.
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->UpdateLastDatasetInfo(adjustPlots != 0);
}

// With a bad handle the four outputs are not written, so the host should set them before the call
// if it reads them regardless.
ZARVO_EXPORT void ZarvoKelvaraAssayEngine_GetStdCurveProperties(ZarvoHandle engine, float* slope, float* intercept,
                                                                float* residualSumOfSquares, float* rSquared)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->GetStdCurveProperties(slope, intercept, residualSumOfSquares, rSquared);
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_GetKVWellInfo(ZarvoHandle engine, int well, int* pointType, float* mfi,
                                                        float* quantity, float* dilution, int* groupIndex,
                                                        char* label, int size)
{
    // The label is emptied before the handle is checked, so the host finds a terminated string
    // there even when the call does nothing else. The numeric outputs get no such default and keep
    // their old contents on a bad handle.
    if (label && size > 0)
        label[0] = '\0';
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    if (!k)
        return;
    QString text;
    k->GetKVWellInfo(well, pointType, mfi, quantity, dilution, groupIndex, text);
    // An empty label needs no copy, as the terminator is already in place. A label too long for
    // the buffer is not copied either, and the host sees an empty string rather than a shortened
    // one.
    if (!text.isEmpty())
        CopyEightBit(text, label, size);
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_SetWellInfo(ZarvoHandle engine, int well, int pointType, float quantity,
                                                      float dilution, int replicate)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->SetWellInfo(well, pointType, quantity, dilution, replicate);
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_SetStdCurveParameter(ZarvoHandle engine, int parameter, int allDatasets)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->SetStdCurveParameter(parameter, allDatasets != 0);
}

ZARVO_EXPORT int ZarvoKelvaraAssayEngine_GetStdCurveParameter(ZarvoHandle engine)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    return k ? k->GetStdCurveParameter() : -1;
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_SetStdCurveUnit(ZarvoHandle engine, const char* unit)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->SetStdCurveUnit(FromC(unit));
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_GetStdCurveUnit(ZarvoHandle engine, char* buffer, int size)
{
    // The unit is copied even when it is empty, which clears the host's buffer. The two list
    // getters below differ: an empty list leaves the buffer as it was.
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        CopyEightBit(k->GetStdCurveUnit(), buffer, size);
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_SetStdQtys(ZarvoHandle engine, const char* text)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->SetStdQtys(FromC(text));
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_GetStdQtys(ZarvoHandle engine, char* buffer, int size)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    // Nothing is written for an empty list or one that does not fit, and the return type cannot
    // report it. A host can put a terminator in the first byte beforehand to recognise both cases.
    if (k && !k->GetStdQtys().isEmpty())
        CopyEightBit(k->GetStdQtys(), buffer, size);
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_SetDilutionFactors(ZarvoHandle engine, const char* text)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->SetDilutionFactors(FromC(text));
}

ZARVO_EXPORT void ZarvoKelvaraAssayEngine_GetDilutionFactors(ZarvoHandle engine, char* buffer, int size)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    if (k && !k->GetDilutionFactors().isEmpty())
        CopyEightBit(k->GetDilutionFactors(), buffer, size);
}

ZARVO_EXPORT float ZarvoKelvaraAssayEngine_GetAvgQtyForReplicate(ZarvoHandle engine, int head)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    // A missing engine gives -1, not 0, because 0 can be a real average.
    return k ? k->GetAvgQtyForReplicate(head) : -1.0f;
}

ZARVO_EXPORT float ZarvoKelvaraAssayEngine_GetCVQtyForReplicate(ZarvoHandle engine, int head)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    return k ? k->GetCVQtyForReplicate(head) : -1.0f;
}

ZARVO_EXPORT float ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate(ZarvoHandle engine, int head)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    return k ? k->GetAvgMFIForReplicate(head) : -1.0f;
}

ZARVO_EXPORT int ZarvoKelvaraAssayEngine_GetDatasetForWell(ZarvoHandle engine, int well)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    return k ? k->GetDatasetForWell(well) : -1;
}

ZARVO_EXPORT int ZarvoKelvaraAssayEngine_GetWellForCurrentDataset(ZarvoHandle engine)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    return k ? k->GetWellForCurrentDataset() : -1;
}

ZARVO_EXPORT int ZarvoKelvaraAssayEngine_UpdateMFI(ZarvoHandle engine)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    return k ? k->UpdateMFI() : -1;
}

ZARVO_EXPORT bool ZarvoKelvaraAssayEngine_CanAcquire(ZarvoHandle engine)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    // The test of k comes first, so the driver is requested only from an existing engine and a bad
    // handle gives false.
    return k && Zarvo2011EngineTables::CanAcquire(k->GetInstrumentDriver());
}

ZARVO_EXPORT int ZarvoKelvaraAssayEngine_WriteStdCurveSettings(ZarvoHandle engine, const char* path, char* message)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    if (!k)
        return -1;
    QString text;
    // A null path is passed on as an empty string, because the engine takes a QString and has no
    // null to test for.
    const int result = k->WriteStdCurveSettings(QString::fromLocal8Bit(path ? path : ""), text);
    // The message is written only on failure. After a result of 0 the buffer still holds what the
    // host had in it, so the result has to be looked at first.
    if (result != 0)
        CopyMessage(text, message);
    return result;
}

// A bad handle returns -1 without a message, so a host that shows the message after every nonzero
// result should empty the buffer before the call.
ZARVO_EXPORT int ZarvoKelvaraAssayEngine_ReadStdCurveSettings(ZarvoHandle engine, const char* path, char* message)
{
    CZarvoKelvaraAssayEngine* k = Kelvara(engine);
    if (!k)
        return -1;
    QString text;
    const int result = k->ReadStdCurveSettings(QString::fromLocal8Bit(path ? path : ""), text);
    if (result != 0)
        CopyMessage(text, message);
    return result;
}

// The name carries another engine's prefix, but the call works on a CZarvoKelvaraAssayEngine and
// does nothing for a handle to an unrelated class. Hosts look the function up by this name, so
// renaming it would break them.
ZARVO_EXPORT void ZarvoSolvanePlusAssayEngine_SetESFStepTime(ZarvoHandle engine, long ms)
{
    if (CZarvoKelvaraAssayEngine* k = Kelvara(engine))
        k->SetESFStepTime(ms);
}

} // extern "C"
