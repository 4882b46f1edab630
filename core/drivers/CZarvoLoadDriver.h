// The abstract loader of the tray (tubes and a 96-well plate): load, eject, mix, wash, place the capillary.
#pragma once

#include "drivers/ZarvoDriverStatus.h"
#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

// Describes one plate format. The initialisers matter: the base GetPlateFormatInfo writes nothing,
// so a fresh struct then reads as an unnamed format of 0 rows and 0 columns.
struct CZarvoPlateFormatInfo
{
    // Room for 255 characters and the terminator; whoever fills it has to cut a longer name.
    char szName[256] = {};
    int nRows = 0;
    int nColumns = 0;
};

// It is a QObject so that a loader can report by signal as well as by return code. The base itself
// emits just ShowStatus; the other signals are for the derived loaders to emit.
class ZARVO_EXPORT CZarvoLoadDriver : public QObject
{
    Q_OBJECT
public:
    explicit CZarvoLoadDriver(QObject* parent = nullptr);
    ~CZarvoLoadDriver() override;

    // A loader overrides what its tray does; the rest answers kDriverNotSupported (reference arguments
    // untouched), false, 0 positions and formats, or nothing.
    virtual int GetStatus(long& state);
    virtual bool CanConnect();
    virtual int Connect();
    virtual int Disconnect();
    virtual int Initialize();
    virtual int Shutdown();
    virtual bool CanLoadEjectTray();
    virtual int EjectTray();
    virtual int HomeTray();
    virtual int GetNumTubePositions();
    // name holds size bytes, the terminator included.
    virtual int GetTubePositionName(int position, char* name, int size);
    virtual int GetNumPlateFormats();
    // Has no return code, so a caller can recognise an unfilled info only by its contents.
    virtual void GetPlateFormatInfo(int format, CZarvoPlateFormatInfo* info);
    virtual bool CanMixTube();
    virtual int SetMixTubePosition(int position);
    virtual int MixTube(int tube, int speed, int time);
    virtual int GetCurrentTubePosition(int& tube);
    virtual bool CanMixWell();
    virtual int SetMixWellPosition(int plate, int well);
    virtual int MixWell(int plate, int well, int speed, int time);
    virtual int GetCurrentWellPosition(int& plate, int& well);
    virtual int QueueZZCommand();
    virtual int SetLoadTubePosition(int position);
    virtual int LoadTube(int tube);
    virtual int GetLoadedTubePosition(int& tube);
    virtual int SetLoadWellPosition(int plate, int well);
    virtual int LoadWell(int plate, int well);
    virtual int GetLoadedWellPosition(int& plate, int& well);
    virtual int QueueZZCommandAlt();
    virtual int WashCapillaryAndMixer(int washTime, int mixSpeed, int mixTime, int washTube);
    virtual int WashCapillary(int washTime, int washTube);
    virtual int ResetWellCount();
    virtual int RequestTrayLocation();
    virtual int GetTrayLocation(int& row, int& column, char& state);
    virtual int PlaceCapillaryInTube(int tube);
    virtual int PlaceCapillaryInWell(int plate, int well);
    virtual bool CanPerformParking();
    virtual int UnloadTray();

    // Reads the flag alone and does not ask the tray, so it is as current as the loader's last
    // update of m_bTrayMoving.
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
    // Starts false and is not changed by the base. Setting it emits nothing, so a loader that
    // wants listeners to know must emit NotifyTrayMoving as well.
    bool m_bTrayMoving = false;
};
