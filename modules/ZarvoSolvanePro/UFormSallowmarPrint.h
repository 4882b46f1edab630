// The protein-expression report: the sample block, then plot by plot its picture, its gating and its
// statistics, and the flow and cell-count block, on as many pages as it takes.
#pragma once

#include "TEightPlotReport.h"

class TASallowmar;

class TFormSallowmarPrint : public TEightPlotReport
{
public:
    explicit TFormSallowmarPrint(TASallowmar& window);

    // Lays the report out; previews or prints it. False when nothing was printed (cancelled or failed).
    bool PrintReport(bool preview);
    bool ConfirmPrinter();
    // The layout alone (tests and benchmarks print it themselves).
    void BuildReport();

private:
    TASallowmar& mWindow;
};
