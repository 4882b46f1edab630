/*
 * Lays out and prints the eight-plot window's report on bands: page header, title block, detail
 * with continuation bands, and page footer. BeginReport has to come first, as it clears the
 * controls of the last print, fills header, footer and title block and returns the sample details.
 * Detail content can then be added, with FillPrintGrid and PaintGrid turning a statistics table
 * into pictures slice by slice and PlotImage copying a plot. Run comes last and previews or prints
 * what the bands hold. The main bands are created once and reused, so controls on them last only
 * until the next ClearBands.
 */
#include "TEightPlotReport.h"

#include "TAEightPlotForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "app/TModuleStart.h"
#include "platform/ZarvoClock.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclCanvas.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSpinBox>
#include <QPainter>

#include <cmath>

namespace
{
// Reads up to a NUL but no further than 51 bytes, the size of the buffers SampleInfo hands to the
// engine; a smaller array must contain its NUL.
QString Text(const char* buffer) { return QString::fromLatin1(buffer, int(qstrnlen(buffer, 51))); }
} // namespace

TQRLabel* TEightPlotReport::Label(TQRBand* band, double left, double top, const QString& text, double points, bool bold)
{
    auto* label = band->Add<TQRLabel>();
    label->Font.setPointSizeF(points);
    label->Font.setBold(bold);
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(text);
    return label;
}

TEightPlotReport::TEightPlotReport()
{
    Report.MarginsMm = QMarginsF(4.0, 10, 4.0, 1.5);
    Report.Zoom = 0.8;
    Report.FirstPageHeader = true;
    Report.LastPageFooter = true;
    PageHeader = Report.AddBand(TQRBandType::PageHeader, 10 + 8);
    TitleBand = Report.AddBand(TQRBandType::Title, 70 + 12);
    DetailBand = Report.AddBand(TQRBandType::Detail, 10);
    PageFooter = Report.AddBand(TQRBandType::PageFooter, 16);
}

TEightPlotReport::~TEightPlotReport() = default;

QString TEightPlotReport::SampleText(int number)
{
    return QStringLiteral("Sample: #") + TADAQFormBase::IntToStr4(number);
}

QString TEightPlotReport::ReportDateTime(const QDateTime& when)
{
    // The C locale keeps the month's short name English whatever the system language; the time is
    // in 24-hour form.
    return QLocale::c().toString(when.date(), QStringLiteral("dd-MMM-yyyy")).toUpper() + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("hh:mm:ss"));
}

// Collects the title block's values. While acquiring, the acquisition time is now, the analysis
// time stays empty and the serial number comes from THard if it has an instance. For stored data
// the engine supplies the acquisition time and serial number, and now is the analysis time. Engine
// calls are skipped when there is no engine or the table lacks the function.
TReportSampleInfo TEightPlotReport::SampleInfo(const TADAQFormBase& form, int sampleNumber, const QString& sampleId,
                                               bool acquiring)
{
    auto& core = TZarvoCore::Instance().Table();
    TReportSampleInfo info;
    char acqDate[51] = {}, acqTime[51] = {}, anaDate[51] = {}, anaTime[51] = {}, serial[51] = {};
    if (form.EngineHandle && core.ZarvoAssayEngine_PrintSampleInformation)
        core.ZarvoAssayEngine_PrintSampleInformation(form.EngineHandle, acqDate, acqTime, anaDate, anaTime, serial);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds());
    if (acquiring)
    {
        info.acquisitionDateTime = ReportDateTime(now);
        info.serialNumber = THard::Instance() ? THard::Instance()->SerialNumber : Text(serial);
    }
    else
    {
        info.acquisitionDateTime = Text(acqDate) + QLatin1Char(' ') + Text(acqTime);
        // The analysis is now: the date in the report's upper-case form.
        info.analysisDateTime = ReportDateTime(now);
        info.serialNumber = Text(serial);
    }
    info.sampleNumber = TADAQFormBase::IntToStr4(sampleNumber);
    info.sampleId = sampleId;
    char buffer[256] = {};
    if (form.EngineHandle && core.ZarvoAssayEngine_GetUserLoginName)
        core.ZarvoAssayEngine_GetUserLoginName(form.EngineHandle, buffer, 255);
    info.loginName = QString::fromLatin1(buffer);
    const int rights = core.GetAccessRights ? core.GetAccessRights() : 2;
    // The full name is read only with user permission 32; otherwise it stays empty and
    // BuildTitleBlock prints a blank in its place.
    if (core.GetUserAttributePermission && core.GetUserAttributePermission(rights, 32) && form.EngineHandle &&
        core.ZarvoAssayEngine_GetUserFullName)
    {
        char full[256] = {};
        core.ZarvoAssayEngine_GetUserFullName(form.EngineHandle, full, 255);
        info.fullName = QString::fromLatin1(full);
    }
    info.fileName = form.DataFileName;
    char worklist[1025] = {};
    if (form.EngineHandle && core.ZarvoAssayEngine_GetWorklistFileName &&
        core.ZarvoAssayEngine_GetWorklistFileName(form.EngineHandle, worklist, 1024) == 0)
        info.worklistName = QString::fromLatin1(worklist);
    return info;
}

