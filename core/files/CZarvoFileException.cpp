/*
 * Carries a failure's number and message unchanged to the catcher; the fallback applies only on
 * reading.
 */
#include "files/CZarvoFileException.h"

CZarvoFileException::CZarvoFileException(int errorNumber, const QString& message)
    : m_nErrorNumber(errorNumber), m_strMessage(message)
{
}

QString CZarvoFileException::GetErrorText() const
{
    // A null QString counts as empty too.
    return m_strMessage.isEmpty() ? QStringLiteral("Unknown Error") : m_strMessage;
}
