// The demo plate: wells A01 to A08 a dilution series of a stimulus whose responding share of the cells
// follows B + (T - B) / (1 + (C / x)^2), B01 and B02 an unstimulated and a fully stimulated control. Each
// well's sample is a recording of its own ("A01.RAW"), drawn by its own population weights, which the
// offline driver plays when the worklist comes to the well.
#pragma once

#include <QList>
#include <QString>

struct TDemoWell
{
    QString position;   // "A01"
    QString sampleId;   // as typed into the worklist editor
    double dose = 0.0;  // 0 for the controls
    double share = 0.0; // the responding share of the cells
};

namespace TDemoSeries
{
constexpr double kBottom = 0.05;
constexpr double kTop = 0.80;
constexpr double kMidpoint = 3.0;
constexpr int kEvents = 2000;
// Cells outside the scatter gate, the same in every well.
constexpr double kDebris = 0.10;

double share(double dose);
QList<TDemoWell> wells();
// Writes the wells' recordings into the samples folder, and the program's own recording, which the offline
// driver plays outside the wells (the unstimulated control's cells); an error text, empty when written.
QString writeRecordings(const QString& samplesFolder, const QString& programRecording);
// A root the program runs the demo in: the recordings for the named program, and a user who holds every
// role (as the set-up grants the lab's administrator); an error text, empty when ready.
QString prepareRoot(const QString& root, const QString& program);
} // namespace TDemoSeries
