// The abstract loader of the tray (tubes and a 96-well plate): load, eject, mix, wash, place the capillary.
#pragma once

#include "drivers/ZarvoDriverStatus.h"
#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

struct CZarvoPlateFormatInfo
{
    char szName[256] = {};
    int nRows = 0;
    int nColumns = 0;
};

class ZARVO_EXPORT CZarvoLoadDriver : public QObject
{
    Q_OBJECT
public:
    explicit CZarvoLoadDriver(QObject* parent = nullptr);
    ~CZarvoLoadDriver() override;

    virtual int GetStatus(long& state) = 0;
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual bool CanLoadEjectTray() = 0;
    virtual int EjectTray() = 0;
    virtual int HomeTray() = 0;
    virtual int GetNumTubePositions() = 0;
    // name holds size bytes, the terminator included.
    virtual int GetTubePositionName(int position, char* name, int size) = 0;
    virtual int GetNumPlateFormats() = 0;
    virtual void GetPlateFormatInfo(int format, CZarvoPlateFormatInfo* info) = 0;
    virtual bool CanMixTube() = 0;
    virtual int SetMixTubePosition(int position) = 0;
    virtual int MixTube(int tube, int speed, int time) = 0;
    virtual int GetCurrentTubePosition(int& tube) = 0;
    virtual bool CanMixWell() = 0;
    virtual int SetMixWellPosition(int plate, int well) = 0;
    virtual int MixWell(int plate, int well, int speed, int time) = 0;
    virtual int GetCurrentWellPosition(int& plate, int& well) = 0;
    virtual int QueueZZCommand() = 0;
    virtual int SetLoadTubePosition(int position) = 0;
    virtual int LoadTube(int tube) = 0;
    virtual int GetLoadedTubePosition(int& tube) = 0;
    virtual int SetLoadWellPosition(int plate, int well) = 0;
    virtual int LoadWell(int plate, int well) = 0;
    virtual int GetLoadedWellPosition(int& plate, int& well) = 0;
    virtual int QueueZZCommandAlt() = 0;
    virtual int WashCapillaryAndMixer(int washTime, int mixSpeed, int mixTime, int washTube) = 0;
    virtual int WashCapillary(int washTime, int washTube) = 0;
    virtual int ResetWellCount() = 0;
    virtual int RequestTrayLocation() = 0;
    virtual int GetTrayLocation(int& row, int& column, char& state) = 0;
    virtual int PlaceCapillaryInTube(int tube) = 0;
    virtual int PlaceCapillaryInWell(int plate, int well) = 0;
    virtual bool CanPerformParking();
    virtual int UnloadTray() = 0;

    bool IsTrayMoving() const { return m_bTrayMoving; }
    void ShowTrayStatusMsg(const char* text);

signals:
    void ShowStatus(const QString& text);
    void UpdateLoadButton(long lnTrayState);
    void ShowErrorMesg(const QString& text);
    void AbortAllProtocols();
    void ShowTrayEjectedMesg();
    void NotifyTrayMoving(bool moving);

protected:
    bool m_bTrayMoving = false;
};
