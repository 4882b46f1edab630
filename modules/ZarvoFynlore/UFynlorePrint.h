// The cytotoxicity report: one letter page with the sample block, the gating dot plot and (while shown)
// the analysis dot plot as pictures, the quadrant results copied from the window's cells by name, the
// percentage of target cells killed, the gate counts and the particle count and flow information.
#pragma once

#include "reduced/TReducedReport.h"

class TAFynlore;

class TFormFynlorePrint : public TReducedReport
{
public:
    explicit TFormFynlorePrint(TAFynlore& window);
    ~TFormFynlorePrint() override;

    // The report of the running program (FormFynlorePrint): null when none was made.
    static TFormFynlorePrint* Instance();

    // Fills the page from the window; previews or prints it. False when nothing was printed.
    bool PrintReport(bool preview);
    void BuildReport();
    // The pictures on the last page: the gating plot, and the analysis plot while it is shown.
    int PictureCount() const { return mPictures; }

private:
    TAFynlore& mWindow;
    int mPictures = 0;
};
