// The quantitation program's fill of the worklist report: its title block, one line per tube and well in
// use, and continuation pages as many as the lines need.
#pragma once

#include <QString>

#include <vector>

class TFormTrovlanePrint;
class TQRPrintable;

namespace Kelvara
{
// Installs the fill as the worklist report's (once, at the program's start).
void InstallWorklistReportFill();
// The fill itself, for tests.
void FillWorklistReport(TFormTrovlanePrint& report);
} // namespace Kelvara
