// The quantitation report: the sample block, the standard-curve chart and the plate map side by side, then
// the well details list as a table that continues on as many pages as it takes.
#pragma once

#include "TEightPlotReport.h"

class TAKelvara;

class TFormKelvaraPrint : public TEightPlotReport
{
public:
    explicit TFormKelvaraPrint(TAKelvara& window);

    // Lays the report out; previews or prints it. False when nothing was printed (cancelled or failed).
    bool PrintReport(bool preview);
    // The layout alone (tests and benchmarks print it themselves).
    void BuildReport();
    // The table images the last layout made, one per page of the table.
    int TablePages = 0;

    static constexpr int kTableWidths[10] = {160, 40, 40, 40, 60, 60, 60, 60, 40, 60};

private:
    // The plate map's picture without its buttons and hint, which are shown again afterwards.
    QImage PlateMapImage();
    TAKelvara& mWindow;
};
