/*
 * Gives the two-dye engines their common reactions to data sets and to the host. A data set's
 * dot-plot axis keyword is read through Keyword and Decimal, and sets either the axis or which of
 * two gating regions is active. ResetToInstrumentType leads back to the connected instrument: it
 * resets the base engine, switches the type, lets the derived engine follow and then tells the
 * host through the registered call-back.
 */
#include "generations/blue/CZarvoBlueDyeAssayEngine.h"

#include "events/CZarvoEventDetection.h"
#include "files/CZarvoFCSFile.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "gating/CZarvoRegionGatingEngine.h"

bool CZarvoBlueDyeAssayEngine::Keyword(CZarvoFCSFile* file, const char* keyword, QString& value)
{
    return file && file->GetKeywordValue(QLatin1String(keyword), value) == 0;
}

int CZarvoBlueDyeAssayEngine::Decimal(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are allowed: " 1 " gives 1, while "1.5", "abc" and an empty text end as
    // 0.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

void CZarvoBlueDyeAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoBlueDyeAssayEngine::GetApplicationParams()
{
    const int result = CZarvoAssayEngine::GetApplicationParams();
    // Set after the base call, which would otherwise be free to overwrite the slot.
    m_AppParams[4] = 500;
    return result;
}

int CZarvoBlueDyeAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    QString value;
    Keyword(file, "ZRV$SOLVANEDOTPLOTAXIS", value);
    SetDotPlotAxis(static_cast<short>(Decimal(value)));
    return 0;
}

int CZarvoBlueDyeAssayEngine::SetCapillaryRunSpeed(int speed)
{
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed);
    ZarvoBlueProtocols::FollowSpeedChange(*this);
    return 0;
}

CZarvoBlueDyeAssayEngine::DisplayUpdateCallback
CZarvoBlueDyeAssayEngine::RegisterDisplayUpdateCallback(DisplayUpdateCallback callback)
{
    m_pfnDisplayUpdate = callback;
    return callback;
}

void CZarvoBlueDyeAssayEngine::CallDisplayUpdate(short type)
{
    if (m_pfnDisplayUpdate)
        m_pfnDisplayUpdate(reinterpret_cast<void*>(GetHostContext()), static_cast<uint16_t>(type));
}

int CZarvoBlueDyeAssayEngine::ChooseGatingRegion(CZarvoFCSFile* file, const char* first, const char* second)
{
    QString value;
    if (!Keyword(file, "ZRV$SOLVANEDOTPLOTAXIS", value))
        return 0;
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoRegion* byFirst = nullptr;
    CZarvoRegion* bySecond = nullptr;
    // Both regions are looked up before either state changes, so a 3 leaves the pair as it was.
    if (!gating || gating->FindRegion(QLatin1String(first), byFirst) != 0 || !byFirst ||
        gating->FindRegion(QLatin1String(second), bySecond) != 0 || !bySecond)
        return 3;
    const bool firstDye = Decimal(value) == 0;
    byFirst->SetState(firstDye);
    bySecond->SetState(!firstDye);
    return 0;
}

void CZarvoBlueDyeAssayEngine::ResetAssayParams()
{
    ResetToInstrumentType();
}

short CZarvoBlueDyeAssayEngine::ResetToInstrumentType()
{
    if (GetInstrumentType() == GetConnectedInstrumentType())
        return GetInstrumentType();
    CZarvoAssayEngine::ResetAssayParams();
    // The type is switched before FollowDataInstrumentType, which builds the layout for the data
    // instrument type and would otherwise keep the old one.
    m_shInstrumentType = m_shConnectedInstrumentType;
    FollowDataInstrumentType();
    if (CZarvoEventDetection* detection = GetEventDetectionEngine())
    {
        detection->SetMasterChannel(ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver()));
        detection->SetMasterThreshold(50);
    }
    // The host is told last, when layout and master channel already fit the connected type.
    CallDisplayUpdate(GetConnectedInstrumentType());
    return GetConnectedInstrumentType();
}
