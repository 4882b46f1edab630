// The error that every block read, write and positioning failure of the file layer throws.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

class ZARVO_EXPORT CZarvoFileException
{
public:
    CZarvoFileException(int errorNumber, const QString& message);

    // errno for positioning and length errors, the QFileDevice::FileError code for device errors, else 0.
    int GetErrorNumber() const { return m_nErrorNumber; }
    const QString& GetMessage() const { return m_strMessage; }
    // The message, or "Unknown Error" when it is empty.
    QString GetErrorText() const;

private:
    int m_nErrorNumber;
    QString m_strMessage;
};
