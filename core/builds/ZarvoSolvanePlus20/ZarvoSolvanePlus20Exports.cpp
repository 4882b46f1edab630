// The five-parameter build's hand-written exports: its two engine factories, the channel baselines and
// the conversion of version-1.0 files.
#include "ZarvoSolvanePlus20.h"

#include "CZarvo5ParamSolvanePlusAssayEngine.h"

#include "exports/ZarvoExports.h"

#include <QFile>

using namespace ZarvoExports;

namespace
{
// Null for an engine of another type, so that such a handle ends in the callers' 0 or false. The
// single-tube engine passes as well, being derived from this class.
CZarvo5ParamSolvanePlusAssayEngine* PlusEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvo5ParamSolvanePlusAssayEngine*>(Engine(handle));
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvo5ParamSolvanePlusAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvo5ParamSolvanePlusAssayEngine>(driver, result);
}

ZARVO_EXPORT ZarvoHandle CreateZarvo5ParamSolvanePlusAssayEngineTivan(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvo5ParamSolvanePlusAssayEngineTivan>(driver, result);
}

ZARVO_EXPORT int32_t ZarvoSolvanePlusAssayEngine_GetChannelBaseline(ZarvoHandle engine, int32_t channel, bool stored)
{
    CZarvo5ParamSolvanePlusAssayEngine* plus = PlusEngine(engine);
    // A channel without a stored baseline and a missing event detection also give 0, so the caller
    // cannot tell these from a wrong handle or a true baseline of 0.
    if (!plus)
        return 0;
    return stored ? static_cast<int32_t>(plus->GetStoredBaseline(channel)) : plus->GetLiveBaseline(channel);
}

ZARVO_EXPORT bool Zarvo5ParamSolvanePlusAssayEngine_ConvertSolvanePlus10FCS(ZarvoHandle engine, const char* source,
                                                                           const char* destination)
{
    CZarvo5ParamSolvanePlusAssayEngine* plus = PlusEngine(engine);
    // Null paths are refused before decodeName, which turns the caller's bytes into a path by Qt's
    // file-name encoding.
    if (!plus || !source || !destination)
        return false;
    return plus->ConvertSolvanePlus10FCS(QFile::decodeName(source), QFile::decodeName(destination));
}

} // extern "C"
