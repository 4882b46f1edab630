// The abstract instrument an assay engine is bound to; it hands out its run driver and load driver.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class CZarvoCSVFile;
class CZarvoFCSFile;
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

    // The instrument settings keywords of the data set whose HEADER is at the file's position. Reading
    // applies them to the run driver; writing appends them to the TEXT, with $PnG/$PnV for the data set's
    // parameters 1 to min(parameterCount, 13). 0, or 1 without a file or run driver or for a position that
    // holds no FCS data set; file errors throw CZarvoFileException.
    virtual int ReadSettingsFCS(CZarvoFCSFile* file);
    virtual int WriteSettingsFCS(CZarvoFCSFile* file, int parameterCount);
    virtual int WriteSettingsCSV(CZarvoCSVFile* file) = 0;
    virtual int RegisterDvcNotification(long windowHandle) = 0;
    virtual int GetSupportedNumChannels();

    void SetPDParamNo(int channel, int parameter);
    void SetPMTParamNo(int channel, int parameter);
    void ClearPDParamMapping();
    void ClearPMTParamMapping();

    // $TIMESTEP for a raw-data rate: the shortest fixed-point text that reads back as that rate.
    static QByteArray FormatTimeStep(int rate);
    // The rate a $TIMESTEP text stands for; 0 when it is not a positive time step.
    static long RateFromTimeStep(const QString& value);

protected:
    // Detector channel to the 0-based FCS parameter carrying its signal; never a negative parameter.
    QMap<int, int> m_mapPDParamNo;
    QMap<int, int> m_mapPMTParamNo;
    QString m_strSerialNumber;
};
