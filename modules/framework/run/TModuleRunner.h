// The runner of a module program's window: runs a script of operator steps against the program, headless,
// answering its dialogs, and prints what it met.
//
//   <Program>_demo --script FILE [--root DIR] [--time-scale X] [--timeout SECONDS] [--prepare]
//
// Script commands, one a line ("#" starts a comment):
//   start ARGS                        starts the program with ARGS
//   answer TEXT -> REPLY              the next dialog whose title or text holds TEXT gets REPLY (a button's
//                                     caption, or the file or text a file or text question takes; a
//                                     relative file found in the root is the root's; "@ROOT@" in it
//                                     stands for the root)
//   click OBJECTNAME                  clicks a button (or triggers an action)
//   click OBJECTNAME X Y              presses and releases the mouse at a point of a control
//   set OBJECTNAME VALUE              an edit's text, a box's value or item, a check box's state (1/0),
//                                     a track bar's position, a tab bar's tab, a list's rows ("2", "1,3",
//                                     "all", from 1)
//   check OBJECTNAME [VALUE]          the object exists (and its text is VALUE)
//   wait OBJECTNAME PROPERTY VALUE [SECONDS]   until the property reads VALUE (default 10 s)
//   dump OBJECTNAME                   prints a control's text; a grid, list or table row by row
//                                     (a panel with the property "runnerText" prints that)
//   drag OBJECTNAME X Y X2 Y2 [ctrl|shift]   presses at (X, Y) of the widget, moves to (X2, Y2), releases
//   type OBJECTNAME TEXT              types TEXT (the rest of the line as written) into the edit key by
//                                     key, then leaves it
//   key OBJECTNAME KEY                gives the widget the focus and presses KEY ("Return", "Tab" ...)
//   screenshot NAME                   the active window to screenshots/NAME.png in the root
//   close                             closes the program's window
//   worklist CONTAINERS [events N]    marks the containers ("A01", "T02") on the device form's worklist page
//                                     as an operator would, then prints each library callback as it arrives
// An OBJECTNAME may be PARENT/NAME: the object of that name inside the named one.
//   within TEXT :: COMMAND ARGS       runs the step on the next dialog whose title or text holds TEXT,
//                                     before its answer (click a picture's place, check, property ...)
//   property OBJECTNAME PROPERTY VALUE   the property reads VALUE now ("enabled" reads true or false)
//   call NAME ARGS                    calls the build's export NAME with ARGS typed from its row (handles
//                                     are the window's) and prints "call NAME ARGS => = result; out=value"
// Once the program's window is up it prints "window TITLE".
// Exit 0 when every step did what it said, 1 (the reason on stderr) otherwise, 2 for a usage error.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct TModuleProgram;

int RunModuleDemo(const TModuleProgram& program, int argc, char** argv);

// A command a program's window adds to the scripts (its words after the name, the root folder); what it
// answers is the failure, empty when it did what it said. Registered before the script is read.
using TRunnerCommand = std::function<QString(const QStringList& words, const QString& root)>;
bool RegisterRunnerCommand(const QString& name, int least, int most, TRunnerCommand command);
