/*
 * Fills the worklist report from the worklist page: the title block first, then the headings, then
 * one line for each tube and well marked to be acquired. The number of lines decides which band
 * each one falls in, and each band after the first starts a new page. The labels and separators
 * made for a report are remembered, so that the next fill can free them before it starts. The fill
 * reaches the report through a hook that is set at program start.
 */
#include "UKelvaraWorklistPrint.h"

#include "TKelvaraWorklistLines.h"

#include "editor/TPanelTrovlane.h"
#include "editor/UTrovlanePrint.h"
#include "vcl/TVclFormat.h"
#include "worklist/TWellArray.h"
#include "worklist/TWorklist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <map>

namespace Kelvara
{
namespace
{
// 10 pixels at 96 per inch are 10 * 72 / 96 = 7.5 points.
constexpr double kLinePoints = 7.5; // font height -10

// Each report's own labels and shapes, freed at the next fill.
std::map<const TFormTrovlanePrint*, std::vector<std::pair<TQRBand*, const TQRPrintable*>>>& Made()
{
    // The map is built at first use and lives as long as the program, so a later fill finds what
    // an earlier one added to the same report.
    static std::map<const TFormTrovlanePrint*, std::vector<std::pair<TQRBand*, const TQRPrintable*>>> made;
    return made;
}

} // namespace

void FillWorklistReport(TFormTrovlanePrint& report)
{
    auto& made = Made()[&report];
    // Without this a second fill would print its lines over those of the first. The list is
    // emptied straight after, as its pointers are no longer valid.
    for (const auto& [band, control] : made)
        band->Free(control);
    made.clear();

    TPanelTrovlane& page = report.Page();
    const TWorklist& worklist = page.Worklist();
    // A band's place in this vector is the band number that WorklistLineBands gives for a line.
    std::vector<TQRBand*> bands = {report.DetailBand1, report.QRChildBand1, report.QRChildBand2, report.QRChildBand3};
    // The continuation bands start switched off and are enabled only when a line lands in them, so
    // a short list after a long one prints no empty pages. The first band is always in use and is
    // skipped here.
    for (std::size_t k = 1; k < bands.size(); ++k)
    {
        bands[k]->ForceNewPage = false;
        bands[k]->Enabled = false;
        bands[k]->Height = kContinuationTop;
    }
    // The height is set back because the lines below can only make a band taller.
    report.DetailBand1->Height = kFirstLine;

    report.Worklistfilename1->SetCaption(QStringLiteral("Worklist File Name: ") +
                                         (page.WorklistFileName.isEmpty() ? QStringLiteral("Temp file")
                                                                          : page.WorklistFileName));
    report.WOrder1->SetCaption(page.byRow->isChecked() ? QStringLiteral("Acquistion Order: By Row")
                                                       : QStringLiteral("Acquistion Order: By Column"));
    report.QCFreq1->SetCaption(QStringLiteral("Quick Clean Frequency: ") + page.QuickCleanFrequency->currentText());
    auto truth = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    report.WashCap1->SetCaption(QStringLiteral("Wash Capillary: ") + truth(page.WashCapillary->isChecked()));
    report.WashCapMix1->SetCaption(QStringLiteral("Wash Capillary & Mixer: ") +
                                   truth(page.WashCapillaryAndMixer->isChecked()));
    report.MixTimeSpeed->Enabled = false;
    report.LimitCaption->SetCaption(QStringLiteral("High concentration warning limit (cells/µL)"));
    report.LimitCaption->Enabled = true;
    const int type = worklist.AssayCode;
    report.LimitHigh->Enabled = type == 15 || type == 18 || type == 19;
    // The limit is shown as a whole number: "4999.6" gives "5000", and a text that is no number
    // gives "0".
    report.LimitHigh->SetCaption(QString::number(page.IntEditHigh->text().trimmed().toDouble(), 'f', 0));

    // isHidden tells whether the panel itself was hidden, so the answer holds even while the page
    // is not on the screen.
    const bool dilution = !page.FerrowinPanel->isHidden();
    static const char* const kHeadings[] = {"Container (Row, Col)", "SampleID",       "Events to Acquire",
                                            "Time to Acquire",      "Replicate",      "Mix Time",
                                            "Mix Speed",            "Dilution Factor", "Original Volume",
                                            "Auto Save FCS 2.0"};
    const double headingLeft[] = {0, 60, 150, 210, 260, 320, 360, 410, 470, 530};
    for (std::size_t i = 0; i < report.Headings.size(); ++i)
    {
        // The width runs to the next heading less a gap of 2: the first is 60 - 0 - 2 = 58 wide.
        // The last has no neighbour and takes 58 outright.
        report.Headings[i]->SetCaption(QString::fromLatin1(kHeadings[i]));
        // Each heading wraps within its column.
        const double width = i + 1 < report.Headings.size() ? headingLeft[i + 1] - headingLeft[i] - 2 : 58;
        report.Headings[i]->SetBounds(headingLeft[i], 14, width, 28);
        report.Headings[i]->Enabled = true;
    }
    report.Headings[7]->Enabled = report.Headings[8]->Enabled = dilution;
    // Without the two dilution columns the last heading moves from 530 to 410, into the place of
    // the first one left out.
    if (!dilution)
        report.Headings[9]->Left = report.Headings[7]->Left;

    // The containers in use: tubes 1 to 10, then the wells row by row, until all in use are listed.
    struct TLine
    {
        QString container;
        const TWell* well;
    };
    std::vector<TLine> tubes, wells;
    // Both searches stop once this many containers are found, so the rest of the plate is not
    // walked through.
    const int inUse = worklist.CountToAcquire();
    if (const TWellArray* plate = worklist.Plate.get())
    {
        for (int t = 1; t <= plate->TubeCount - 6 && int(tubes.size()) < inUse; ++t)
            if (const TTube* tube = plate->GetTube(t); tube && tube->Acquire)
                tubes.push_back({QStringLiteral("Tube(0, %1)").arg(t), tube});
        // Wells are listed row by row even when the acquisition order is by column.
        for (int r = 1; r <= plate->Rows && int(tubes.size() + wells.size()) < inUse; ++r)
            for (int c = 1; c <= plate->Columns && int(tubes.size() + wells.size()) < inUse; ++c)
                if (const TWell* well = plate->GetWell(r, c); well && well->Acquire)
                    wells.push_back({QStringLiteral("Well(%1, %2)").arg(r).arg(c), well});
    }
    // Returns one band number per line, counting the tubes first and then the wells. The joined
    // list below must keep that order.
    const std::vector<int> lineBands =
        WorklistLineBands(int(tubes.size()), int(wells.size()), report.TrovlanePage.PageLengthMm());
    // Adds bands until the last line's band exists: with four bands and a last number of 5, two
    // are added.
    while (!lineBands.empty() && int(bands.size()) <= lineBands.back())
        bands.push_back(report.TrovlanePage.AddChildBand(report.DetailBand1, kContinuationTop));

    std::vector<TLine> lines = tubes;
    lines.insert(lines.end(), wells.begin(), wells.end());
    double r = kFirstLine;
    int band = 0;
    double lastWidth = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        // The first line of a new band turns that band on, starts its page and sets the position
        // back to the top.
        if (lineBands[i] != band)
        {
            band = lineBands[i];
            bands[std::size_t(band)]->ForceNewPage = true;
            bands[std::size_t(band)]->Enabled = true;
            r = kContinuationTop;
        }
        TQRBand* target = bands[std::size_t(band)];
        const TWell& well = *lines[i].well;
        double last = 0;
        // Adds one label to the current line and records it for the next fill. The variable last
        // keeps its left edge, from which the final column and the separator are placed.
        auto add = [&](double left, const QString& text) {
            auto* label = target->Add<TQRLabel>();
            label->Font.setPointSizeF(kLinePoints);
            label->SetBounds(left, r, 0, 0);
            label->SetCaption(text);
            made.emplace_back(target, label);
            last = left;
        };
        add(0, lines[i].container);
        add(60, well.SampleID);
        add(150, QString::number(well.EventsToAcquire));
        add(210, QString::number(well.TimeToAcquire));
        add(260, well.Replicates == 1 ? QStringLiteral("No") : QString::number(well.Replicates));
        add(320, QString::number(well.MixTime));
        add(360, QString::number(well.MixSpeed));
        if (dilution)
        {
            add(410, Vcl::FloatToStr(well.DilutionFactor));
            add(470, Vcl::FloatToStr(well.OriginalVolume));
        }
        // The last column follows the one before it: 470 + 60 = 530 with the dilution columns, 360
        // + 60 = 420 without.
        add(last + 60, well.SaveFCS20 ? QStringLiteral("Yes") : QStringLiteral("No"));
        auto* separator = target->Add<TQRShape>();
        lastWidth = std::min(last + 260, target->Width());
        separator->SetBounds(0, r + 10, lastWidth, 1);
        made.emplace_back(target, separator);
        r += kLineStep;
        target->Height = std::max(target->Height, r);
    }

    // After the loop this is the band of the last line, or the first band when no container is in
    // use.
    TQRBand* lastBand = bands[std::size_t(band)];
    report.endline = lastBand->Add<TQRShape>();
    report.endline->PenWidth = 2;
    report.endline->PenStyle = Qt::DotLine;
    // A negative width means that no line was written; the closing line then spans the whole band.
    report.endline->SetBounds(0, r - 7, lastWidth < 0 ? lastBand->Width() : lastWidth, 1);
    report.endline->Enabled = true;
    lastBand->Height = std::max(lastBand->Height, r);

    report.AssayVersion->SetCaption(report.AssayName + QStringLiteral(" Version ") + report.VersionText);
    report.Company->SetCaption(report.CompanyName);
}

void InstallWorklistReportFill()
{
    // ProgramFill returns a reference to the stored fill function, so this assignment replaces it
    // for every worklist report.
    TFormTrovlanePrint::ProgramFill() = FillWorklistReport;
}
} // namespace Kelvara
