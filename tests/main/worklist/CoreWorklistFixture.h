// Binary worklist files as the core library writes them, for the main program's reader.
#pragma once

#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QString>

// A worklist of the given format version on a 96- or 384-well plate: every seventh well marked with
// settings of its own (with wild, one with values beyond the editor's bounds), tubes 3 and 10 marked,
// quick clean every 12 samples, a companion block from version 5 on. 0 when the file was written.
inline int writeCoreWorklist(const QString& path, int version, bool plate384, bool wild = true)
{
    CZarvoWorklist w;
    w.Create(plate384 ? CZarvoTray::ZarvoPlate384 : CZarvoTray::ZarvoPlate96, 10);
    w.SetGeneralProperties(QStringLiteral("Ferrowin"), 1, 0, true, false, version, 12, 850, 2);
    w.SetCapillaryWashTime(CZarvoWorklist::ZarvoCapillaryWashTime(3));
    w.SetMixTime(CZarvoWorklist::ZarvoMixTime(7));
    w.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(4));
    w.SetSampleGroupName(QStringLiteral("Group 7"));
    w.SetAutomaticClogDetection(CZarvoWorklist::ZarvoClogQuickClean);
    w.SetAdjustSettingsWellName(QStringLiteral("D05"));
    w.SetBackflushWell(QStringLiteral("w3"));
    w.SetQuickCleanWell(QStringLiteral("T08"));
    w.SetClogThreshold(2.5);
    w.SetCapillaryWashTube(9);
    const int rows = plate384 ? 16 : 8;
    const int columns = plate384 ? 24 : 12;
    for (int i = 0; i < rows * columns; ++i)
        w.SetSampleProperties(i / columns, i % columns, i % 7 == 0, QStringLiteral("S%1").arg(i), 1000 + i,
                              10 + i % 500, 1.0f + float(i % 5), 0.5f * float(1 + i % 4), i % 2 == 0,
                              1 + i % 3, i % 3, i % 10);
    // Out of the editor's bounds: the main program's reader brings them back, the worklist editor refuses them.
    if (wild)
        w.SetSampleProperties(0, 0, true, QStringLiteral("wild"), 50, 900, 0.001f, 1.0e9f, true, 20, 7, 12);
    for (int n = 0; n < 10; ++n)
        w.SetSampleProperties(-1, n, n == 2 || n == 9, QStringLiteral("Tube %1").arg(n + 1), 700 + n, 60, 5.0f,
                              2.0f, true, 12, 1, 1);
    w.SetWorklistLoaded(true);
    return w.SaveToFile(path);
}
