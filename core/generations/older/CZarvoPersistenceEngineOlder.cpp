/*
 * Adds the settings-file rule to session opening and close logging: in the five-parameter form the
 * file name decides both, while the quantitation form keeps the caller's flags.
 */
#include "generations/older/CZarvoPersistenceEngineOlder.h"

bool CZarvoPersistenceEngineOlder::IsSettingsFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive);
}

int CZarvoPersistenceEngineOlder::OpenFCSSession(const char* fileName, ZarvoAccessMode mode,
                                                 CZarvoFCSSession*& session, bool settingsSession,
                                                 bool analysisSession)
{
    // The name can only turn the flag on; a caller's true stands for any name. A null name skips
    // the test and goes to the base as it is.
    if (m_form == EZarvoOlderForm::FiveParameter && fileName &&
        IsSettingsFileName(QString::fromUtf8(fileName)))
        settingsSession = true;
    return CZarvoPersistenceEngine::OpenFCSSession(fileName, mode, session, settingsSession, analysisSession);
}

bool CZarvoPersistenceEngineOlder::LogsClose(const QString& parentFile, bool active) const
{
    // This form activates no session it opens, so active cannot decide here and the name does.
    if (m_form == EZarvoOlderForm::FiveParameter)
        return !IsSettingsFileName(parentFile);
    return active;
}
