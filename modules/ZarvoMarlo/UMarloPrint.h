// The DNA-fragmentation report: one letter page with the sample block, the dot plot and the PM1 histogram
// as pictures, and the results table and cell count as the window shows them.
#pragma once

#include "reduced/TReducedReport.h"

class TAMarlo;

class TFormMarloPrint : public TReducedReport
{
public:
    explicit TFormMarloPrint(TAMarlo& window);

    // Fills the page from the window; previews or prints it. False when nothing was printed.
    bool PrintReport(bool preview);
    void BuildReport();

private:
    TAMarlo& mWindow;
};
