// The apoptosis-enzyme report: one fixed page per sample with the sample block, the pictures of the plots in
// use with their gating, the results table as the window shows it, and the particle and flow counts.
#pragma once

#include "TDrevaneTables.h"
#include "TEightPlotReport.h"

class TADrevane;

class TFormDrevanePrint : public TEightPlotReport
{
public:
    explicit TFormDrevanePrint(TADrevane& window);

    // Fills the page; previews or prints it. False when nothing was printed (cancelled or failed).
    bool PrintReport(bool preview);
    bool ConfirmPrinter();
    // The page alone (tests print it themselves).
    void BuildReport();

    // What the last fill put where, for tests: the pictures' lefts (plot 3's 0 x 0 when off).
    Drevane::TReportPictures Pictures{};
    bool Plot3LineBeforeXPlus = false;

private:
    TADrevane& mWindow;
};
