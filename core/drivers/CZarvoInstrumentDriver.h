// The abstract instrument an assay engine is bound to; it hands out its run driver and load driver.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class CZarvoCSVFile;
class CZarvoFCSFile;
class CZarvoLoadDriver;
class CZarvoRunDriver;
class IZarvoDriverSettingsForm;

class ZARVO_EXPORT CZarvoInstrumentDriver
{
public:
    CZarvoInstrumentDriver();
    CZarvoInstrumentDriver(const CZarvoInstrumentDriver& other);
    CZarvoInstrumentDriver& operator=(const CZarvoInstrumentDriver& other);
    virtual ~CZarvoInstrumentDriver();

    // What an instrument lacks answers as its run driver's operations do: kDriverNotSupported (buffers
    // untouched), false or 0. Every instrument names itself, connects and hands out its run driver.
    // Writes an empty text when the name does not fit into size bytes.
    virtual void GetInstrumentName(char* buffer, int size) = 0;
    virtual int GetFirmwareVersion(char* buffer, int size);
    virtual int GetSerialNumber(QString& serial);
    virtual void SetSerialNumber(const QString& serial);
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual CZarvoRunDriver* GetRunDriver() = 0;
    // Null: the instrument has no loader.
    virtual CZarvoLoadDriver* GetLoadDriver();

    virtual bool CanDownloadFirmware();
    virtual long GetMaxFirmwarePacketSize();
    virtual int BeginFirmwareDownload();
    virtual int SendNextFirmwarePacket(const char* packet, long size);
    virtual int EndFirmwareDownload();

    virtual bool HasPersistentSettings();
    virtual long GetMaxPersistentSettingsPacketSize();
    virtual int BeginPersistentSettingsDownload();
    virtual int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length);
    virtual int EndPersistentSettingsDownload();
    virtual int BeginPersistentSettingsUpload();
    virtual int SendNextPersistentSettingsPacket(const char* packet, long size);
    virtual int EndPersistentSettingsUpload();

    // The instrument settings keywords of the data set whose HEADER is at the file's position. Reading
    // applies them to the run driver; writing appends them to the TEXT, with $PnG/$PnV for the data set's
    // parameters 1 to min(parameterCount, 13). 0, or 1 without a file or run driver or for a position that
    // holds no FCS data set; file errors throw CZarvoFileException.
    virtual int ReadSettingsFCS(CZarvoFCSFile* file);
    // The base's reading, for a generation's reading that adds to it.
    int ReadBaseSettingsFCS(CZarvoFCSFile* file);
    virtual int WriteSettingsFCS(CZarvoFCSFile* file, int parameterCount);
    // 0 without writing: no settings of its own for the CSV file.
    virtual int WriteSettingsCSV(CZarvoCSVFile* file);
    // 0 without registering: no device to watch.
    virtual int RegisterDvcNotification(long windowHandle);
    virtual int GetSupportedNumChannels();

    // The generation's settings form, when it has one of its own (see IZarvoDriverSettingsForm).
    IZarvoDriverSettingsForm* GetSettingsForm() const { return m_pSettingsForm.get(); }

    // Detector channel to the 0-based FCS parameter carrying its signal.
    const QMap<int, int>& GetPDParamMap() const { return m_mapPDParamNo; }
    const QMap<int, int>& GetPMTParamMap() const { return m_mapPMTParamNo; }
    void SetPDParamNo(int channel, int parameter);
    void SetPMTParamNo(int channel, int parameter);
    void ClearPDParamMapping();
    void ClearPMTParamMapping();

    // $TIMESTEP for a raw-data rate: the shortest fixed-point text that reads back as that rate.
    static QByteArray FormatTimeStep(int rate);
    // The rate a $TIMESTEP text stands for; 0 when it is not a positive time step.
    static long RateFromTimeStep(const QString& value);

protected:
    // The $PnG (gain factors) and $PnV values of parameters 1 to written by the driver's own maps.
    void ParameterSettings(CZarvoRunDriver& run, int written, QList<QByteArray>& gainTexts,
                           QList<QByteArray>& voltageTexts) const;

    // Detector channel to the 0-based FCS parameter carrying its signal; never a negative parameter.
    QMap<int, int> m_mapPDParamNo;
    QMap<int, int> m_mapPMTParamNo;
    QString m_strSerialNumber;

private:
    std::unique_ptr<IZarvoDriverSettingsForm> m_pSettingsForm;
};
