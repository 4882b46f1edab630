/*
 * Builds a one-page report from the live state of a TADrevane window and hands it to the report
 * engine for preview or printing. BuildReport empties the bands and refills them, placing header,
 * sample information, plot pictures, results, counts and flow values at fixed coordinates. Most
 * content is read from the window's own controls and its ResultsTable, so the page shows what the
 * window holds at that moment; totals and volume come from the engine, and keywords come from the
 * open data file. The plot mode decides which pictures appear and where, while the visibility of
 * the window's result panels decides which table blocks and rules are drawn.
 */
#include "UDrevanePrint.h"

#include "UDrevane.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclCanvas.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace
{
auto& Core() { return TZarvoCore::Instance().Table(); }

// Font and alignment are set before the caption because callers read the label's Left and Width
// straight after this returns, to place or shrink text.
TQRLabel* Text(TQRBand* band, double left, double top, const QString& text, const char* family, double points,
               bool bold = false, TQRAlignment alignment = TQRAlignment::LeftJustify)
{
    auto* label = band->Add<TQRLabel>();
    label->Font = QFont(QLatin1String(family));
    label->Font.setPointSizeF(points);
    label->Font.setBold(bold);
    label->Alignment = alignment;
    // A right-justified label keeps its right edge at `left`.
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(text);
    return label;
}

TQRShape* Line(TQRBand* band, double left, double top, double width)
{
    auto* line = band->Add<TQRShape>();
    line->Shape = TQRShapeType::HorLine;
    line->SetBounds(left, top, width, 2);
    return line;
}

TQRShape* Frame(TQRBand* band, double left, double top, double width, double height)
{
    auto* frame = band->Add<TQRShape>();
    frame->Shape = TQRShapeType::Rectangle;
    frame->SetBounds(left, top, width, height);
    return frame;
}

const char kTable[] = "Microsoft Sans Serif";
const char kSample[] = "Courier New";
const char kHeader[] = "Comic Sans MS";
} // namespace

// Holds a reference to the window, so the window must outlive this form. The header height of 22
// leaves room for the rule at 17, which is 2 high, and the empty title band lets the body start
// right below the header.
TFormDrevanePrint::TFormDrevanePrint(TADrevane& window) : mWindow(window)
{
    Report.ReportTitle = QStringLiteral("Zarvo Drevane ");
    Report.DocumentName = QStringLiteral("Zarvo Drevane");
    Report.MarginsMm = QMarginsF(10, 10, 10, 10);
    // The design's page: its positions fit one letter page at full size.
    Report.Zoom = 1.0;
    PageHeader->Height = 22;
    TitleBand->Height = 0;
    PageFooter->Height = 18;
}

// The printer dialog is a step of its own: PrintReport does not call it.
bool TFormDrevanePrint::ConfirmPrinter() { return Report.PrinterSetup(&mWindow); }

