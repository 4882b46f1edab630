// One position of a worklist's tray, a plate well or a tube, with the settings it is acquired with. The
// editor and the file readers read and write the fields directly.
#pragma once

#include <QString>

struct TSampleContainer
{
    virtual ~TSampleContainer() = default;

    int row = 0;    // 1-based plate row; 0 for a tube
    int column = 0; // 1-based plate column, or the tube number
    bool acquire = false;
    int eventsToAcquire = 5000;
    QString sampleID; // the tray names it after its position
    int timeToAcquire = 600;
    int replicates = 1;
    float dilutionFactor = 1.0f;
    float originalVolume = 10.0f;
    bool autoSaveFCS = false;
    int mixSpeed = 2; // 0 "Low", 1 "Medium", 2 "High"
    int mixTime = 2;  // index 0 to 9 meaning 1 to 10 seconds
};