// Continuation bands are emptied and disabled but stay in the chain, where ContinuationBand finds
// them again. Left enabled, the bands of an earlier, longer report would still count as in use.
void TEightPlotReport::ClearBands()
{
    TitleBand->FreeControls();
    DetailBand->FreeControls();
    for (TQRBand* band = DetailBand->ChildBand(); band; band = band->ChildBand())
    {
        band->FreeControls();
        band->Enabled = false;
        band->ForceNewPage = false;
    }
    PageHeader->FreeControls();
    PageFooter->FreeControls();
}

void TEightPlotReport::BuildPageHeader(const QString& title, const QString& versionText)
{
    const double width = PageHeader->Width();
    auto* date = PageHeader->Add<TQRSysData>();
    date->Data = TQRSysDataType::Date;
    date->Font.setPointSizeF(7);
    date->SetBounds(5, 0, 0, 0);
    date->SetCaption(QString());
    auto* name = Label(PageHeader, 0, 0, title, 8, true);
    auto* version = Label(PageHeader, 0, 1, QStringLiteral("Version ") + versionText, 7);
    // Title and version are centred as one piece: with a width of 560 and labels 100 and 50 wide,
    // both is 155, the title starts at 202.5 and the version at 307.5.
    const double both = name->Width + 5 + version->Width;
    name->Left = (width - both) / 2;
    version->Left = name->Left + name->Width + 5;
    auto* time = PageHeader->Add<TQRSysData>();
    time->Data = TQRSysDataType::Time;
    time->Alignment = TQRAlignment::RightJustify;
    time->Font.setPointSizeF(7);
    time->SetBounds(width, 0, 0, 0);
    time->SetCaption(QString());
    auto* line = PageHeader->Add<TQRShape>();
    line->SetBounds(5, 12, width - 5, 4);

    auto* rule = PageFooter->Add<TQRShape>();
    rule->SetBounds(5, 0, PageFooter->Width() - 5, 4);
    Label(PageFooter, 5, 4, FooterText, 7);
    auto* page = PageFooter->Add<TQRSysData>();
    page->Data = TQRSysDataType::PageNumber;
    page->Alignment = TQRAlignment::RightJustify;
    page->Font.setPointSizeF(7);
    page->Text = QStringLiteral("Page ");
    page->SetBounds(PageFooter->Width(), 4, 0, 0);
    // Room for the number the print puts behind the text.
    page->SetCaption(QStringLiteral("Page 000"));
}

