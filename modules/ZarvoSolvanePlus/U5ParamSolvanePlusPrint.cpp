/*
 * Lays out the report page from the window's current values and hands it to the inherited Run for
 * preview or print. PrintReport calls BuildReport each time, which empties the bands and fills
 * them again, so nothing of an earlier sample stays. The placing helpers take millimetres, convert
 * them through Px and add to the page header band, which covers nearly the whole page; only the
 * closing rule and text go to the footer. Items placed under a name are also kept in mItems, where
 * Item and Caption look them up until the next BuildReport.
 */
#include "U5ParamSolvanePlusPrint.h"

#include "U5ParamSolvanePlus.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "platform/ZarvoClock.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace SolvanePlus;

namespace
{
auto& Core() { return TZarvoCore::Instance().Table(); }

const char kHeader[] = "Comic Sans MS";
const char kInfo[] = "Courier New";
// The page's height taken by its header band, which holds every item at its place on the page; the sample
// band and the footer follow below.
constexpr double kPageMm = 250;
constexpr double kFooterMm = 4.5;

// A label the window does not have prints as empty text, so callers need no null test of their
// own.
QString Shown(const QLabel* label) { return label ? label->text().trimmed() : QString(); }
} // namespace

// Only a reference to the window is kept, so the window must outlive the report; it owns the
// report through FormPrint.
TForm5ParamSolvanePlusPrint::TForm5ParamSolvanePlusPrint(TA5ParamSolvanePlus& window) : mWindow(window)
{
    Report.ReportTitle = QString();
    Report.DocumentName = QStringLiteral("Zarvo SolvanePlus");
    Report.MarginsMm = QMarginsF(10, 10, 10, 10);
    // Set before the band heights, because Px multiplies by this zoom; a later change would leave
    // the bands at the old scale.
    Report.Zoom = 0.8;
    PageHeader->Height = Px(kPageMm);
    TitleBand->Height = 0;
    DetailBand->Height = Px(2.3);
    PageFooter->Height = Px(kFooterMm);
}

double TForm5ParamSolvanePlusPrint::Px(double mm) const
{
    return TQRUnits::MmToPixels(mm, Report.Zoom);
}

// Puts one text on the page and returns it, so that a caller can still change it, as BuildReport
// does with the colour of the plot titles.
TQRLabel* TForm5ParamSolvanePlusPrint::Place(const QString& name, double topMm, double leftMm, const QString& text,
                                             double points, bool bold, const char* family, TQRAlignment alignment)
{
    auto* label = PageHeader->Add<TQRLabel>();
    label->Font = QFont(QLatin1String(family));
    label->Font.setPointSizeF(points);
    label->Font.setBold(bold);
    label->Alignment = alignment;
    // A right-justified item keeps its right edge at leftMm.
    label->SetBounds(Px(leftMm), Px(topMm), 0, 0);
    label->SetCaption(text);
    // An unnamed text is printed but cannot be looked up. A name used twice leaves both texts on
    // the page, with only the later one in the map.
    if (!name.isEmpty())
        mItems[name] = label;
    return label;
}

void TForm5ParamSolvanePlusPrint::PlaceFrame(double topMm, double leftMm, double widthMm, double heightMm)
{
    auto* frame = PageHeader->Add<TQRShape>();
    frame->Shape = TQRShapeType::Rectangle;
    frame->SetBounds(Px(leftMm), Px(topMm), Px(widthMm), Px(heightMm));
}

void TForm5ParamSolvanePlusPrint::PlaceLine(double topMm, double leftMm, double widthMm)
{
    auto* line = PageHeader->Add<TQRShape>();
    line->Shape = TQRShapeType::HorLine;
    // The line is 2 pixels high and starts 1 pixel early, which centres it on topMm at any zoom.
    line->SetBounds(Px(leftMm), Px(topMm) - 1, Px(widthMm), 2);
}

TQRLabel* TForm5ParamSolvanePlusPrint::Item(const QString& name) const
{
    const auto found = mItems.find(name);
    return found == mItems.end() ? nullptr : found->second;
}

