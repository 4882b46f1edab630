// The constants the reduced programs share: their instrument data module, no check of the build's version,
// the switches "-demo", "-channels" and "-raw", and demo recordings of three channels at 20,000 samples
// per second.
#pragma once

#include "app/TModuleStart.h"

TModuleProgram ReducedModuleProgram(const QString& title, const QString& libraryFile, const QString& populations);

// The forms the start makes beside a reduced program's window, in its order: the wait form where withWait,
// the session question, the report form (createReport), the log viewer and the log comment; freed after the
// window in reverse, the report form by freeReport where it is not the window's. Each step names the forms
// it made or freed, for the start's trace.
void SetReducedProgramForms(TModuleProgram& program, bool withWait,
                            std::function<QStringList(QWidget& window)> createReport,
                            std::function<QStringList()> freeReport = {});