// Clearing comes before building, since the build methods only add controls and a second report
// would print over the first. The details returned carry the sample number and file name that
// ContinuationBand asks for.
TReportSampleInfo TEightPlotReport::BeginReport(const TAEightPlotForm& form, const QString& title)
{
    ClearBands();
    const TACommonZarvo* common = TACommonZarvo::Instance();
    BuildPageHeader(title, common ? common->VersionInfo.GetVersionText() : QString());
    const int sampleNumber = form.EditSampleNo ? form.EditSampleNo->value() : 1;
    const QString sampleId = form.EditSampleID ? form.EditSampleID->text() : QString();
    // A current dataset takes precedence over the edit box and counts from 0, so dataset 0 is
    // sample 1.
    const TReportSampleInfo info =
        SampleInfo(form, form.CurrentDataset >= 0 ? form.CurrentDataset + 1 : sampleNumber, sampleId,
                   !(form.IsAnalysisMode() || form.AnalysisFileOpen));
    BuildTitleBlock(info);
    return info;
}

// Adds the line only with user permission 64 and gives null otherwise, so the result must be
// checked before use.
TQRLabel* TEightPlotReport::AddReviewerLine(TQRBand* band, double left, double top)
{
    auto& core = TZarvoCore::Instance().Table();
    const int rights = core.GetAccessRights ? core.GetAccessRights() : 2;
    if (core.GetUserAttributePermission && core.GetUserAttributePermission(rights, 64))
        return Label(band, left, top, QStringLiteral("Reviewed by:__________________________"), 7);
    return nullptr;
}

// Two columns start at 10 and 280, with rows 9 units apart. A missing full name or worklist gives
// an empty caption in its fixed place, so no other row moves.
void TEightPlotReport::BuildTitleBlock(const TReportSampleInfo& info)
{
    auto* frame = TitleBand->Add<TQRShape>();
    frame->Shape = TQRShapeType::Rectangle;
    frame->SetBounds(5, 1, TitleBand->Width() - 5, 77);
    const double p = 7;
    Label(TitleBand, 10, 5, QStringLiteral("Acquisition Date and Time: "), p);
    Label(TitleBand, 120, 5, info.acquisitionDateTime, p);
    Label(TitleBand, 280, 5, QStringLiteral("Analysis Date and Time: "), p);
    Label(TitleBand, 380, 5, info.analysisDateTime, p);
    Label(TitleBand, 10, 14, QStringLiteral("Instrument Serial Number: ") + info.serialNumber, p);
    Label(TitleBand, 10, 23, QStringLiteral("Sample: #") + info.sampleNumber, p);
    Label(TitleBand, 280, 23, QStringLiteral("Sample ID: ") + info.sampleId, p);
    Label(TitleBand, 10, 32, QStringLiteral("User Login Name: ") + info.loginName, p);
    Label(TitleBand, 280, 32, info.fullName.isEmpty() ? QString() : QStringLiteral("User Full Name: ") + info.fullName, p);
    Label(TitleBand, 10, 41, QStringLiteral("Filename: ") + TADAQFormBase::MinimizePathName(info.fileName, 72), p);
    Label(TitleBand, 10, 50,
          info.worklistName.isEmpty()
              ? QString()
              : QStringLiteral("Worklist File Name: ") + TADAQFormBase::MinimizePathName(info.worklistName, 65),
          p);
}

TQRBand* TEightPlotReport::ContinuationBand(const QString& sampleNumber, const QString& fileName)
{
    // A disabled band left by an earlier print is taken again; otherwise the chain grows.
    TQRBand* band = DetailBand->ChildBand();
    // Bands are enabled from the front, so the first disabled one is the next free page; after
    // ClearBands that is the first child.
    while (band && band->Enabled)
        band = band->ChildBand();
    if (!band)
        band = Report.AddChildBand(DetailBand, 10);
    band->Enabled = true;
    band->ForceNewPage = true;
    // A reused band may still have the height of its earlier print.
    band->Height = 10;
    auto* line = band->Add<TQRShape>();
    line->SetBounds(5, 15, band->Width() - 5, 4);
    Label(band, 8, 7, QStringLiteral("Sample: #") + sampleNumber, 7);
    Label(band, 80, 7, QStringLiteral("Filename: ") + TADAQFormBase::MinimizePathName(fileName, 72), 7);
    return band;
}

