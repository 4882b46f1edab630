/*
 * Gives the log viewer its event file name and serves the clean history from the engine's optional
 * table entries.
 */
#include "TCleanLogForm.h"

#include "TCleanCore.h"

#include <QFile>

TCleanLogForm::TCleanLogForm(QWidget* parent) : TAFCSLogForm(parent)
{
    EventLogFileName = QStringLiteral("CleanEventLog.txt");
}

QString TCleanLogForm::HistoryFileName() const
{
    if (!CleanCore().ZarvoAssayEngine_GetCleanHistoryFileName)
        return QString();
    char buffer[256] = {};
    // The engine is told 254 of the 256 zeroed bytes, which leaves zeros to end the name.
    if (CleanCore().ZarvoAssayEngine_GetCleanHistoryFileName(mEngine, buffer, 254) != 0)
        return QString();
    return QFile::decodeName(buffer);
}

int TCleanLogForm::ExportHistory(const QString& path)
{
    if (!CleanCore().ZarvoAssayEngine_ExportHistoryLog)
        return -1;
    return CleanCore().ZarvoAssayEngine_ExportHistoryLog(mEngine, QFile::encodeName(path).constData());
}
