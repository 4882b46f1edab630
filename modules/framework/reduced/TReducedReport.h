// What the reduced programs' one-page reports share: a letter page at 80 % with the eight-plot reports'
// header, sample block, review line and output, and a detail band whose named labels and pictures are
// placed in millimetres from the page's top and read back by name.
#pragma once

#include "assaywindow/TEightPlotReport.h"

#include <QString>

#include <map>

class TADAQFormBase;

class TReducedReport : public TEightPlotReport
{
public:
    // title: the document's and the page header's; bodyMm: the detail band's height.
    TReducedReport(TADAQFormBase& form, const QString& title, double bodyMm);

    // The caption of a named item of the last page; empty when none.
    QString Caption(const QString& name) const;

protected:
    // A new page: the bands emptied, the header and the sample block of the window's current sample.
    void BeginPage(bool acquiring);
    // A label in the detail band at (left, top) millimetres of the page; named ones are found by Caption.
    TQRLabel* Place(const QString& name, double topMm, double leftMm, const QString& text, double points,
                    bool bold = false, TQRAlignment alignment = TQRAlignment::LeftJustify);
    // A plot picture of 90 x 80 mm with its top left corner at (left, top) millimetres of the page.
    void PlacePicture(const QImage& image, double topMm, double leftMm);
    // "Reviewed by:" at (left, top) millimetres, for reviewers only.
    void PlaceReviewerLine(double topMm, double leftMm);
    // Preview or print; false when nothing was printed.
    bool Output(bool preview);
    double Px(double mm) const;

    TADAQFormBase& mForm;

private:
    QString mTitle;
    std::map<QString, TQRLabel*> mItems;
};