// Breaks at a blank at or before columns, or just after a hyphen, whichever lies furthest right.
// "x-Geo. Mean" with 7 columns is cut at 6 and gives "x-Geo." and "Mean". A word with no break in
// reach is left whole, so a line can be longer than columns.
QStringList TEightPlotReport::WrapHeader(const QString& text, int columns)
{
    QStringList lines;
    QString rest = text;
    while (rest.size() > columns)
    {
        int cut = -1;
        for (int i = std::min<int>(columns, int(rest.size()) - 1); i > 0; --i)
            if (rest[i] == QLatin1Char(' ') || rest[i] == QLatin1Char('\t') || rest[i - 1] == QLatin1Char('-'))
            {
                cut = i;
                break;
            }
        if (cut <= 0)
            break;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    lines << rest;
    return lines;
}

// Takes as many rows of the grid as fit, starting at first, with the header repeated on top of
// each slice. The next slice starts at nextRow, and the grid is done when that reaches its size.
// If not even one row fits, nextRow is the start row again, so h has to leave room for one.
TGridSlice TEightPlotReport::FillPrintGrid(const TReportGrid& grid, bool histogram, int h, int first)
{
    TGridSlice slice;
    if (grid.empty())
        return slice;
    constexpr int kRow = 17, kLine = 1;
    // For h = 100 the limit is 148; a single-line header uses 18 and each single-line row 18, so 7
    // rows fit and end at 144.
    const int limit = int(std::lround(h * 1.48));
    QStringList header = grid.front();
    // Drops the four blank columns that pad a histogram's row to 13 cells.
    if (histogram && header.size() > 9)
        header = header.mid(0, 9);
    int headerHeight = kRow;
    for (QString& text : header)
    {
        // Texts up to 7 characters are not wrapped, 8 to 12 aim at lines of 7 and longer ones at
        // lines of 13.
        const int columns = text.size() > 12 ? 13 : text.size() > 7 ? 7 : 0;
        if (columns)
        {
            const QStringList lines = WrapHeader(text, columns);
            if (lines.size() > 1)
                headerHeight = 30;
            text = lines.join(QLatin1Char('\n'));
        }
    }
    slice.rows.push_back(header);
    slice.rowHeights.push_back(headerHeight);
    int running = headerHeight + kLine;
    int row = std::max(1, first);
    for (; row < int(grid.size()); ++row)
    {
        QStringList cells = grid[size_t(row)];
        if (histogram && cells.size() > 9)
            cells = cells.mid(0, 9);
        int height = kRow;
        for (int c = 0; c < cells.size(); ++c)
        {
            if (c == 0)
            {
                // A name of 21 characters still stays on one line; from 22 on it is wrapped at 20.
                if (cells[0].size() > 21)
                {
                    const QStringList lines = WrapHeader(cells[0], 20);
                    if (lines.size() > 1)
                        height = 30;
                    cells[0] = lines.join(QLatin1Char('\n'));
                }
            }
            else
                cells[c] += QLatin1Char(' ');
        }
        if (running + height + kLine > limit)
            break;
        running += height + kLine;
        slice.rows.push_back(cells);
        slice.rowHeights.push_back(height);
    }
    slice.nextRow = row;
    // Widths follow the bold header alone, since PaintGrid draws row 0 bold; the cells below do
    // not widen a column. A header whose widest line measures 40 gets 40 + 1 + 10 = 51, and the
    // name column is fixed at 68.
    QFont bold;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    slice.widths.assign(size_t(header.size()), 0);
    slice.width = 5;
    for (int c = 0; c < header.size(); ++c)
    {
        int w = 68;
        if (c > 0)
        {
            int text = 0;
            for (const QString& part : header[c].split(QLatin1Char('\n')))
                text = std::max(text, metrics.horizontalAdvance(part));
            w = text + kLine + 10;
        }
        slice.widths[size_t(c)] = w;
        slice.width += w;
    }
    slice.height = running + 1;
    return slice;
}

// A picture, not pixels: the grid's texts stay texts in a PDF and sharp on paper.
QPicture TEightPlotReport::PaintGrid(const TGridSlice& slice)
{
    const QRect bounds(0, 0, std::max(1, slice.width), std::max(1, slice.height));
    QPicture picture;
    QPainter painter(&picture);
    painter.fillRect(bounds, Qt::white);
    // Sized in the picture's own pixels (7 points on a 96-dpi screen): a point size would be taken to the
    // printer's resolution and then scaled with the picture a second time.
    QFont font = painter.font();
    font.setPixelSize(9);
    int y = 0;
    for (size_t r = 0; r < slice.rows.size(); ++r)
    {
        int x = 0;
        font.setBold(r == 0);
        painter.setFont(font);
        for (int c = 0; c < slice.rows[r].size() && c < int(slice.widths.size()); ++c)
        {
            const QRect cell(x, y, slice.widths[size_t(c)], slice.rowHeights[r]);
            painter.setPen(Qt::lightGray);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const int align = r == 0 ? Qt::AlignCenter | Qt::TextWordWrap
                              : c == 0 ? Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap
                                       : Qt::AlignRight | Qt::AlignVCenter;
            painter.drawText(cell.adjusted(2, 2, -2, 0), align, slice.rows[r][c]);
            x += slice.widths[size_t(c)];
        }
        // The 1 is FillPrintGrid's kLine; the two must stay equal or the rows no longer match the
        // slice's height.
        y += slice.rowHeights[r] + 1;
    }
    painter.end();
    picture.setBoundingRect(bounds);
    return picture;
}

QImage TEightPlotReport::PlotImage(TPlotStructure& plot)
{
    return PlotImage(*plot.BasePlot, plot.Curve.get());
}

QImage TEightPlotReport::PlotImage(TKrelSystemeAxe32& panel, TKrelCourbe32* dots)
{
    // The dot size is changed on the live curve for the drawing only, so it is noted here and put
    // back at the end.
    const uint8_t size = dots ? dots->Marker.Size : 0;
    if (dots)
        dots->Marker.Size = 2;
    // Drawn at twice the panel's size, as the metafile copy would print it.
    const int w = std::max(1, panel.width()), h = std::max(1, panel.height());
    QImage picture(2 * w, 2 * h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        Vcl::TCanvas canvas(painter);
        panel.DrawPlotToMetafile({0, 0, 2 * w, 2 * h}, canvas);
    }
    panel.Resize();
    if (dots)
        dots->Marker.Size = size;
    return picture;
}

// Gives true after a preview or a finished print, false when the setup is cancelled or printing
// fails. LastLogLine is filled only after a finished print, so after a preview it is empty.
bool TEightPlotReport::Run(QWidget* parent, bool preview, ZarvoHandle engine, const QString& logLine)
{
    LastLogLine.clear();
    auto& core = TZarvoCore::Instance().Table();
    bool printed = false;
    Report.OnAfterPrint = [&printed] { printed = true; };
    if (preview)
    {
        // Modal through the dialog seam: nothing waits on a preview window.
        Report.Preview(parent);
        return true;
    }
    // Cancelling the setup is not treated as a failure: no log entry and no message.
    if (!Report.PrinterSetup(parent))
        return false;
    const bool done = Report.Print();
    // Both signs are needed: Print must report success and the after-print callback must have run.
    if (done && printed)
    {
        LastLogLine = logLine;
        // A report that keeps no log line (the apoptosis-enzyme report) passes none.
        if (engine && core.ZarvoAssayEngine_AddLogEntry && !logLine.isEmpty())
            core.ZarvoAssayEngine_AddLogEntry(engine, 1, logLine.toLatin1().constData());
        return true;
    }
    const QString failure = QStringLiteral("The report could not be printed.");
    if (engine && core.ZarvoAssayEngine_AddLogEntry)
        core.ZarvoAssayEngine_AddLogEntry(engine, 8, (failure + QLatin1Char(' ') + logLine).toLatin1().constData());
    ModuleMsg().ShowMsg(failure, QStringLiteral("OK"), false, QString());
    return false;
}
