// A module program's screens as the operator meets them: the registered panels and dialogs, then the
// window's live states, which the program's own runner reaches by its screens script on the simulated
// instrument, at the standard work area and with the geometry check at every picture. Nothing is staged:
// the loader frame stands where the live window puts it.
#pragma once

#include <QString>
#include <QStringList>

struct TLiveScreens
{
    QString area;             // the program's screens area, "ZarvoSolvanePro"
    QString demo;             // the program under the runner, <Program>_demo
    QString script;           // the screens script; empty: the program has no live screens
    QStringList environment;  // NAME=VALUE words the simulated instrument takes (ZARVO_SIM_PLATE=plate ...)
    QStringList files;        // copied into the run's root first: what the script opens there (a worklist)
    QString platform;         // the Qt platform the live run takes: "offscreen" unless the tool was started on
                              // another (xcb under Xvfb, as the live programs run)
};

// The program's live screens into OUT/<area>/ (area: only when it is the one asked for, or none is); 0 done,
// 1 when the run failed, its last lines on stderr.
int RenderLiveScreens(const TLiveScreens& live, const QString& out, const QString& area);

// <Program>_screens [--area A] [--out FOLDER] [--check]: the registered screens, then the live ones.
int RenderModuleScreens(int argc, char** argv, const QString& defaultOut, const char* toolName,
                        const TLiveScreens& live);
