// The DNA-fragmentation report: one letter page with the sample block, the dot plot and the PM1 histogram
// as pictures, and the results table and cell count as the window shows them.
#pragma once

#include "TEightPlotReport.h"

#include <QString>

#include <map>

class TAMarlo;

class TFormMarloPrint : public TEightPlotReport
{
public:
    explicit TFormMarloPrint(TAMarlo& window);

    // Fills the page from the window; previews or prints it. False when nothing was printed.
    bool PrintReport(bool preview);
    void BuildReport();
    // A named item of the last page; empty when none.
    QString Caption(const QString& name) const;

private:
    TQRLabel* Place(const QString& name, double topMm, double leftMm, const QString& text, double points,
                    bool bold = false, TQRAlignment alignment = TQRAlignment::LeftJustify);
    void PlacePicture(const QImage& image, double topMm, double leftMm);
    double Px(double mm) const;

    TAMarlo& mWindow;
    std::map<QString, TQRLabel*> mItems;
};
