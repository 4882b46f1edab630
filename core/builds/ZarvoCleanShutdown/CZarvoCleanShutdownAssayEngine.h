// The cleaning build's engine: acquires nothing; supplies the cleaning protocols, keeps the clean log and
// the clean history, switches the lasers off when it starts, and keeps where the capillary is parked.
#pragma once

#include "engine/CZarvoAssayEngine.h"

#include <QByteArray>
#include <QString>

typedef bool (*ZarvoSuperCleanMsgCallback)(intptr_t host, const char* text);

class CZarvoCleanShutdownAssayEngine : public CZarvoAssayEngine
{
public:
    CZarvoCleanShutdownAssayEngine();
    ~CZarvoCleanShutdownAssayEngine() override;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int Initialize(CZarvoInstrumentDriver* driver) override;
    int Shutdown() override;
    int PrepareProtocols() override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    // A clean-log line that cannot be written is reported, not lost.
    int AddLogEntry(EZarvoLogType type, const QString& text) override;

    // Column below 0: no parking. Row above 0: a plate row from 1 (A); else a tube.
    void SetParkingLocation(int row, int column);
    int GetParkingRow() const { return m_nParkingRow; }
    int GetParkingColumn() const { return m_nParkingColumn; }
    void RegisterSuperCleanMsgCallback(ZarvoSuperCleanMsgCallback callback) { m_pfnSuperCleanMsg = callback; }
    void SetLaserStatus(bool on) { m_bLasersOff = !on; }
    bool GetLasersOffFlag() const { return m_bLasersOff; }

    QString GetCleanHistoryFileName() const { return m_strHistoryPath; }
    QString GetCleanLogFileName() const { return m_strCleanLogPath; }
    // Appends "user, date, time, status" (after the heading when the file is empty); false, with an ERROR
    // in the clean log, when the line could not be written.
    bool AppendHistory(const QString& status);
    // Replaces fileName with a copy of the clean history (through a temporary file); 0 on success.
    int ExportHistoryLog(const QString& fileName);
    // The whole history; false when it is missing, empty or unreadable.
    bool GetHistoryContent(QByteArray& content) const;

private:
    int m_nParkingRow = 0;
    int m_nParkingColumn = -1;
    ZarvoSuperCleanMsgCallback m_pfnSuperCleanMsg = nullptr;
    bool m_bLasersOff = false;
    QString m_strHistoryPath;
    QString m_strCleanLogPath;
};
