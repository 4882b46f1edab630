// Writes a worklist with the core library's own writer, for the legacy reader's tests and the harness run:
// PATH VERSION FORMAT ASSAY [run [WELLS]]. Wells A01 to A03 and tube 3 marked, mixing on at high speed, re-mix
// after 120 s; with "run" only A01 to A03 (or the first WELLS of them), once each, for a sequencer run through
// the harness.
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool run = (argc == 6 || argc == 7) && QString::fromLocal8Bit(argv[5]) == QLatin1String("run");
    const int wells = argc == 7 ? QString::fromLocal8Bit(argv[6]).toInt() : 3;
    if ((argc != 5 && !run) || wells < 1 || wells > 3)
    {
        std::fprintf(stderr, "usage: %s PATH VERSION FORMAT ASSAY [run [WELLS]]\n", argv[0]);
        return 2;
    }
    const int version = QString::fromLocal8Bit(argv[2]).toInt();
    const bool plate384 = QString::fromLocal8Bit(argv[3]).toInt() == 1;
    CZarvoWorklist w;
    w.Create(plate384 ? CZarvoTray::ZarvoPlate384 : CZarvoTray::ZarvoPlate96, 10);
    w.SetGeneralProperties(QString::fromLocal8Bit(argv[4]), 1, 0, true, false, version, 24, 850, 1);
    w.SetCapillaryWashTime(CZarvoWorklist::ZarvoCapillaryWashTime(3));
    w.SetMixTime(CZarvoWorklist::ZarvoMixTime(4));
    w.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(2));
    w.SetMaxAllowedTimeAfterMix(120);
    w.SetSampleGroupName(QStringLiteral("Group 7"));
    w.SetAutomaticClogDetection(CZarvoWorklist::ZarvoClogQuickClean);
    w.SetAdjustSettingsWellName(QStringLiteral("C07"));
    w.SetBackflushWell(QStringLiteral("W2"));
    w.SetQuickCleanWell(QStringLiteral("T08"));
    w.SetClogThreshold(2.5);
    const int columns = plate384 ? 24 : 12;
    for (int c = 0; c < wells; ++c)
        w.SetSampleProperties(0, c, true, QStringLiteral("S%1").arg(c + 1), 1000 + c, 30, 2.0f, 0.5f, false,
                              c == 1 && !run ? 2 : 1, 2, 4);
    if (!run)
    {
        // A last-row well marked too, so a wrong grid shows.
        w.SetSampleProperties(plate384 ? 15 : 7, columns - 1, true, QStringLiteral("Last"), 42, 7, 4.0f, 1.5f,
                              true, 1, 0, 0);
        w.SetSampleProperties(-1, 2, true, QStringLiteral("Tube 3"), 700, 60, 5.0f, 2.0f, false, 3, 1, 1);
    }
    w.SetWorklistLoaded(true);
    if (w.SaveToFile(QString::fromLocal8Bit(argv[1])) != 0)
    {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
