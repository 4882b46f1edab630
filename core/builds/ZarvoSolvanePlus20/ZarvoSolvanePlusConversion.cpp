// Conversion of version-1.0 five-parameter data files into new files of the current layout.
#include "CZarvo5ParamSolvanePlusAssayEngine.h"

bool CZarvo5ParamSolvanePlusAssayEngine::ConvertSolvanePlus10FCS(const QString&, const QString&)
{
    return false;
}

void CZarvo5ParamSolvanePlusAssayEngine::ReadSolvanePlus10InstrumentSettings(CZarvoInstrumentDriver*, CZarvoFCSFile*)
{
}
