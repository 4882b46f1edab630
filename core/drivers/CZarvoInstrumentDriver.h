// The abstract instrument an assay engine is bound to; it hands out its run driver and load driver.
#pragma once

#include "platform/ZarvoExport.h"

#include <QMap>
#include <QString>

class CZarvoCSVFile;
class CZarvoLoadDriver;
class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoInstrumentDriver
{
public:
    CZarvoInstrumentDriver();
    CZarvoInstrumentDriver(const CZarvoInstrumentDriver& other);
    CZarvoInstrumentDriver& operator=(const CZarvoInstrumentDriver& other);
    virtual ~CZarvoInstrumentDriver();

    // Writes an empty text when the name does not fit into size bytes.
    virtual void GetInstrumentName(char* buffer, int size) = 0;
    virtual int GetFirmwareVersion(char* buffer, int size) = 0;
    virtual int GetSerialNumber(QString& serial);
    virtual void SetSerialNumber(const QString& serial);
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual CZarvoRunDriver* GetRunDriver() = 0;
    virtual CZarvoLoadDriver* GetLoadDriver() = 0;

    virtual bool CanDownloadFirmware() = 0;
    virtual long GetMaxFirmwarePacketSize() = 0;
    virtual int BeginFirmwareDownload() = 0;
    virtual int SendNextFirmwarePacket(const char* packet, long size) = 0;
    virtual int EndFirmwareDownload() = 0;

    virtual bool HasPersistentSettings() = 0;
    virtual long GetMaxPersistentSettingsPacketSize() = 0;
    virtual int BeginPersistentSettingsDownload() = 0;
    virtual int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) = 0;
    virtual int EndPersistentSettingsDownload() = 0;
    virtual int BeginPersistentSettingsUpload() = 0;
    virtual int SendNextPersistentSettingsPacket(const char* packet, long size) = 0;
    virtual int EndPersistentSettingsUpload() = 0;

    virtual int WriteSettingsCSV(CZarvoCSVFile* file) = 0;
    virtual int RegisterDvcNotification(long windowHandle) = 0;
    virtual int GetSupportedNumChannels();

    void SetPDParamNo(int channel, int parameter);
    void SetPMTParamNo(int channel, int parameter);
    void ClearPDParamMapping();
    void ClearPMTParamMapping();

protected:
    // Detector channel to the 0-based FCS parameter carrying its signal; never a negative parameter.
    QMap<int, int> m_mapPDParamNo;
    QMap<int, int> m_mapPMTParamNo;
    QString m_strSerialNumber;
};
