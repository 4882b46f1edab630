// The five-parameter report: one letter page per sample with the three plots as pictures, the gating of
// plots 2 and 3, their results tables, the cell count, the flow information and the sample block, each
// value copied from the window as it shows it, at the page's fixed places in millimetres.
#pragma once

#include "TEightPlotReport.h"
#include "TSolvanePlusSampleTables.h"

#include <QString>

#include <map>

class TA5ParamSolvanePlus;

class TForm5ParamSolvanePlusPrint : public TEightPlotReport
{
public:
    explicit TForm5ParamSolvanePlusPrint(TA5ParamSolvanePlus& window);

    // Fills the page from the window; previews or prints it. False when nothing was printed.
    bool PrintReport(bool preview);
    // The page alone (tests and benchmarks print it themselves).
    void BuildReport();
    // A named item of the last page ("SolvanePlus_Gating2", "LbP3Heading1" ...); null when none.
    TQRLabel* Item(const QString& name) const;
    QString Caption(const QString& name) const;

private:
    TQRLabel* Place(const QString& name, double topMm, double leftMm, const QString& text, double points,
                    bool bold = false, const char* family = "Arial",
                    TQRAlignment alignment = TQRAlignment::LeftJustify);
    void PlaceFrame(double topMm, double leftMm, double widthMm, double heightMm);
    void PlaceLine(double topMm, double leftMm, double widthMm);
    void PlacePlot(int plot, double leftMm);
    void PlaceTable(int plot, double offsetMm);
    double Px(double mm) const;

    TA5ParamSolvanePlus& mWindow;
    std::map<QString, TQRLabel*> mItems;
};