void TFormDrevanePrint::BuildReport()
{
    // The bands persist between runs, so without this a second preview or print would add its
    // items on top of the first ones.
    ClearBands();
    TACommonZarvo* common = TACommonZarvo::Instance();
    const QString version = common ? common->VersionInfo.GetVersionText() : QString();
    // Page header: date, title, version, time and the rule; footer: a rule and the fixed text.
    auto* date = PageHeader->Add<TQRSysData>();
    date->Data = TQRSysDataType::Date;
    date->Font = QFont(QLatin1String(kHeader));
    date->Font.setPointSizeF(8);
    date->SetBounds(4, 0, 0, 0);
    date->SetCaption(QString());
    auto* title = PageHeader->Add<TQRSysData>();
    title->Data = TQRSysDataType::ReportTitle;
    title->Font = QFont(QLatin1String(kHeader));
    title->Font.setPointSizeF(10);
    title->Font.setBold(true);
    title->SetBounds(251, 0, 0, 0);
    title->SetCaption(QString());
    Text(PageHeader, 392, 1, QStringLiteral("Version ") + version, kHeader, 8);
    auto* time = PageHeader->Add<TQRSysData>();
    time->Data = TQRSysDataType::Time;
    time->Alignment = TQRAlignment::RightJustify;
    time->Font = QFont(QLatin1String(kHeader));
    time->Font.setPointSizeF(8);
    time->SetBounds(600, 0, 0, 0);
    time->SetCaption(QString());
    Line(PageHeader, 33, 17, 567);
    Line(PageFooter, 33, 0, 567);
    Text(PageFooter, 33, 3, FooterText, kHeader, 8);

    TQRBand* body = DetailBand;
    body->Height = 800;
    const int mode = mWindow.DrevaneMode();
    const ZarvoHandle engine = mWindow.EngineHandle;

    // Sample information.
    Frame(body, 33, 8, 564, 132);
    // Chooses the source of date and serial number: an open acquisition takes the current time and
    // the connected instrument, otherwise both come from the stored data set.
    const bool acquisition = mWindow.SessionOpen;
    // CurrentDataset counts from zero and is negative when none is selected: 3 prints as sample 4,
    // while -1 falls back to the number in the sample field.
    const TReportSampleInfo info =
        SampleInfo(mWindow, mWindow.CurrentDataset >= 0 ? mWindow.CurrentDataset + 1 : mWindow.EditSampleNo->value(),
                   mWindow.EditSampleID ? mWindow.EditSampleID->text() : QString(), acquisition);
    // Kept so that the value can start after it: with a width of 190 the value goes to 36 + 190 +
    // 2 = 228 instead of the default 216.
    TQRLabel* whenLabel = Text(body, 36, 10, QStringLiteral("Acquisition Date and Time: "), kSample, 10);
    QString when, serial;
    if (acquisition)
    {
        when = ReportDateTime(QDateTime::currentDateTime());
        serial = THard::Instance() ? THard::Instance()->SerialNumber.left(36) : QString();
    }
    else
    {
        // A stored data set prints its own keywords: 40 characters at most, a longer value leaves its part empty.
        auto keyword = [this](const char* name) {
            // One byte more than the 40 passed as the limit, and zero-filled, so the text stays
            // terminated at full length and is empty when the lookup fails.
            char buffer[41] = {};
            // The session and the table entry are tested before the call, and only a return of 0
            // counts as found. Without a selected data set the first one is read.
            const bool found = mWindow.SessionHandle && Core().ZarvoFCSSession_GetKeywordValue &&
                               Core().ZarvoFCSSession_GetKeywordValue(mWindow.SessionHandle, std::max(0, mWindow.CurrentDataset),
                                                                      name, buffer, 40) == 0;
            return Drevane::ReportKeyword(QByteArray(buffer), found);
        };
        when = keyword("$DATE") + QLatin1Char(' ') + keyword("$ETIM");
        serial = keyword("$CYTSN");
    }
    // The substitute of the design's font is wider: the value keeps clear of its caption.
    Text(body, std::max(216.0, whenLabel->Left + whenLabel->Width + 2), 10, when, kSample, 10);
    Text(body, 36, 26, QStringLiteral("Instrument Serial Number: ") + serial, kSample, 10);
    Text(body, 35, 40, QStringLiteral("Filename: ") + TADAQFormBase::MinimizePathName(mWindow.DataFileName, 72), kSample, 10);
    Text(body, 36, 57, SampleText(mWindow.CurrentDataset >= 0 ? mWindow.CurrentDataset + 1 : mWindow.EditSampleNo->value()),
         kSample, 10);
    Text(body, 36, 74, QStringLiteral("Sample ID: ") + info.sampleId, kSample, 10);
    Text(body, 36, 90, QStringLiteral("User Login Name: ") + info.loginName, kSample, 10);
    // A missing name leaves its row blank; the rows below have fixed tops and do not move up.
    Text(body, 36, 107, info.fullName.isEmpty() ? QString() : QStringLiteral("User Full Name: ") + info.fullName, kSample, 10);
    Text(body, 36, 124,
         info.worklistName.isEmpty() ? QString()
                                     : QStringLiteral("Worklist File Name: ") + TADAQFormBase::MinimizePathName(info.worklistName, 65),
         kSample, 10);

    // Plot pictures by mode.
    Pictures = Drevane::ReportPictures(mode);
    auto picture = [this](int n, double left, double top) {
        TPlotStructure& plot = mWindow.Plots[n];
        auto* image = DetailBand->Add<TQRImage>();
        image->Stretch = true;
        image->SetBounds(left, top, 200, 200);
        // The panel's caption stays as it is.
        image->SetImage(PlotImage(plot));
    };
    // A non-empty tooltip is printed in preference to the label's own text. The top of 345 puts
    // the line just under the pictures, which start at 144 and are 200 high.
    auto gateLabel = [&](int n, double left) {
        auto* label = Text(body, left, 345, mWindow.Plots[n].GatedByLabel->toolTip().isEmpty()
                                                ? mWindow.Plots[n].GatedByLabel->text()
                                                : mWindow.Plots[n].GatedByLabel->toolTip(),
                           "Arial", 7);
        label->Color = QColor(0, 128, 0);
        return label;
    };
    picture(1, Pictures.plot1, 145);
    picture(2, Pictures.plot2, 144);
    gateLabel(2, Pictures.plot2);
    if (Pictures.plot3On)
    {
        picture(3, Pictures.plot3, 144);
        gateLabel(3, Pictures.plot3);
    }

    // The results table, copied from the window.
    Text(body, 41, 363, QStringLiteral(" Apoptosis Analysis Results "), kTable, 9, true);
    Frame(body, 53, 380, 548, 260);
    // Right edges of the five value columns, since their labels are right-justified; the row
    // labels start at 62 on the left.
    const std::array<double, 5> rights = {250, 341, 423, 502, 578};
    auto table = [&](int plot, double headerTop, std::array<double, 6> rowTops) {
        const QList<QStringList> rows = mWindow.ResultsTable(plot);
        if (rows.isEmpty())
            return;
        const QStringList& head = rows[0];
        // The first two headings are fixed here; the other three follow the window's row 0, and
        // value() gives an empty heading if that row is short.
        const std::array<QString, 5> headers = {QStringLiteral("Count"), QStringLiteral("Cells /mL"), head.value(3),
                                                head.value(4), head.value(5)};
        for (int c = 0; c < 5; ++c)
            Text(body, rights[size_t(c)], headerTop, headers[size_t(c)], kTable, 9, true, TQRAlignment::RightJustify);
        // Row 0 holds the headings, so row r uses rowTops[r - 1]: for plot 2, row 1 prints at 406
        // and row 6 at 491. The limit of 6 matches the size of rowTops.
        for (int r = 1; r < rows.size() && r <= 6; ++r)
        {
            const QStringList& row = rows[r];
            // A long row label ("Late Apoptotic/Dead (UR)") keeps clear of the count column.
            TQRLabel* label = Text(body, 62, rowTops[size_t(r - 1)], row.value(0), kTable, 9, true);
            // The limit is 250 - 40 = 210, so a label starting at 62 may be 148 wide before it
            // drops to 8 points. Fit must follow the font change to renew the size.
            if (label->Left + label->Width > rights[0] - 40)
            {
                label->Font.setPointSizeF(8);
                label->Fit();
            }
            for (int c = 0; c < 5; ++c)
                Text(body, rights[size_t(c)], rowTops[size_t(r - 1)], row.value(c + 1).trimmed(), kTable, 9, false,
                     TQRAlignment::RightJustify);
        }
    };
    table(2, 386, {406, 423, 439, 456, 474, 491});
    Line(body, 53, 402, 548);
    // The line before the X+ row only under a quadrant marker's rows.
    if (!mWindow.GBHideP2Stats->isVisibleTo(mWindow.gbAnalysisResults))
        Line(body, 53, 472, 548);
    // isVisibleTo asks whether the panel would show if the results box did, so the answer does not
    // depend on the box itself being on screen.
    const bool plot3Block = mWindow.GBResultsP3_QuadStat->isVisibleTo(mWindow.gbAnalysisResults);
    Plot3LineBeforeXPlus = plot3Block && !mWindow.GBHideP3Stats->isVisibleTo(mWindow.gbAnalysisResults);
    if (plot3Block)
    {
        Line(body, 53, 510, 548);
        table(3, 516, {536, 553, 569, 586, 604, 621});
        Line(body, 53, 532, 548);
        // Falls between the fourth row at 586 and the fifth at 604, as 472 does in the upper
        // block.
        if (Plot3LineBeforeXPlus)
            Line(body, 53, 602, 548);
    }

    // Particle count and flow information.
    const int32_t total = engine ? Core().Zarvo13_GetNumEvents(engine) : 0;
    // Without an engine both total and volume are 0, and the zero volume keeps the division below
    // from running. With 5000 particles in 25 µL the line reads 200.0.
    const float volume = engine ? Core().ZarvoAssayEngine_CalculateFlowVolume(engine) : 0;
    Text(body, 41, 649, QStringLiteral("Particle Count"), kTable, 9, true);
    Frame(body, 53, 665, 144, 58);
    Text(body, 62, 670, QStringLiteral("Particles Count : ") + QString::number(total), kTable, 9);
    Text(body, 62, 687,
         QStringLiteral("Particles per µL : ") + (volume > 0 ? QString::number(total / volume, 'f', 1) : QStringLiteral("0.0")),
         kTable, 9);
    // Flow values are copied as the window displays them, not recomputed from the engine volume
    // used above; a null label leaves only the caption and unit.
    auto text = [](QLabel* label) { return label ? label->text().trimmed() : QString(); };
    Text(body, 229, 649, QStringLiteral("Flow Information"), kTable, 9, true);
    Frame(body, 241, 665, 144, 58);
    Text(body, 250, 670, QStringLiteral("Flowrate : ") + text(mWindow.LFlowrate) + QStringLiteral(" µL/s"), kTable, 9);
    Text(body, 250, 687, QStringLiteral("Volume : ") + text(mWindow.LVolume) + QStringLiteral(" µL"), kTable, 9);
    Text(body, 250, 704, QStringLiteral("Duration : ") + text(mWindow.LDuration) + QStringLiteral(" m:s"), kTable, 9);
    // Falls back to 2 when the engine table lacks the function. The signature line is printed only
    // if the permission call exists and grants attribute 64.
    const int rights64 = Core().GetAccessRights ? Core().GetAccessRights() : 2;
    if (Core().GetUserAttributePermission && Core().GetUserAttributePermission(rights64, 64))
        Text(body, 407, 723, QStringLiteral("Reviewed by:__________________________"), kHeader, 8);
}

// Rebuilds the page on each call, so a print after a preview picks up changes made in the window
// in between.
bool TFormDrevanePrint::PrintReport(bool preview)
{
    BuildReport();
    // No log line: this report writes none after printing.
    return Run(&mWindow, preview, mWindow.EngineHandle, QString());
}
