// zarvo_run's analysis script: plots, markers, gate regions and gates set up through the build's exported
// functions before the first sample, one command a line ("#" starts a comment):
//   populations NAME                     the simulated instrument's cells (blood, expression, apoptosis)
//   dotplot PLOT XNAME YNAME             a dot plot of two parameters named by their short names
//   rect PLOT NAME X1 Y1 X2 Y2           markers on a plot
//   ellipse PLOT NAME CX CY A B DEGREES
//   octagon PLOT NAME X1 .. X8 Y1 .. Y8
//   quad PLOT NAME X Y ANGLE1 ANGLE2
//   region PLOT NAME                     the marker becomes a region that gates can use
//   gate NAME DEFINITION                 a gate over regions (names or R1, R2, ...)
//   applygate PLOT GATE
//   gatestate GATE on|off
// A name with blanks is written in double quotes ("Plot 1"). Lines that begin with a capital call exported
// functions by name (CZarvoRunCalls), in the same file.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace ZarvoLoader
{
struct Functions;
}

class CZarvoRunScript
{
public:
    // Reads the script; an empty text on success. Its populations line is kept apart.
    QString Load(const QString& path);
    QString Populations() const { return m_strPopulations; }
    bool IsEmpty() const { return m_Commands.isEmpty(); }
    // Runs the commands on the engine; an empty text on success, else the line that failed.
    QString Apply(const ZarvoLoader::Functions& api, intptr_t engine) const;

private:
    QStringList m_Commands;
    QString m_strPopulations;
};