// An unknown name and an item with no text both give an empty string; use Item to tell them apart.
QString TForm5ParamSolvanePlusPrint::Caption(const QString& name) const
{
    const TQRLabel* label = Item(name);
    return label ? label->Caption() : QString();
}

// Prints whichever panel the plot shows at the moment. The curve is passed along for a dot plot
// only; a histogram passes null.
void TForm5ParamSolvanePlusPrint::PlacePlot(int plot, double leftMm)
{
    TA5ParamSolvanePlus::TPlot& p = mWindow.Plot(plot);
    auto* image = PageHeader->Add<TQRImage>();
    // The picture is stretched to a square of 57 mm whatever the size of the panel on screen.
    image->Stretch = true;
    // Below the plot's title and its gating caption, which printed over the plot's top ticks at 77.4 mm.
    image->SetBounds(Px(leftMm), Px(81.6), Px(57.0), Px(57.0));
    // The dots of a dot plot print with points of size 2.
    image->SetImage(p.HistogramShown() ? PlotImage(*p.Histo.Panel, nullptr) : PlotImage(*p.Dot.Panel, p.Dot.Curve.get()));
}

// Serves plots 2 and 3 only, as the window's result arrays are indexed by plot - 2. All heights
// are written for plot 2, and offsetMm moves the whole table down: the heading at 140.9 mm lands
// at 183.2 with an offset of 42.3.
void TForm5ParamSolvanePlusPrint::PlaceTable(int plot, double offsetMm)
{
    const QString P = QStringLiteral("LbP%1").arg(plot);
    QButtonGroup* group = plot == 2 ? mWindow.RadGrp2 : mWindow.RadGrp3;
    // checkedId() is -1 with nothing checked and 0 for "Not Gated", so only a real gate counts.
    const bool gated = group && group->checkedId() > 0;
    const QLabel* shown = mWindow.ResultsTable[std::size_t(plot - 2)];
    // The label's runnerText property is preferred; when it is missing or empty, the window
    // composes the text anew.
    QString results = shown ? shown->property("runnerText").toString() : QString();
    if (results.isEmpty())
        results = mWindow.ResultsText(plot);
    // The gated flag goes into the table because its headings, the gated count and the percentage
    // are taken from there.
    const TReportTable table = ReportTable(results, gated);
    const double o = offsetMm;
    Place(P + QStringLiteral("ResultsHeading"), 140.9 + o, 22.8, Shown(mWindow.ResultsCaption[std::size_t(plot - 2)]), 10,
          true);
    PlaceFrame(145.5 + o, 20.2, 173.3, 35.7);
    Place(QString(), 148.8 + o, 67.5, QStringLiteral("Count"), 9, true);
    Place(QString(), 148.8 + o, 91.3, QStringLiteral("Cells /mL"), 9, true);
    Place(P + QStringLiteral("perTotalHeading"), 148.8 + o, 118.4, table.PercentHeading, 9, true);
    Place(QString(), 148.8 + o, 145.5, QStringLiteral("x-Mean"), 9, true);
    Place(P + QStringLiteral("yMeanHeading"), 148.8 + o, 178.6, table.LastHeading, 9, true, "Arial",
          TQRAlignment::RightJustify);
    PlaceLine(153.1 + o, 20.2, 173.3);
    PlaceLine(174.0 + o, 20.2, 173.3);
    // The values right-justified under their headings' ends (the substitute fonts are wider than the design's:
    // the two means keep a column's width apart).
    static const char* const names[] = {"Heading", "Count", "Cellpml", "perTotal", "xMean", "yMean"};
    const double rights[] = {50.6, 77.5, 108.0, 136.0, 158.5, 178.6};
    // One height for each row: the loop below indexes it by row, so table.Rows must not hold more
    // than these four.
    const double tops[] = {154.1, 159.1, 164.0, 169.0};
    // Row r and column c give both place and name. For plot 3, r = 1 and c = 2 place
    // "LbP3Cellpml2" at 159.1 + 42.3 = 201.4 mm with its right edge at 108.0 mm. Only the first
    // column is bold.
    for (std::size_t r = 0; r < table.Rows.size(); ++r)
        for (std::size_t c = 0; c < 6; ++c)
            Place(P + QLatin1String(names[c]) + QString::number(r + 1), tops[r] + o, rights[c], table.Rows[r][c], 9,
                  c == 0, "Arial", TQRAlignment::RightJustify);
    const QLabel* caption =
        mWindow.findChild<QLabel*>(plot == 2 ? QStringLiteral("LabelPlot2Gated") : QStringLiteral("LabelPlot3Gated"));
    // The caption is the one the window shows under its results; without that label the line reads
    // just "Gated".
    Place(P + QStringLiteral("Gated"), 175.3 + o, 22.0,
          caption ? SingleAmpersands(caption->text()) : QStringLiteral("Gated"), 9, true);
    // The gated count and percentage reuse the right edges of the Count and percentage columns, so
    // they line up with the rows above.
    Place(P + QStringLiteral("GatedCount"), 175.3 + o, rights[1], table.GatedCount, 9, false, "Arial",
          TQRAlignment::RightJustify);
    Place(P + QStringLiteral("PercentTotal"), 175.3 + o, rights[3], table.GatedPercent, 9, false, "Arial",
          TQRAlignment::RightJustify);
    Place(QString(), 175.3 + o, 138.0, QStringLiteral("(% of All Events)"), 9);
}

