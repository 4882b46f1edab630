// The starting point of a main-window printout off screen: the window, and an FCS file's runs analysed with a
// method, every run selected on the plate and the plots named drawing FSC-HLin against SSC-HLin. quorla_report
// and the printing benchmark start from it.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TAnalysedGroup;
class TAnalysisMethod;
class TMainWindow;

namespace reportruns
{
// A plate of runs (A01, A02 ...) on FSC-HLin, SSC-HLin, GRN-B-HLin and YEL-B-HLin, the events spread over
// most of the channel range, each run with the sample ID "S-<well>"; written as an FCS file at path.
bool writePlate(const QString& path, int runs, int eventsPerRun);

// Gives the user the one role (Operator, Supervisor or Administrator) in ZARVO_ROOT's access rights folder, which
// is made when missing; the window asks for it as it opens.
void grantRole(const QString& role);

// The main window, shown off screen; classic without the template modes.
std::unique_ptr<TMainWindow> openWindow(bool classic);

// Opens the runs and analyses them with the method document (a new empty method when methodPath is empty).
// Null, with the reason in error, when the file or the document cannot be read.
TAnalysedGroup* analyseRuns(TMainWindow& window, const QString& fcsPath, const QString& methodPath,
                            const QStringList& plotNames, QString& error);

// The method of the group with a body layout of the plots named, each with the well and the Count of R1 of
// its run in its upper corner labels.
void setPlotBodyLayout(TAnalysisMethod* method, const QStringList& plotNames);

// A page header or footer layout of one text box holding text (fields and all), 640 wide and height high.
QString textLayout(const QString& text, int height);
} // namespace reportruns