void TForm5ParamSolvanePlusPrint::BuildReport()
{
    // The bands and the map are emptied together: the map's pointers refer to items in the bands
    // and must not outlast them.
    ClearBands();
    mItems.clear();
    TA5ParamSolvanePlus& w = mWindow;
    const TACommonZarvo* common = TACommonZarvo::Instance();

    // Page header: printing date, title, version, printing time and the rule under them.
    auto sysData = [this](TQRSysDataType data, double leftMm, TQRAlignment alignment, double points, bool bold) {
        auto* item = PageHeader->Add<TQRSysData>();
        item->Data = data;
        item->Alignment = alignment;
        item->Font = QFont(QLatin1String(kHeader));
        item->Font.setPointSizeF(points);
        item->Font.setBold(bold);
        item->SetBounds(Px(leftMm), 0, 0, 0);
        item->SetCaption(QString());
        return item;
    };
    sysData(TQRSysDataType::Date, 0, TQRAlignment::LeftJustify, 8, false);
    TQRSysData* title = sysData(TQRSysDataType::ReportTitle, 72.4, TQRAlignment::LeftJustify, 10, true);
    // The report's own title is left empty by the constructor, so the text is given here and set
    // as the caption too, replacing the empty one from sysData.
    title->Text = QStringLiteral("Zarvo SolvanePlus");
    title->SetCaption(title->Text);
    mItems[QStringLiteral("SolvanePlus_Title")] = title;
    Place(QStringLiteral("QRLabel1"), 0.3, 132.3,
          QStringLiteral("Version ") + (common ? common->VersionInfo.GetVersionText() : QString()), 8, false, kHeader);
    sysData(TQRSysDataType::Time, 187.5, TQRAlignment::RightJustify, 8, false);
    PlaceLine(5.0, 0, 195.9);

    // Information box.
    const bool acquiring = w.SessionOpen;
    // Without a sample number edit the page is made for sample 1.
    const int sample = w.EditSampleNo ? w.EditSampleNo->value() : 1;
    const QString sampleId = w.EditSampleID ? w.EditSampleID->text() : QString();
    const TReportSampleInfo info = SampleInfo(w, sample, sampleId, acquiring);
    PlaceFrame(19.8, 13.2, 182.7, 51.9);
    Place(QString(), 22.5, 15.2, QStringLiteral("Acquisition Date and Time: "), 10);
    Place(QString(), 28.1, 15.2, QStringLiteral("Analysis Date and Time: "), 10);
    QString acquired, analysed, serial;
    if (acquiring)
    {
        // With a session open the acquisition time is the clock's present time and the serial
        // number comes from the instrument, cut to 36 characters. No analysis time is placed, so
        // only its heading prints.
        acquired = ReportDateTime(QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds()));
        serial = THard::Instance() ? THard::Instance()->SerialNumber.left(36) : QString();
        Place(QStringLiteral("Current_Acq_Date_Time"), 22.5, 72.8, acquired, 10, false, kInfo);
    }
    else
    {
        // The stored data set's own keywords, 40 characters at most: one that cannot be read stays empty.
        auto keyword = [&w](const char* name) {
            char buffer[41] = {};
            // Here 0 means success. The function pointer is tested because the library may not
            // provide it, and a negative data set index is read as data set 0.
            if (!w.SessionHandle || !Core().ZarvoFCSSession_GetKeywordValue ||
                Core().ZarvoFCSSession_GetKeywordValue(w.SessionHandle, std::max(0, w.CurrentDataset), name, buffer, 40) != 0)
                return QString();
            // The length is bounded by the 40 characters asked for, so a value filling them all is
            // still read within the buffer.
            return QString::fromLatin1(buffer, int(qstrnlen(buffer, 40)));
        };
        // The parts are read separately, so one unreadable keyword still leaves the other on the
        // page.
        acquired = keyword("$DATE") + QLatin1Char(' ') + keyword("$ETIM");
        analysed = keyword("ZRV$ANALYSISDATE") + QLatin1Char(' ') + keyword("ZRV$ANALYSISTIME");
        serial = keyword("$CYTSN");
        Place(QStringLiteral("File_Acq_Date_Time"), 22.5, 74.4, acquired, 10);
        Place(QStringLiteral("File_Ana_Date_Time"), 28.1, 74.4, analysed, 10);
    }
    Place(QStringLiteral("Instrument_ID"), 33.4, 14.9, QStringLiteral("Instrument Serial Number: ") + serial, 10);
    Place(QStringLiteral("SolvanePlus_5_1"), 38.4, 14.9,
          QStringLiteral("Filename: ") + TADAQFormBase::MinimizePathName(w.DataFileName, 72), 10);
    Place(QStringLiteral("SolvanePlus_5_2"), 43.7, 14.9, SampleText(sample), 10);
    Place(QStringLiteral("SolvanePlus_5_3"), 48.6, 14.9, QStringLiteral("Sample ID: ") + sampleId, 10);
    Place(QStringLiteral("SolvanePlus_5_4"), 53.6, 14.9, QStringLiteral("User Login Name: ") + info.loginName, 10);
    // With no full name the item is still placed, empty, so a lookup of "SolvanePlus_5_5" finds
    // it. The worklist item below keeps the same rule.
    Place(QStringLiteral("SolvanePlus_5_5"), 58.9, 14.9,
          info.fullName.isEmpty() ? QString() : QStringLiteral("User Full Name: ") + info.fullName, 10);
    Place(QStringLiteral("SolvanePlus_5_6"), 63.8, 14.9,
          info.worklistName.isEmpty()
              ? QString()
              : QStringLiteral("Worklist File Name: ") + TADAQFormBase::MinimizePathName(info.worklistName, 65),
          10);

    // The plots: pictures first, their titles and gating over them.
    const double lefts[] = {7.9, 74.1, 139.9};
    // The pictures are 57 mm wide and do not touch: the first ends at 7.9 + 57 = 64.9 mm and the
    // second starts at 74.1.
    for (int n = 1; n <= 3; ++n)
        PlacePlot(n, lefts[n - 1]);
    const double titles[] = {33.1, 99.2, 165.0};
    for (int n = 1; n <= 3; ++n)
        Place(QString(), 73.8, titles[n - 1], QStringLiteral("Plot %1").arg(n), 11, true)->Color = QColor(0, 128, 0);
    // Plot 1 has no gating choice, so its item stays empty but can be looked up like those of
    // plots 2 and 3.
    Place(QStringLiteral("SolvanePlus_Gating1"), 77.9, 13.6, QString(), 9, true);
    auto gating = [](QButtonGroup* group) {
        // With nothing checked the id is -1, which is raised to 0 so that the caption is that of
        // the ungated choice.
        const int item = group ? group->checkedId() : 0;
        const QAbstractButton* button = group ? group->button(std::max(0, item)) : nullptr;
        return ReportGatingCaption(std::max(0, item), button ? button->text() : QString());
    };
    Place(QStringLiteral("SolvanePlus_Gating2"), 77.9, 81.4, gating(w.RadGrp2), 8, true);
    Place(QStringLiteral("SolvanePlus_Gating3"), 77.9, 146.2, gating(w.RadGrp3), 8, true);

    PlaceTable(2, 0);
    // The first table's frame ends at 145.5 + 35.7 = 181.2 mm and the second heading starts at
    // 183.2. The second frame ends at 223.5, above the flow information at 227.2, so a larger
    // offset has little room.
    PlaceTable(3, 42.3);

    // Flow information and cell count.
    Place(QString(), 227.2, 31.1, QStringLiteral("Flow Information"), 10, true);
    PlaceFrame(232.2, 30.4, 61.5, 21.2);
    // These headings are read from the window by object name; a missing one prints as nothing,
    // through Shown.
    const QLabel* volumeHeading = w.findChild<QLabel*>(QStringLiteral("Label13"));
    const QLabel* durationHeading = w.findChild<QLabel*>(QStringLiteral("Label14"));
    Place(QStringLiteral("SolvanePlus_4_1"), 234.5, 32.4,
          QStringLiteral("Flowrate: ") + Shown(w.LFlowrate) + QString::fromUtf8(" \xc2\xb5L/s"), 10);
    Place(QStringLiteral("SolvanePlus_4_2"), 240.1, 32.4,
          Shown(volumeHeading) + QLatin1Char(' ') + Shown(w.LVolume) + QString::fromUtf8(" \xc2\xb5L"), 10);
    Place(QStringLiteral("SolvanePlus_4_3"), 245.7, 32.4,
          Shown(durationHeading) + QStringLiteral("    ") + Shown(w.LDuration) + QStringLiteral(" m:s"), 10);
    Place(QString(), 227.2, 118.1, QStringLiteral("Cell Count"), 10, true);
    PlaceFrame(232.2, 117.4, 61.5, 19.8);
    Place(QStringLiteral("SolvanePlus_3_1"), 234.5, 119.4, QStringLiteral("Total Particles Count :"), 10);
    Place(QStringLiteral("SolvanePlus_3_2"), 240.1, 119.4, QString::fromUtf8("Total Particles per \xc2\xb5L :"), 10);
    Place(QStringLiteral("SolvanePlus_3_5"), 245.4, 119.4, QStringLiteral("Dilution Factor : "), 10);
    Place(QStringLiteral("SolvanePlus_3_3"), 234.5, 174.0, Shown(w.LTFSC), 10, false, "Arial", TQRAlignment::RightJustify);
    Place(QStringLiteral("SolvanePlus_3_4"), 240.1, 174.0, Shown(w.LFSC), 10, false, "Arial", TQRAlignment::RightJustify);
    Place(QStringLiteral("SolvanePlus_3_6"), 245.4, 174.0, w.EDilution ? w.EDilution->text() : QString(), 10, false,
          "Arial", TQRAlignment::RightJustify);

    // The reviewer's line for users with that right only.
    if (TQRLabel* review = AddReviewerLine(PageHeader, Px(132.3), Px(257.6)))
    {
        // The line arrives already made, so after the change of font Fit() has to size it again.
        review->Font = QFont(QLatin1String(kHeader));
        review->Font.setPointSizeF(8);
        review->Fit();
        mItems[QStringLiteral("lbReviewBy")] = review;
    }

    auto* rule = PageFooter->Add<TQRShape>();
    rule->SetBounds(0, 0, Px(195.9), 2);
    auto* footer = PageFooter->Add<TQRLabel>();
    footer->Font = QFont(QLatin1String(kHeader));
    footer->Font.setPointSizeF(8);
    // Starts at pixel 3, just below the rule, which takes the first 2 pixels of the footer.
    footer->SetBounds(0, 3, 0, 0);
    footer->SetCaption(FooterText);
}

bool TForm5ParamSolvanePlusPrint::PrintReport(bool preview)
{
    BuildReport();
    return Run(&mWindow, preview, mWindow.EngineHandle, QString());
}
